#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs the main job:
#   ./run.sh                       kvxinfo on samples/
#   ./run.sh kvxinfo|kelvara|kelvara_veru [ARGS...]
#   ./run.sh ARGS...               kvxinfo ARGS...
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
kvx_install_missing  # the Debian packages that are missing, with apt-get
kvx_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2

if [ $# -eq 0 ]; then
  exec build/bin/kvxinfo samples/
fi
case "$1" in
  kvxinfo|kelvara|kelvara_veru)
    program=$1
    shift
    if [ ! -x "build/bin/$program" ]; then
      echo "run.sh: build/bin/$program was not built" >&2
      exit 1
    fi
    exec "build/bin/$program" "$@"
    ;;
  *)
    exec build/bin/kvxinfo "$@"
    ;;
esac
