#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer target with clang (address and undefined sanitizers)
# and fuzzes the library's entry points.
#
#   tools/fuzz.sh [SECONDS] [JOBS] [large]     (default 60 seconds, 1 job)
#
# Seeds: every file of samples/ cut to its first 128 KiB, the small built
# files of tests/fuzz/seeds/ (layouts no sample has), the small files that
# tools/fuzz-seeds.py writes (formats and cases the samples do not reach)
# and the inputs kept in tests/fuzz/regressions/.  Inputs grow to
# 256 KiB; the corpus grows in build-fuzz/corpus.
#
# The large mode looks for work that grows with a count taken from a file:
# inputs of up to 4 MiB, seeds of many repeated structures (boxes, EBML
# elements, Ogg pages, PMT sections, RIFF chunks, FLV tags, packs) made by
# tools/fuzz-seeds.py, one second per input, and no allocation above 64 MiB.
# libFuzzer keeps its corpus in memory, and that counts in the process's
# size: hundreds of inputs of a few MiB soon pass any small limit on the
# whole process (371 MB after five minutes), so the limit that matters is
# put on each allocation and the process may grow to 4 GiB.  The corpus
# grows in build-fuzz/corpus-large.
#
# A crash, leak, timeout or memory excess stops the run and leaves the input
# as build-fuzz/crash-*, leak-*, timeout-* or oom-*: turn each into a fixed
# bug and keep the input in tests/fuzz/regressions/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}
mode=${3:-normal}
case "$mode" in normal | large) ;; *) echo "fuzz.sh: unknown mode $mode (normal or large)" >&2; exit 2 ;; esac
source tools/setup.sh
KVX_PACKAGES=(clang libclang-rt-dev cmake ninja-build python3)
kvx_install_missing

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVX_FUZZ=ON >/dev/null
cmake --build build-fuzz -j2 --target kvx_fuzz >/dev/null

# The first byte of an input picks the options: 0 for the seeds.
seeds=build-fuzz/seeds
rm -rf "$seeds" && mkdir -p "$seeds"
for f in samples/* tests/fuzz/seeds/*; do
  case "$f" in
    *.tsv | *.py) continue ;;
    *.bin) cp "$f" "$seeds/"; continue ;;  # built seeds carry their option byte already
  esac
  { printf '\0'; head -c 131072 "$f"; } > "$seeds/$(basename "$f")"
done
python3 tools/fuzz-seeds.py small "$seeds"
cp tests/fuzz/regressions/* "$seeds/" 2>/dev/null || true

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if [ "$mode" = large ]; then
  large=build-fuzz/seeds-large
  rm -rf "$large" && mkdir -p "$large" build-fuzz/corpus-large
  python3 tools/fuzz-seeds.py large "$large"
  cp "$seeds"/* "$large/"
  args=(-max_len=4194304 -timeout=1 -rss_limit_mb=4096 -malloc_limit_mb=64)
  dirs=(corpus-large seeds-large)
else
  mkdir -p build-fuzz/corpus
  args=(-max_len=262144 -timeout=1 -rss_limit_mb=2048)
  dirs=(corpus seeds)
fi
args+=(-max_total_time="$seconds" -print_final_stats=1)

cd build-fuzz
if [ "$jobs" -gt 1 ]; then
  rm -f fuzz-*.log
  ./kvx_fuzz "${args[@]}" -jobs="$jobs" -workers="$jobs" "${dirs[@]}"
  cat fuzz-*.log | grep -E 'cov:|Done|ERROR|SUMMARY' | tail -8
else
  ./kvx_fuzz "${args[@]}" "${dirs[@]}"
fi
