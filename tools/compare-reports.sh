#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares the reports of two kvxinfo builds on every sample and on cut and
# damaged copies of them, in text and JSON with the reading options on and
# off: a change that should not alter any report shows 0 differing lines.
# JSON keys the old build does not write (fields added since) are left out
# of the comparison; every key it writes must be the same.
#
#   tools/compare-reports.sh OLD_KVXINFO NEW_KVXINFO [SAMPLES_FOLDER]
set -euo pipefail
old=$1 new=$2 samples=${3:-$(dirname "$0")/../samples}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/set"
python3 - "$samples" "$work/set" <<'PY'
import os, random, sys
src, dst = sys.argv[1], sys.argv[2]
for name in sorted(os.listdir(src)):
    if name.endswith(".tsv"):
        continue
    data = open(os.path.join(src, name), "rb").read()
    stem, ext = os.path.splitext(name)
    def put(tag, b):
        open(os.path.join(dst, f"{stem}.{tag}{ext}"), "wb").write(b)
    put("whole", data)
    n = len(data)
    for cut in (16, 300, 4096, n // 3, n * 2 // 3, n - 1):
        if 0 < cut < n:
            put(f"cut{cut}", data[:cut])
    for seed in (1, 2, 3):
        rng = random.Random(seed)
        b = bytearray(data)
        head = min(n, 4096)
        for _ in range(24):
            b[rng.randrange(head)] = rng.randrange(256)
        for _ in range(1 + n // 2000):
            b[rng.randrange(n)] = rng.randrange(256)
        put(f"damage{seed}", bytes(b))
PY
files=$(ls "$work/set" | wc -l)
total=0
for opts in "" "--json" "--delay-ms --pts --samples --metaseek --flv-force" "--json --mpeg-read-mb 2 --wmv-read-mb 10"; do
  # shellcheck disable=SC2086
  "$old" $opts "$work"/set/* > "$work/old.txt" 2>/dev/null || true
  # shellcheck disable=SC2086
  "$new" $opts "$work"/set/* > "$work/new.txt" 2>/dev/null || true
  python3 - "$work/old.txt" "$work/new.txt" <<'PY'
import json, sys
old = open(sys.argv[1], encoding="utf-8", errors="surrogateescape").read().split("\n")
new = open(sys.argv[2], encoding="utf-8", errors="surrogateescape").read().split("\n")
out = []
for i, line in enumerate(new):
    try:
        n, o = json.loads(line), json.loads(old[i])
    except (ValueError, IndexError):
        out.append(line)
        continue
    if isinstance(n, dict) and isinstance(o, dict):
        n = {k: v for k, v in n.items() if k in o}
        line = json.dumps(n, ensure_ascii=False, separators=(",", ":"))
        old[i] = json.dumps(o, ensure_ascii=False, separators=(",", ":"))
    out.append(line)
open(sys.argv[1], "w", encoding="utf-8", errors="surrogateescape").write("\n".join(old))
open(sys.argv[2], "w", encoding="utf-8", errors="surrogateescape").write("\n".join(out))
PY
  d=$(diff "$work/old.txt" "$work/new.txt" | grep -c '^[<>]' || true)
  echo "options [${opts:-none}]: $(wc -l < "$work/new.txt") lines, $d differ"
  [ "$d" -eq 0 ] || diff "$work/old.txt" "$work/new.txt" | head -20
  total=$((total + d))
done
echo "$files files; $total differing lines in all"
