#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages that are missing
# (only those, after one apt-get update) and builds one configuration.
set -euo pipefail

KVX_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev googletest nlohmann-json3-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-ipafont-gothic xvfb xauth
)

kvx_install_missing() {
  local missing=() p
  for p in "${KVX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# kvx_build DIR [cmake options...]
kvx_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j2
}
