#!/usr/bin/env bash
# Builds the libFuzzer target with clang (address and undefined sanitizers)
# and fuzzes the library's entry points.
#
#   tools/fuzz.sh [SECONDS] [JOBS]     (default 60 seconds, 1 job)
#
# Seeds: every file of samples/ cut to its first 128 KiB, the small built
# files of tests/fuzz/seeds/ (layouts no sample has), plus the inputs kept in
# tests/fuzz/regressions/.  The corpus grows in build-fuzz/corpus;
# a crash, leak or timeout (over 1 s for one input) stops the run and leaves
# the input as build-fuzz/crash-*, leak-* or timeout-*: turn each into a
# fixed bug and keep the input in tests/fuzz/regressions/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}
source tools/setup.sh
KVX_PACKAGES=(clang libclang-rt-dev cmake ninja-build)
kvx_install_missing

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVX_FUZZ=ON >/dev/null
cmake --build build-fuzz -j2 --target kvx_fuzz >/dev/null

seeds=build-fuzz/seeds
rm -rf "$seeds" && mkdir -p "$seeds" build-fuzz/corpus
for f in samples/* tests/fuzz/seeds/*; do
  case "$f" in *.tsv) continue ;; esac
  # The first byte of an input picks the options: 0 for the seeds.
  { printf '\0'; head -c 131072 "$f"; } > "$seeds/$(basename "$f")"
done
cp tests/fuzz/regressions/* "$seeds/" 2>/dev/null || true
# Byte-built inputs of forms no Debian writer makes (tests/fuzz/seeds/make_ts_seeds.py).
cp tests/fuzz/seeds/*.bin "$seeds/" 2>/dev/null || true

cd build-fuzz
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
args=(-max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -max_len=262144 -print_final_stats=1)
if [ "$jobs" -gt 1 ]; then
  ./kvx_fuzz "${args[@]}" -jobs="$jobs" -workers="$jobs" corpus seeds
  cat fuzz-*.log | grep -E 'cov:|Done|ERROR|SUMMARY' | tail -8
else
  ./kvx_fuzz "${args[@]}" corpus seeds
fi
