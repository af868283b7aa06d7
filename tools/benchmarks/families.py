#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Per format family: kvxinfo against mediainfo on the same files.

    tools/benchmarks/families.py KVXINFO FOLDER... [--links N] [--runs N] [--cpu N] [--syscalls]

Groups the files of the folders by the format kvxinfo detects, links each
file N times (default 10) into one folder per family, then times both tools
on every family with hyperfine (median of --runs runs, taken in alternating
rounds of four runs of each tool, both on one processor: --cpu, by default
the first this process may use, since the processors of a virtual machine
can differ by half in speed) and counts the bytes
each reads from the family's files with strace (read and pread64 on the
files' descriptors; mapped reads would not show, and neither tool maps
media files).  Prints one table row per family and the total.  With
--syscalls, counts kvxinfo's system calls per file instead (strace -f): every
call from the first open of a file to its last close, by kind.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile

# FILETYPE codes of the library, grouped as the README's table names them.
FAMILIES = [
    ("MPEG program streams", {13, 14, 17, 27}),
    ("AVI", {12}),
    ("transport streams", {18, 19}),
    ("FLV/ASF/RealMedia", {20, 21, 28, 113, 119}),
    ("MP3/WAV/AC-3/DTS/AAC", {101, 106, 108, 114, 118, 121, 122, 123, 124}),
    ("Ogg", {16, 109, 110, 111, 112}),
    ("lossless audio", {115, 116, 117, 120, 125, 126, 129, 130, 131, 132, 133}),
    ("MP4", {15, 22, 23, 24, 25}),
    ("Matroska", {26}),
]


def family_of(code):
    for name, codes in FAMILIES:
        if code in codes:
            return name
    return "other"


def media_files(folders):
    for folder in folders:
        if os.path.isfile(folder):
            yield folder
            continue
        for root, dirs, files in os.walk(folder):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for f in sorted(files):
                if not f.startswith(".") and not f.endswith(".tsv"):
                    yield os.path.join(root, f)


def classify(kvxinfo, files):
    groups = {}
    out = subprocess.run([kvxinfo, "--json", *files], capture_output=True, check=False)
    for line in out.stdout.decode("utf-8", "replace").splitlines():
        rec = json.loads(line)
        groups.setdefault(family_of(rec["filetype"]), []).append(rec["path"])
    return groups


