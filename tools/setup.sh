#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Shared by run.sh and test.sh: the Debian packages the build and the tests
# need, and the build of one configuration.
set -euo pipefail

KVX_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev googletest libbenchmark-dev nlohmann-json3-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-ipafont-gothic fonts-noto-cjk qt6-translations-l10n xvfb xauth
  xclip dbus-daemon
  clang libclang-rt-dev
  zlib1g-dev
  desktop-file-utils xdotool xclip imagemagick
  dpkg-dev file lintian man-db bash-completion
  python3-pytest python3-dask python3-distributed
)

# The packages of KVX_PACKAGES that are not installed, one per line.
kvx_missing_packages() {
  local p
  for p in "${KVX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# Runs apt-get as root, through sudo when needed.
kvx_apt() {
  if [ "$(id -u)" -eq 0 ]; then DEBIAN_FRONTEND=noninteractive "$@"; else sudo DEBIAN_FRONTEND=noninteractive "$@"; fi
}

# Installs the packages that are missing, after one apt-get update.
kvx_install_missing() {
  local missing
  missing=$(kvx_missing_packages)
  [ -n "$missing" ] || return 0
  echo "Installing:" $missing >&2
  kvx_apt apt-get update -qq && kvx_apt apt-get install -y -qq $missing >&2
}

# kvx_build DIR [cmake options...]
kvx_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j2
}
