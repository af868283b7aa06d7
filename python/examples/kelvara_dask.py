#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Indexes a folder of media files on a Dask cluster: one JSON line per file,
the records of ``kvxinfo --json``, written as OUTPUT/part-N.jsonl.

    kelvara_dask.py FOLDER OUTPUT                       # a local cluster of 2 workers
    kelvara_dask.py FOLDER OUTPUT --workers 8           # ... of 8 workers
    kelvara_dask.py FOLDER OUTPUT --scheduler tcp://host:8786

With --scheduler, every worker must see FOLDER and OUTPUT under the same
paths (shared storage) and have the kelvara package installed.  The folder is
walked here, as kvxinfo walks it; the files are analysed on the workers.
Prints the number of files, the time taken and the files per second and
worker on standard error.
"""
import argparse
import json
import os
import sys
import time

import dask.bag
from dask.distributed import Client, LocalCluster

import kelvara


def json_line(record):
    # The layout of kvxinfo --json: compact, UTF-8.
    return json.dumps(record, ensure_ascii=False, separators=(",", ":"))


def index(client, folder, output, partition_size):
    paths = list(kelvara.walk(folder))
    os.makedirs(output, exist_ok=True)
    started = time.monotonic()
    if paths:
        bag = dask.bag.from_sequence(paths, partition_size=partition_size)
        bag.map(kelvara.record).map(json_line).to_textfiles(os.path.join(output, "part-*.jsonl"))
    seconds = time.monotonic() - started
    workers = len(client.scheduler_info()["workers"])
    return len(paths), seconds, workers


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("folder")
    parser.add_argument("output")
    parser.add_argument("--scheduler", help="address of a running Dask scheduler")
    parser.add_argument("--workers", type=int, default=2, help="workers of the local cluster (default 2)")
    parser.add_argument("--partition-size", type=int, default=1000, help="files per task (default 1000)")
    args = parser.parse_args()

    if args.scheduler:
        with Client(args.scheduler) as client:
            files, seconds, workers = index(client, args.folder, args.output, args.partition_size)
    else:
        # One process of one thread per worker, as on a cluster's machines.
        with LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                          dashboard_address=None) as cluster, Client(cluster) as client:
            files, seconds, workers = index(client, args.folder, args.output, args.partition_size)
    rate = files / seconds / workers if seconds > 0 and workers else 0.0
    print("%d files in %.2f s on %d worker%s: %.0f files/s per worker"
          % (files, seconds, workers, "" if workers == 1 else "s", rate), file=sys.stderr)


if __name__ == "__main__":
    main()
