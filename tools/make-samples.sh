#!/usr/bin/env bash
# Makes the small media files of samples/ with real encoders and muxers from
# Debian's packages, and records what ffprobe says of each in
# samples/ffprobe.tsv, so that tests compare against it without ffmpeg.
#
#   tools/make-samples.sh            (re)make every sample and the table
#   tools/make-samples.sh --table    only rewrite samples/ffprobe.tsv
#
# Needs: ffmpeg lame flac wavpack mkvtoolnix vorbis-tools opus-tools speex
#        musepack-tools sox python3-mutagen (installed by this script when
#        missing).
set -euo pipefail
cd "$(dirname "$0")/.."
out=samples
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

make_samples() {
need=(ffmpeg lame flac wavpack mkvtoolnix vorbis-tools opus-tools speex musepack-tools sox python3-mutagen)
missing=()
for p in "${need[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

mkdir -p "$out"
rm -f "$out"/*
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
D=3                                  # seconds of every sample
V="testsrc2=size=176x144:rate=25"    # small, moving picture
A="sine=frequency=440:sample_rate=44100"
A48="sine=frequency=440:sample_rate=48000"

# Sources.
ff -f lavfi -i "$A" -f lavfi -i "sine=frequency=660:sample_rate=44100" -filter_complex amerge=inputs=2 -t $D -c:a pcm_s16le "$tmp/stereo44.wav"
ff -f lavfi -i "$A48" -af "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" -t $D -c:a pcm_s16le "$tmp/surround48.wav"
ff -f lavfi -i "$A" -t $D -ac 1 -c:a pcm_s16le "$tmp/mono44.wav"

# MPEG audio.
lame --quiet -b 128 --tt "Kelvara sample" --ta "Kelvara" --add-id3v2 "$tmp/stereo44.wav" "$out/mp3_cbr128_id3v2_id3v1.mp3"
lame --quiet -V 2 --tt "Kelvara VBR" --id3v2-only "$tmp/stereo44.wav" "$out/mp3_vbr_id3v2.mp3"
lame --quiet -b 64 --id3v1-only --tt "v1 only" "$tmp/mono44.wav" "$out/mp3_cbr64_mono_id3v1.mp3"
# ID3v2 at the start, then an APEv2 tag and an ID3v1 tag at the end (mutagen).
lame --quiet -b 96 --resample 44.1 "$tmp/stereo44.wav" "$out/mp3_cbr96_id3v2_apev2_id3v1.mp3"
/usr/bin/python3 - "$out/mp3_cbr96_id3v2_apev2_id3v1.mp3" <<'PY'
import sys
from mutagen.apev2 import APEv2
from mutagen.id3 import ID3, TIT2
ape = APEv2()
ape["Title"] = "Kelvara APE"
ape.save(sys.argv[1])
id3 = ID3()
id3.add(TIT2(encoding=3, text="Kelvara"))
id3.save(sys.argv[1], v1=2, v2_version=3)
PY
ff -i "$tmp/stereo44.wav" -c:a mp2 -b:a 192k "$out/mp2_192k.mp2"
ff -i "$tmp/mono44.wav" -ar 22050 -c:a libmp3lame -b:a 32k "$out/mp3_mono_22050.mp3"

# AC-3 and DTS.
ff -i "$tmp/surround48.wav" -c:a ac3 -b:a 448k "$out/ac3_51_448k.ac3"
ff -i "$tmp/stereo44.wav" -c:a ac3 -b:a 192k "$out/ac3_stereo_44100.ac3"
ff -i "$tmp/surround48.wav" -strict -2 -c:a dca -b:a 1536k -t 1 "$out/dts_51.dts"

# WAV.
cp "$tmp/stereo44.wav" "$out/wav_pcm16_stereo.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=96000" -af "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" -t 0.25 -c:a pcm_s24le "$out/wav_pcm24_96k_51.wav"
# sox, not ffmpeg: ffmpeg's MS ADPCM header states 16000 bytes per second.
sox "$tmp/stereo44.wav" -e ms-adpcm "$out/wav_msadpcm.wav"
ff -i "$tmp/stereo44.wav" -c:a libmp3lame -b:a 128k -f wav "$out/wav_mp3.wav"

# MPEG program and elementary streams.  Ten seconds and more: the play-time
# estimates from the system clock and the GOP time codes settle within a few
# percent; the elementary stream's GOPs start on whole seconds of time code.
ff -f lavfi -i "$V" -f lavfi -i "$A" -t 10 -c:v mpeg1video -b:v 150k -c:a mp2 -b:a 64k -f mpeg "$out/mpeg1_system.mpg"
ff -f lavfi -i "testsrc2=size=352x288:rate=25" -f lavfi -i "$A48" -t 10 -c:v mpeg2video -b:v 250k -aspect 4:3 -c:a mp2 -b:a 128k -f vob "$out/mpeg2_ps_pal_mp2.mpg"
ff -f lavfi -i "testsrc2=size=720x480:rate=30000/1001" -f lavfi -i "$A48" -t 12 -target ntsc-dvd -aspect 16:9 -flags +ildct+ilme -top 1 -b:v 400k -maxrate 2000k -c:a ac3 -b:a 128k "$out/dvd_ntsc_169_ac3.vob"
ff -f lavfi -i "testsrc2=size=352x240:rate=30000/1001" -frames:v 91 -g 30 -c:v mpeg2video -b:v 500k "$out/mpeg2_video_es.m2v"

# AVI.
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v mpeg4 -vtag XVID -b:v 200k -c:a libmp3lame -b:a 128k "$out/avi_mpeg4_xvid_mp3.avi"
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v mpeg4 -vtag DX50 -b:v 200k -c:a ac3 -b:a 192k "$out/avi_mpeg4_dx50_ac3.avi"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v libxvid -b:v 200k -c:a pcm_s16le "$out/avi_libxvid_pcm.avi"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t 2 -c:v mjpeg -q:v 20 -c:a pcm_s16le "$out/avi_mjpeg_pcm.avi"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v msmpeg4 -b:v 200k -c:a libmp3lame -b:a 96k "$out/avi_msmpeg4_mp3.avi"

# ISO media and QuickTime.
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v libx264 -preset veryfast -crf 30 -c:a aac -b:a 96k "$out/mp4_h264_aac.mp4"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v libx264 -preset veryfast -crf 30 -c:a aac -b:a 96k -movflags frag_keyframe+empty_moov "$out/mp4_fragmented.mp4"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v mpeg4 -b:v 200k -c:a aac -b:a 96k "$out/mov_mpeg4_aac.mov"
ff -i "$tmp/stereo44.wav" -c:a aac -b:a 96k "$out/m4a_aac.m4a"
ff -f lavfi -i "testsrc2=size=176x144:rate=15" -f lavfi -i "sine=frequency=440:sample_rate=8000" -t $D -c:v h263 -b:v 100k -ac 1 -c:a aac -b:a 12k "$out/3gp_h263_aac.3gp"

# Matroska and WebM.
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v libx264 -preset veryfast -crf 30 -c:a ac3 -b:a 192k "$tmp/mkv_src.mkv"
mkvmerge -q -o "$out/mkv_h264_ac3_mkvmerge.mkv" "$tmp/mkv_src.mkv"
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v libvpx -b:v 200k -c:a libvorbis -q:a 2 "$out/webm_vp8_vorbis.webm"

# Transport streams.
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v mpeg2video -b:v 400k -c:a mp2 -b:a 128k -f mpegts "$out/ts_mpeg2_mp2.ts"
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v libx264 -preset veryfast -crf 30 -c:a ac3 -b:a 192k -f mpegts -mpegts_m2ts_mode 1 "$out/m2ts_h264_ac3.m2ts"

# Flash video, Windows Media, RealMedia.
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v flv1 -b:v 200k -c:a libmp3lame -b:a 64k "$out/flv_flv1_mp3.flv"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v wmv2 -b:v 200k -c:a wmav2 -b:a 64k "$out/wmv_wmv2_wmav2.wmv"
ff -i "$tmp/stereo44.wav" -c:a wmav2 -b:a 64k "$out/wma_wmav2.wma"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v rv10 -b:v 200k -c:a ac3 -b:a 96k "$out/rm_rv10_ac3.rm"

# Ogg, FLAC, lossless.
oggenc -Q -q 2 -o "$out/ogg_vorbis.ogg" "$tmp/stereo44.wav"
opusenc --quiet --bitrate 64 "$tmp/stereo44.wav" "$out/ogg_opus.opus"
speexenc "$tmp/mono44.wav" "$out/ogg_speex.spx" 2>/dev/null
flac -s -f --ogg -o "$out/ogg_flac.oga" "$tmp/stereo44.wav"
flac -s -f -o "$out/flac_stereo.flac" "$tmp/stereo44.wav"
wavpack -q -b256 -c -o "$out/wavpack_hybrid.wv" "$tmp/stereo44.wav"
ff -i "$tmp/stereo44.wav" -c:a tta "$out/tta_stereo.tta"
mpcenc --silent --quality 3 "$tmp/stereo44.wav" "$out/musepack.mpc"

}

write_table() {
# What ffprobe says of each sample: the first video and the first audio stream.
{
  printf 'file\twidth\theight\tframe_rate\tsample_rate\tchannels\tduration\tsample_aspect\tdisplay_aspect\n'
  for f in "$out"/*; do
    name=$(basename "$f")
    case "$name" in ffprobe.tsv|*.wvc) continue ;; esac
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
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$w" "$h" "$r" "$sr" "$ch" "$d" "$sar" "$dar"
  done
} > "$out/ffprobe.tsv"
}

[ "${1:-}" = "--table" ] || make_samples
write_table
du -sh "$out"
