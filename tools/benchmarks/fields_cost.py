#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What the structured view costs, per format family.

    tools/benchmarks/fields_cost.py KVX_BENCH KVXINFO [--rounds N] [--before LIBKVX] [--cpu N]

Runs `KVX_BENCH --fields-cost=N`, which times GetInfo and GetInfoFields (the
same analysis with the fields filled) on every sample in alternating calls,
N rounds of each (default 200), and takes each call's fastest time per
sample: the analysis's own cost, with what the machine adds by chance left
out.  With --before, a third column is GetInfo of another build of the
library (the build before the fields existed), and both builds are timed
from their shared libraries (KVXINFO's libkvx.so for this one), loaded the
same way, so that the table reads before -> after.  The benchmark runs pinned to one
processor (--cpu, by default the first this process may use), since the
processors of a virtual machine can differ in speed.  Sums are per family;
the medians' sums are printed beside as a check.
"""
import argparse
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from families import FAMILIES  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench")
    parser.add_argument("kvxinfo")
    parser.add_argument("--rounds", type=int, default=200)
    parser.add_argument("--before", help="libkvx.so of the build to compare with")
    parser.add_argument("--cpu", type=int, default=min(os.sched_getaffinity(0)))
    args = parser.parse_args()
    command = ["taskset", "-c", str(args.cpu), args.bench, "--fields-cost=%d" % args.rounds]
    if args.before:
        # Both builds from their shared libraries, loaded the same way.
        library = os.path.join(os.path.dirname(os.path.abspath(args.kvxinfo)), "libkvx.so")
        command += ["--library=" + library, "--before=" + os.path.abspath(args.before)]
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    times = {}
    for line in out.splitlines():
        record = json.loads(line)
        times[record.pop("name")] = record
    samples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples")
    family_of = {}
    for name in times:
        record = json.loads(subprocess.run([args.kvxinfo, "--json", os.path.join(samples, name)],
                                           capture_output=True, text=True).stdout.splitlines()[0])
        family_of[name] = next((f for f, codes in FAMILIES if record["filetype"] in codes), "other")

    calls = (["before"] if args.before else []) + ["GetInfo", "GetInfoFields"]
    heads = {"before": "GetInfo before", "GetInfo": "GetInfo", "GetInfoFields": "GetInfoFields"}
    base = calls[0]

    def cost(sums, call):
        return "%+.1f %%" % ((sums[call] / sums[base] - 1) * 100)

    print("| family | files | " + " | ".join(heads[c] + " (µs)" for c in calls) + " | " +
          " | ".join("%s vs %s" % (heads[c], heads[base]) for c in calls[1:]) + " | medians: " +
          " vs ".join(heads[c] for c in (calls[-1], base)) + " |")
    print("|---|---:|" + "---:|" * (2 * len(calls)))
    rows = [f for f, _ in FAMILIES] + ["other", "all"]
    for family in rows:
        names = [n for n in times if family in ("all", family_of[n])]
        if not names:
            continue
        fastest = {c: sum(times[n][c][0] for n in names) for c in calls}
        medians = {c: sum(times[n][c][1] for n in names) for c in calls}
        label = "**all**" if family == "all" else family
        print("| %s | %d | " % (label, len(names)) + " | ".join("%.0f" % fastest[c] for c in calls) + " | " +
              " | ".join(cost(fastest, c) for c in calls[1:]) + " | " + cost(medians, calls[-1]) + " |")


if __name__ == "__main__":
    main()
