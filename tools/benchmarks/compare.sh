#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kvxinfo against a peer tool (mediainfo) on the same files, timed side by
# side in one run with hyperfine; peak memory of each from /usr/bin/time.
#
#   tools/benchmarks/compare.sh [COPIES]      (default 8 copies of samples/)
#   tools/benchmarks/compare.sh --families [FOLDER...] [-- families.py options]
#
# Prints the medians, their ratio, the peak resident memory of both tools on
# that folder and of kvxinfo on a folder ten times larger, and how kvxinfo
# -j 2 scales against -j 1.
#
# With --families: per format family of samples/ (or of the folders given),
# each file linked ten times, the time of both tools, their ratio and the
# bytes each reads (tools/benchmarks/families.py).
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/setup.sh
KVX_PACKAGES=(mediainfo hyperfine time python3)
kvx_install_missing
[ -x build/bin/kvxinfo ] || kvx_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2

if [ "${1:-}" = --families ]; then
  shift
  KVX_PACKAGES=(strace)
  kvx_install_missing
  folders=() options=()
  while [ $# -gt 0 ]; do
    [ "$1" = -- ] && { shift; options=("$@"); break; }
    folders+=("$1")
    shift
  done
  [ ${#folders[@]} -gt 0 ] || folders=(samples)
  exec python3 tools/benchmarks/families.py "$PWD/build/bin/kvxinfo" "${folders[@]}" "${options[@]}"
fi

copies=${1:-8}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A folder of `copies` copies of every sample (ffprobe's table left out).
make_folder() {
  local dir=$1 n=$2 i f
  mkdir -p "$dir"
  for ((i = 1; i <= n; i++)); do
    for f in samples/*; do
      case "$f" in *.tsv) continue ;; esac
      cp "$f" "$dir/$i-$(basename "$f")"
    done
  done
}
make_folder "$work/set" "$copies"
count=$(ls "$work/set" | wc -l)
kvx="$PWD/build/bin/kvxinfo"
echo "== $count files ($(du -sh "$work/set" | cut -f1)); both tools are given the same list"
ls "$work/set" | sed "s|^|$work/set/|" > "$work/list"

hyperfine --style basic --warmup 2 --runs 10 --export-json "$work/times.json" \
  -n kvxinfo "xargs -a $work/list $kvx > /dev/null" \
  -n mediainfo "xargs -a $work/list mediainfo > /dev/null" \
  -n "kvxinfo -j 2" "xargs -a $work/list $kvx -j 2 > /dev/null"

python3 - "$work/times.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
k, m, k2 = (r[n]["median"] for n in ("kvxinfo", "mediainfo", "kvxinfo -j 2"))
print(f"median kvxinfo {k*1000:.1f} ms, mediainfo {m*1000:.1f} ms: kvxinfo is {m/k:.1f}x faster")
print(f"kvxinfo -j 2: {k2*1000:.1f} ms, {k/k2:.2f}x of -j 1")
PY

peak() {  # peak resident memory in MiB of a command's run
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {printf "%.1f MiB", $2 / 1024}'
}
echo "peak memory on $count files: kvxinfo $(peak xargs -a "$work/list" "$kvx"), mediainfo $(peak xargs -a "$work/list" mediainfo)"
make_folder "$work/big" $((copies * 10))
echo "peak memory of kvxinfo -j 2 on a folder of $(ls "$work/big" | wc -l) files: $(peak "$kvx" -j 2 "$work/big")"
