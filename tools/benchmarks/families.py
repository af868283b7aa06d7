#!/usr/bin/env python3
"""Per format family: kvxinfo against mediainfo on the same files.

    tools/benchmarks/families.py KVXINFO FOLDER... [--links N] [--runs N]

Groups the files of the folders by the format kvxinfo detects, links each
file N times (default 10) into one folder per family, then times both tools
on every family with hyperfine (median of --runs runs) and counts the bytes
each reads from the family's files with strace (read and pread64 on the
files' descriptors; mapped reads would not show, and neither tool maps
media files).  Prints one table row per family and the total.
"""
import argparse
import json
import os
import re
import shutil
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


def median_seconds(commands, runs):
    with tempfile.NamedTemporaryFile(suffix=".json") as js:
        args = ["hyperfine", "--style", "none", "-N", "--warmup", "1", "--runs", str(runs), "--export-json", js.name]
        for name, cmd in commands:
            args += ["-n", name, cmd]
        subprocess.run(args, stdout=subprocess.DEVNULL, check=True)
        with open(js.name) as f:
            return {r["command"]: r["median"] for r in json.load(f)["results"]}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kvxinfo")
    ap.add_argument("folders", nargs="+")
    ap.add_argument("--links", type=int, default=10)
    ap.add_argument("--runs", type=int, default=10)
    a = ap.parse_args()
    groups = classify(a.kvxinfo, list(media_files(a.folders)))
    work = tempfile.mkdtemp(prefix="kvx-families-")
    try:
        print(f"{'family':<24} {'files':>5}  {'kvxinfo ms':>10} {'mediainfo ms':>12} {'speed-up':>8}  "
              f"{'kvx bytes':>11} {'mi bytes':>11} {'bytes ratio':>11}")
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
            listfile = folder + ".list"
            with open(listfile, "w") as f:
                f.write("\n".join(listed) + "\n")
            t = median_seconds([("kvxinfo", f"xargs -a {listfile} {a.kvxinfo} -j 1"),
                                ("mediainfo", f"xargs -a {listfile} mediainfo")], a.runs)
            kb = bytes_read(["xargs", "-a", listfile, a.kvxinfo, "-j", "1"], folder)
            mb = bytes_read(["xargs", "-a", listfile, "mediainfo"], folder)
            k, m = t["kvxinfo"], t["mediainfo"]
            print(f"{name:<24} {len(files):>5}  {k * 1000:>10.1f} {m * 1000:>12.1f} {m / k:>7.1f}x  "
                  f"{kb:>11,} {mb:>11,} {kb / mb if mb else 0:>11.2f}")
            totals = [totals[0] + len(files), totals[1] + k, totals[2] + m, totals[3] + kb, totals[4] + mb]
        n, k, m, kb, mb = totals
        print(f"{'all':<24} {n:>5}  {k * 1000:>10.1f} {m * 1000:>12.1f} {m / k:>7.1f}x  "
              f"{kb:>11,} {mb:>11,} {kb / mb if mb else 0:>11.2f}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
