#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test twice: in a plain
# build and in an AddressSanitizer + UndefinedBehaviorSanitizer build; builds
# the Debian package, installs it (into the machine in CI, else into a
# throwaway root), tests the installed copy and removes it; then a one-minute
# smoke run of the libFuzzer target.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
kvx_install_missing  # the Debian packages that are missing, with apt-get

export QT_QPA_PLATFORM=offscreen
status=0

echo "== plain build"
kvx_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
(cd build && ctest -j2 --output-on-failure --timeout 600) || status=1

echo "== Debian package: build, lintian, install, the installed copy's tests, removal"
if deb=$(tools/package.sh 2> build/package.log); then
  tests/install/package_test.sh "$deb" . build || status=1
else
  tail -40 build/package.log
  status=1
fi

echo "== sanitizer build (address, undefined)"
kvx_build build-asan -DCMAKE_BUILD_TYPE=Debug -DKVX_SANITIZE=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
(cd build-asan && ctest -j2 --output-on-failure --timeout 900) || status=1

echo "== fuzzing smoke run (clang, libFuzzer, 60 s)"
mkdir -p build-fuzz
tools/fuzz.sh 60 > build-fuzz/smoke.log 2>&1 || { tail -40 build-fuzz/smoke.log; status=1; }
grep -E '^Done|number_of_executed_units' build-fuzz/smoke.log || true

if [ $status -ne 0 ]; then
  echo "test.sh: FAILED" >&2
else
  echo "test.sh: all tests passed in both builds"
fi
exit $status
