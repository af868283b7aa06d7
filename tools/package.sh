#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package kelvara_VERSION_ARCH.deb: the programs, library,
# header and Python module built for the prefix /usr with Debian's compiler
# flags (hardening included) in BUILD_DIR, then `cpack -G DEB`.  Prints the
# path of the package.
#   tools/package.sh [BUILD_DIR]        (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-package}

# Debian's flags with every hardening feature, given on each run so that a
# build folder made earlier takes them too; CMake has no CPPFLAGS.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
flags=(-DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS"
       -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS")
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Build type None: only Debian's flags (-g -O2 ...); CPack strips the files.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DKVX_BUILD_TESTS=OFF \
  "${flags[@]}" "${launcher[@]}" >&2
cmake --build "$dir" -j2 >&2
rm -f "$dir"/package/kelvara_*.deb
(cd "$dir" && cpack -G DEB >&2)
ls "$PWD/$dir"/package/kelvara_*.deb
