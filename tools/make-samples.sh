#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the small media files of samples/ with real encoders and muxers from
# Debian's packages, and records what ffprobe says of each in
# samples/ffprobe.tsv, so that tests compare against it without ffmpeg.
#
#   tools/make-samples.sh              (re)make every family and the table
#   tools/make-samples.sh avi mp4      (re)make those families and the table
#   tools/make-samples.sh --table      only rewrite samples/ffprobe.tsv
#
# Each family lives in tools/samples/<family>.sh as a function make_<family>
# that writes its own files into $out; a family never touches the files of
# another, so remaking one leaves the pinned reports of the others alone.
set -euo pipefail
cd "$(dirname "$0")/.."
out=samples
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The Debian packages of the writers.
SAMPLE_PACKAGES=(ffmpeg lame flac wavpack mkvtoolnix vorbis-tools opus-tools speex musepack-tools sox
                 python3-mutagen)
for f in tools/samples/*.sh; do
  [ "$(basename "$f")" = common.sh ] || source "$f"
done
source tools/samples/common.sh
# Families may add writers: a line "SAMPLE_PACKAGES+=(...)" in their file.

install_writers() {
  local missing=() p
  for p in "${SAMPLE_PACKAGES[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  local SUDO=; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
}

families() {
  local f
  for f in tools/samples/*.sh; do
    f=$(basename "$f" .sh)
    [ "$f" = common ] || echo "$f"
  done
}

write_table() {
# What ffprobe says of each sample: the first video and the first audio stream.
# The columns after display_aspect are the structured view's: codec, profile,
# bit depth, language and colour of the first video stream, codec, profile
# and language of the first audio stream.
{
  printf 'file\twidth\theight\tframe_rate\tsample_rate\tchannels\tduration\tsample_aspect\tdisplay_aspect'
  printf '\tvideo_codec\tvideo_profile\tvideo_bits\tvideo_language\tcolor_primaries\tcolor_transfer\tcolor_space'
  printf '\taudio_codec\taudio_profile\taudio_language\n'
  for f in "$out"/*; do
    name=$(basename "$f")
    case "$name" in ffprobe.tsv|*.wvc|*.ofc) continue ;; esac
    v=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height,r_frame_rate -of csv=p=0 "$f" | sed -n 1p)
    sar=$(ffprobe -v error -select_streams v:0 -show_entries stream=sample_aspect_ratio -of default=nw=1:nk=1 "$f" | sed -n 1p)
    dar=$(ffprobe -v error -select_streams v:0 -show_entries stream=display_aspect_ratio -of default=nw=1:nk=1 "$f" | sed -n 1p)
    a=$(ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,channels -of csv=p=0 "$f" | sed -n 1p)
    d=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$f" | sed -n 1p)
    IFS=, read -r w h r <<<"${v:-,,}"
    IFS=, read -r sr ch <<<"${a:-,}"
    if [ "$d" = "N/A" ] && [ -n "$r" ]; then
      # An elementary video stream has no container duration: count its frames.
      n=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$f" | sed -n 1p)
      d=$(python3 -c "from fractions import Fraction as F; print('%.6f' % (int('$n') / F('$r')))")
    fi
    more=$(ffprobe -v error -show_entries \
             stream=codec_type,codec_name,profile,bits_per_raw_sample,color_primaries,color_transfer,color_space:stream_tags \
             -of json "$f" | python3 -c '
import json, sys
streams = json.load(sys.stdin).get("streams", [])
def first(kind):
    return next((s for s in streams if s.get("codec_type") == kind), {})
def cell(s, key):
    # Tag names as the file writes them: Ogg comments are "LANGUAGE".
    tags = {k.lower(): t for k, t in s.get("tags", {}).items()}
    v = tags.get(key, "") if key == "language" else s.get(key, "")
    return "" if v in ("unknown", "N/A") else str(v)
v, a = first("video"), first("audio")
print("\t".join([cell(v, k) for k in ("codec_name", "profile", "bits_per_raw_sample", "language",
                                      "color_primaries", "color_transfer", "color_space")] +
                [cell(a, k) for k in ("codec_name", "profile", "language")]))')
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$w" "$h" "$r" "$sr" "$ch" "$d" "$sar" "$dar" "$more"
  done
} > "$out/ffprobe.tsv"
}

if [ "${1:-}" != "--table" ]; then
  install_writers
  mkdir -p "$out"
  make_sources
  if [ $# -eq 0 ]; then set -- $(families); fi
  for family in "$@"; do
    declare -F "make_$family" >/dev/null || { echo "make-samples.sh: no family '$family' (families: $(families | tr '\n' ' '))" >&2; exit 2; }
    "make_$family"
  done
fi
write_table
du -sh "$out"
