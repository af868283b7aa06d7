#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Line and region coverage of the engine reached by the fuzzing corpus: builds
# the libFuzzer target with clang's source-based coverage into
# build-fuzzcov/, replays build-fuzz/corpus (left by tools/fuzz.sh) and the
# seeds once, with the large mode's corpus and seeds when they are there,
# and prints llvm-cov's report per engine file.
#
#   tools/fuzz-coverage.sh [FILTER]    (FILTER: a regular expression on the file names, e.g. "flv|asf")
set -euo pipefail
cd "$(dirname "$0")/.."
filter=${1:-.}
source tools/setup.sh
KVX_PACKAGES=(clang libclang-rt-dev llvm cmake ninja-build)
kvx_install_missing

flags="-fprofile-instr-generate -fcoverage-mapping"
CC=clang CXX=clang++ cmake -S . -B build-fuzzcov -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVX_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build build-fuzzcov -j2 --target kvx_fuzz >/dev/null

inputs=(build-fuzz/corpus build-fuzz/seeds)
for d in "${inputs[@]}"; do
  [ -d "$d" ] || { echo "fuzz-coverage: $d is missing: run tools/fuzz.sh first" >&2; exit 2; }
done
for d in build-fuzz/corpus-large build-fuzz/seeds-large; do
  [ -d "$d" ] && inputs+=("$d")
done
cd build-fuzzcov
rm -f *.profraw
export ASAN_OPTIONS=detect_leaks=0
# -max_len: without it the replay cuts every input at 1 MiB, and the large
# mode's inputs (up to 4 MiB) would lose what lies past a parser's head.
LLVM_PROFILE_FILE=replay-%p.profraw ./kvx_fuzz -runs=0 -max_len=4194304 -timeout=5 -rss_limit_mb=4096 "${inputs[@]/#/../}" \
  > replay.log 2>&1
llvm-profdata merge -sparse -o replay.profdata replay-*.profraw
llvm-cov report ./kvx_fuzz -instr-profile=replay.profdata -ignore-filename-regex='(tests/|/usr/)' \
  | grep -E "^(Filename|-+$|TOTAL)|$filter"