def bytes_read(cmd, folder):
    """Bytes the command reads from files inside `folder` (strace -y)."""
    with tempfile.NamedTemporaryFile(suffix=".strace") as log:
        subprocess.run(["strace", "-f", "-qq", "-y", "-e", "trace=read,pread64", "-o", log.name, *cmd],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        total = 0
        pattern = re.compile(r"(?:read|pread64)\(\d+<([^>]*)>.*\)\s+=\s+(\d+)")
        prefix = os.path.realpath(folder) + "/"
        with open(log.name, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = pattern.search(line)
                if m and m.group(1).startswith(prefix):
                    total += int(m.group(2))
        return total


SYSCALL_KINDS = [("reads", ("read", "pread64")), ("opens", ("openat", "open")),
                 ("stats", ("newfstatat", "fstat", "statx", "stat", "lstat")), ("madvise", ("madvise",)),
                 ("closes", ("close",))]


def syscalls(cmd, folder):
    """System calls per file of `folder` (strace -f): for each file, every call
    from the first open of it to the last close of it, as a dict of counts
    per kind ("all" the total) averaged over the files."""
    with tempfile.NamedTemporaryFile(suffix=".strace") as log:
        subprocess.run(["strace", "-f", "-qq", "-y", "-o", log.name, *cmd],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        prefix = os.path.realpath(folder) + "/"
        with open(log.name, encoding="utf-8", errors="replace") as f:
            lines = [line.split(None, 1)[1] if line[:1].isdigit() else line for line in f]
    opened = re.compile(r'^open(?:at)?\(.*"([^"]+)".*=\s+\d+<([^>]*)>')
    closed = re.compile(r"^close\(\d+<([^>]*)>")
    first, last = {}, {}
    for i, line in enumerate(lines):
        m = opened.match(line)
        if m and m.group(2).startswith(prefix):
            first.setdefault(m.group(2), i)
        m = closed.match(line)
        if m and m.group(1).startswith(prefix):
            last[m.group(1)] = i
    totals = {"all": 0, **{kind: 0 for kind, _ in SYSCALL_KINDS}}
    for path, start in first.items():
        for line in lines[start:last.get(path, start) + 1]:
            name = line.split("(", 1)[0]
            totals["all"] += 1
            for kind, names in SYSCALL_KINDS:
                if name in names:
                    totals[kind] += 1
    n = max(1, len(first))
    return {kind: count / n for kind, count in totals.items()}


def median_seconds(commands, runs):
    """Median wall time of each command over `runs` runs, taken in rounds of
    a few runs of each in turn, so that the machine's drift during the
    measurement (other guests, page-fault cost) falls on every command alike."""
    per_round = 4
    times = {name: [] for name, _ in commands}
    for done in range(0, runs, per_round):
        n = min(per_round, runs - done)
        with tempfile.NamedTemporaryFile(suffix=".json") as js:
            args = ["hyperfine", "--style", "none", "-N", "--warmup", "1", "--runs", str(max(n, 2)),
                    "--export-json", js.name]
            for name, cmd in commands:
                args += ["-n", name, cmd]
            subprocess.run(args, stdout=subprocess.DEVNULL, check=True)
            with open(js.name) as f:
                for r in json.load(f)["results"]:
                    times[r["command"]] += r["times"]
    return {name: statistics.median(t) for name, t in times.items()}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kvxinfo")
    ap.add_argument("folders", nargs="+")
    ap.add_argument("--links", type=int, default=10)
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--cpu", type=int, default=min(os.sched_getaffinity(0)))
    ap.add_argument("--syscalls", action="store_true",
                    help="count kvxinfo's system calls per file instead of timing both tools")
    a = ap.parse_args()
    os.sched_setaffinity(0, {a.cpu})  # inherited by hyperfine and both tools
    groups = classify(a.kvxinfo, list(media_files(a.folders)))
    work = tempfile.mkdtemp(prefix="kvx-families-")
    try:
        if a.syscalls:
            print(f"{'family':<24} {'files':>5}  {'calls/file':>10} " + " ".join(f"{k:>8}" for k, _ in SYSCALL_KINDS))
        else:
            print(f"(both tools on processor {a.cpu})")
            print(f"{'family':<24} {'files':>5}  {'kvxinfo ms':>10} {'mediainfo ms':>12} {'speed-up':>8}  "
                  f"{'kvx bytes':>11} {'mi bytes':>11} {'bytes ratio':>11}")
        all_calls = {}
        totals = [0, 0.0, 0.0, 0, 0]
        for name, _ in FAMILIES + [("other", None)]:
            files = groups.get(name)
            if not files:
                continue
            folder = os.path.join(work, re.sub(r"\W+", "_", name))
            os.makedirs(folder)
            listed = []
            for i in range(a.links):
                for f in files:
                    dst = os.path.join(folder, f"{i}-{os.path.basename(f)}")
                    try:
                        os.link(f, dst)
                    except OSError:
                        shutil.copyfile(f, dst)
                    listed.append(dst)
            # Each tool runs once with every file named on its command line
            # (through xargs only when the list is too long for one): a
            # process start here costs milliseconds, and an extra one would
            # weigh on the faster tool's figure alone.
            kvx_cmd, mi_cmd = [a.kvxinfo, "-j", "1"], ["mediainfo"]
            if sum(len(p) + 1 for p in listed) > 100_000:
                listfile = folder + ".list"
                with open(listfile, "w") as f:
                    f.write("\n".join(listed) + "\n")
                kvx_cmd, mi_cmd = ["xargs", "-a", listfile] + kvx_cmd, ["xargs", "-a", listfile] + mi_cmd
            else:
                kvx_cmd, mi_cmd = kvx_cmd + listed, mi_cmd + listed
            if a.syscalls:
                calls = syscalls(kvx_cmd, folder)
                print(f"{name:<24} {len(files):>5}  {calls['all']:>10.1f} " +
                      " ".join(f"{calls[k]:>8.1f}" for k, _ in SYSCALL_KINDS))
                for k, v in calls.items():
                    all_calls[k] = all_calls.get(k, 0) + v * len(listed)
                all_calls["files"] = all_calls.get("files", 0) + len(listed)
                continue
            t = median_seconds([("kvxinfo", shlex.join(kvx_cmd)), ("mediainfo", shlex.join(mi_cmd))], a.runs)
            kb = bytes_read(kvx_cmd, folder)
            mb = bytes_read(mi_cmd, folder)
            k, m = t["kvxinfo"], t["mediainfo"]
            print(f"{name:<24} {len(files):>5}  {k * 1000:>10.1f} {m * 1000:>12.1f} {m / k:>7.1f}x  "
                  f"{kb:>11,} {mb:>11,} {kb / mb if mb else 0:>11.2f}")
            totals = [totals[0] + len(files), totals[1] + k, totals[2] + m, totals[3] + kb, totals[4] + mb]
        if a.syscalls:
            files = all_calls.pop("files", 1)
            print(f"{'all':<24} {sum(len(v) for v in groups.values()):>5}  {all_calls.get('all', 0) / files:>10.1f} " +
                  " ".join(f"{all_calls.get(k, 0) / files:>8.1f}" for k, _ in SYSCALL_KINDS))
            return 0
        n, k, m, kb, mb = totals
        print(f"{'all':<24} {n:>5}  {k * 1000:>10.1f} {m * 1000:>12.1f} {m / k:>7.1f}x  "
              f"{kb:>11,} {mb:>11,} {kb / mb if mb else 0:>11.2f}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
