# SPDX-License-Identifier: MIT
# The README's Dask example on a local cluster of two workers: one JSON line
# per file, the lines kvxinfo --json prints for the same folder.
import os
import re
import subprocess
import sys

EXAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples", "kelvara_dask.py")


def test_a_folder_indexed_on_two_workers_gives_the_lines_of_kvxinfo(samples, kvxinfo_lines, tmp_path):
    folder, _ = samples
    output = tmp_path / "index"
    done = subprocess.run([sys.executable, EXAMPLE, folder, str(output), "--workers", "2", "--partition-size", "10"],
                          stderr=subprocess.PIPE, timeout=300, check=True)
    summary = done.stderr.decode().strip().splitlines()[-1]
    assert re.fullmatch(r"\d+ files in [\d.]+ s on 2 workers: \d+ files/s per worker", summary), summary

    parts = sorted(os.listdir(output), key=lambda name: int(re.search(r"\d+", name).group()))
    assert len(parts) > 2
    lines = [line for part in parts for line in (output / part).read_text("utf-8").splitlines()]
    expected = kvxinfo_lines(folder, expect_status=0)
    assert lines == expected
    assert summary.startswith("%d files" % len(expected))
