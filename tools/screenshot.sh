#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes docs/kelvara_veru.png: the viewer showing the reports of two samples,
# on a virtual X screen (Xvfb), captured with ImageMagick's import.  With
# "kelvara" first, takes build/kelvara.png instead: the folder browser listing
# a FLAC sample named back\slash.flac (its name must show a backslash).
#   tools/screenshot.sh [FILE...]
#   tools/screenshot.sh kelvara
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
KVX_PACKAGES+=(xvfb xauth xdotool imagemagick fonts-ipafont-gothic fonts-noto-cjk)
kvx_install_missing
kvx_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2

if [ "${1:-}" = "--browser-inside-xvfb" ]; then
  folder=$(mktemp -d)
  trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$folder"' EXIT
  ln -s "$PWD/build/bin/libkvx.so" "$PWD/build/bin/kvx-codec.ini" "$folder/"
  mkdir "$folder/music"
  cp samples/flac_stereo.flac "$folder/music/back\\slash.flac"
  printf '[dir1]\r\n%s\r\n[Width v0.84]\r\n760\r\n220\r\n330\r\n90\r\n110\r\n[Height v0.85]\r\n260\r\n' \
    "$folder/music" > "$folder/kelvara.ini"
  KELVARA_PROGRAM_DIR=$folder KELVARA_LOCK_PATH=$folder/Kelvara.lock KELVARA_MESSAGE_LOG=$folder/messages \
    QT_QPA_PLATFORM=xcb build/bin/kelvara "$folder/music/back\\slash.flac" &
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "^Kelvara$" | head -1)
  sleep 2
  import -window "$window" build/kelvara.png
  echo "build/kelvara.png: $(identify -format '%wx%h' build/kelvara.png)"
  exit 0
fi

if [ "${1:-}" = "kelvara" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --browser-inside-xvfb
fi

if [ "${1:-}" = "--inside-xvfb" ]; then
  # A program folder of its own, so that no settings file of build/bin/ is
  # read or written; the browser's settings file gives the status bar nothing
  # to say.
  shift
  folder=$(mktemp -d)
  trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$folder"' EXIT
  ln -s "$PWD/build/bin/libkvx.so" "$PWD/build/bin/kvx-codec.ini" "$folder/"
  printf '[ReadMaxSize]\r\n2\r\n[WMVReadMaxSize]\r\n10\r\n' > "$folder/kelvara.ini"
  KELVARA_PROGRAM_DIR=$folder QT_QPA_PLATFORM=xcb build/bin/kelvara_veru "$@" &
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "Kelvara mini" | head -1)
  sleep 1
  import -window "$window" docs/kelvara_veru.png
  echo "docs/kelvara_veru.png: $(identify -format '%wx%h' docs/kelvara_veru.png)"
  exit 0
fi

[ $# -gt 0 ] || set -- samples/mp4_h264_aac.mp4 samples/mkv_h264_ac3_aac2_subs.mkv
mkdir -p docs
exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside-xvfb "$@"
