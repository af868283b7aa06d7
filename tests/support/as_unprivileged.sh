#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a test program as an unprivileged user: as nobody when started as root
# (root may write any folder, so refusals by permission cannot show), as is
# otherwise.  HOME points at a fresh folder that user may write.
set -e
if [ "$(id -u)" -ne 0 ]; then exec "$@"; fi
home=$(mktemp -d)
chown nobody:nogroup "$home"
trap 'rm -rf "$home"' EXIT
setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$home" XDG_CONFIG_HOME= XDG_RUNTIME_DIR= "$@"
