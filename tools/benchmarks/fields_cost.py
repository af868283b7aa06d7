#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What the structured view costs, per format family: the time of GetInfo
against GetInfoFields (the same analysis with the fields filled) on every
sample, from kvx_bench (google benchmark, each file's median of --runs
repetitions), summed over the family's files.

    tools/benchmarks/fields_cost.py KVX_BENCH KVXINFO [--runs N]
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
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    out = subprocess.run([args.bench, "--benchmark_filter=^GetInfo(Fields)?/[^0-9]", "--benchmark_format=json",
                          "--benchmark_min_time=0.05", "--benchmark_repetitions=%d" % args.runs,
                          "--benchmark_report_aggregates_only=true"], capture_output=True, text=True, check=True)
    times = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        call, name = b["run_name"].split("/", 1)
        times.setdefault(name, {})[call] = b["real_time"]
    samples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples")
    family_of = {}
    for name in times:
        record = json.loads(subprocess.run([args.kvxinfo, "--json", os.path.join(samples, name)],
                                           capture_output=True, text=True).stdout.splitlines()[0])
        family_of[name] = next((f for f, codes in FAMILIES if record["filetype"] in codes), "other")
    print("| family | files | GetInfo (µs) | GetInfoFields (µs) | cost |")
    print("|---|---:|---:|---:|---:|")
    total = [0, 0.0, 0.0]
    for family in [f for f, _ in FAMILIES] + ["other"]:
        names = [n for n in times if family_of[n] == family and len(times[n]) == 2]
        if not names:
            continue
        plain = sum(times[n]["GetInfo"] for n in names)
        fields = sum(times[n]["GetInfoFields"] for n in names)
        total = [total[0] + len(names), total[1] + plain, total[2] + fields]
        print("| %s | %d | %.0f | %.0f | %+.1f %% |" % (family, len(names), plain, fields, (fields / plain - 1) * 100))
    print("| all | %d | %.0f | %.0f | %+.1f %% |" % (total[0], total[1], total[2], (total[2] / total[1] - 1) * 100))


if __name__ == "__main__":
    main()
