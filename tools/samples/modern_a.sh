# SPDX-License-Identifier: MIT
# Today's files in Matroska, WebM, AVI, Ogg and the audio files: AV1 and VP9
# (ffmpeg's libsvtav1 and libvpx-vp9, GStreamer's av1enc and vp9enc), video
# without a DefaultDuration (a remux, a variable-rate GStreamer stream, a live
# WebM), AAC rates, TrueHD 5.0 and 5.1, VBR MP3 in AVI, Ogg files that start
# with Theora (ffmpeg and GStreamer's oggmux), Speex narrowband from
# GStreamer, WavPack as ffmpeg writes it (no stored RIFF header) and DSF with
# a cover picture.
SAMPLE_PACKAGES+=(gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
                  gstreamer1.0-plugins-ugly gstreamer1.0-libav)
make_modern_a() {
local V30="testsrc2=size=176x144:rate=30"
# AV1: SVT-AV1 10-bit in Matroska (ffmpeg); libaom through GStreamer (4:4:4 High).
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t 2 -c:v libsvtav1 -preset 12 -pix_fmt yuv420p10le -b:v 100k \
   -c:a libopus -b:a 32k "$out/mkv_av1_svt_10bit_opus.mkv" 2>/dev/null
gst-launch-1.0 -q videotestsrc num-buffers=25 ! video/x-raw,width=176,height=144,framerate=25/1 ! av1enc cpu-used=8 target-bitrate=80 \
   ! av1parse ! matroskamux ! filesink location="$out/mkv_gst_av1_444.mkv"
# VP9: profile 2 (10-bit) by ffmpeg, which writes no codec features for it;
# 4:4:4 (profile 1) remuxed by mkvmerge; profile 0 with Vorbis by GStreamer.
ff -f lavfi -i "$V" -t 2 -c:v libvpx-vp9 -deadline realtime -pix_fmt yuv420p10le -b:v 150k "$out/webm_vp9_10bit.webm"
ff -f lavfi -i "$V" -t 2 -c:v libvpx-vp9 -deadline realtime -pix_fmt yuv444p -b:v 150k "$tmp/vp9_444.mkv"
mkvmerge -q -o "$out/mkv_vp9_444_mkvmerge.mkv" "$tmp/vp9_444.mkv"
gst-launch-1.0 -q videotestsrc num-buffers=50 ! video/x-raw,width=176,height=144,framerate=25/1,format=I420 ! vp9enc deadline=1 \
   target-bitrate=150000 ! matroskamux name=m ! filesink location="$out/mkv_gst_vp9_vorbis.mkv" \
   audiotestsrc num-buffers=86 ! audio/x-raw,rate=44100,channels=1 ! audioconvert ! vorbisenc quality=0.1 ! m.
# No DefaultDuration: an ffmpeg file whose video track loses it (mkvpropedit),
# GStreamer with a variable frame rate stated (0/1) and AAC beside it, and a
# live WebM (unknown sizes) like a browser's recording.
ff -f lavfi -i "$V30" -f lavfi -i "$A48" -t 3 -c:v libx264 -preset veryfast -crf 35 -c:a aac -b:a 64k \
   "$out/mkv_h264_aac_no_default_duration.mkv"
mkvpropedit -q "$out/mkv_h264_aac_no_default_duration.mkv" --edit track:v1 --delete default-duration
gst-launch-1.0 -q videotestsrc num-buffers=90 ! video/x-raw,width=176,height=144,framerate=30/1,format=I420 \
   ! x264enc speed-preset=veryfast bitrate=150 ! h264parse ! capssetter caps="video/x-h264,framerate=(fraction)0/1" \
   ! matroskamux name=m ! filesink location="$out/mkv_gst_h264_vfr_aac.mkv" \
   audiotestsrc num-buffers=141 samplesperbuffer=1024 ! audio/x-raw,rate=48000,channels=1 ! audioconvert ! avenc_aac bitrate=96000 \
   ! aacparse ! m.
gst-launch-1.0 -q videotestsrc num-buffers=75 is-live=true ! video/x-raw,width=176,height=144,framerate=25/1,format=I420 \
   ! vp8enc deadline=1 target-bitrate=150000 ! capssetter caps="video/x-vp8,framerate=(fraction)0/1" \
   ! webmmux streamable=true name=m ! filesink location="$out/webm_gst_live_vp8_opus.webm" \
   audiotestsrc num-buffers=150 samplesperbuffer=960 ! audio/x-raw,rate=48000,channels=1 ! audioconvert ! opusenc ! m.
# TrueHD 5.0 and 5.1 (ffmpeg's experimental encoder), and the 5.0 file remuxed.
ff -f lavfi -i "$A48" -af "pan=5.0|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0" -t 0.5 -c:a truehd -strict -2 "$out/mkv_truehd_50.mkv"
ff -f lavfi -i "$A48" -af "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" -t 0.5 -c:a truehd -strict -2 "$out/mkv_truehd_51.mkv"
mkvmerge -q -o "$out/mkv_truehd_50_mkvmerge.mkv" "$out/mkv_truehd_50.mkv"
# VBR MP3 in AVI: ffmpeg states no average rate in the stream header.
ff -f lavfi -i "$V" -f lavfi -i "$A" -t 2 -c:v mpeg4 -b:v 500k -c:a libmp3lame -q:a 2 "$out/avi_mpeg4_500k_mp3vbr.avi"
# Ogg with Theora first: Vorbis, Opus and FLAC beside it (ffmpeg), Vorbis and
# Speex (GStreamer's oggmux).
ff -f lavfi -i "$V" -f lavfi -i "$A" -t 2 -c:v libtheora -q:v 3 -c:a libvorbis -q:a 1 "$out/ogg_theora_vorbis.ogv"
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t 2 -c:v libtheora -q:v 3 -c:a libopus -b:a 32k "$out/ogg_theora_opus.ogv"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t 2 -c:v libtheora -q:v 3 -c:a flac "$out/ogg_theora_flac.ogv"
gst-launch-1.0 -q videotestsrc num-buffers=50 ! video/x-raw,width=176,height=144,framerate=25/1 ! theoraenc quality=20 ! oggmux name=m \
   ! filesink location="$out/ogg_gst_theora_vorbis.ogv" \
   audiotestsrc num-buffers=86 ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! vorbisenc quality=0.1 ! m.
gst-launch-1.0 -q videotestsrc num-buffers=60 ! video/x-raw,width=320,height=240,framerate=30000/1001 ! theoraenc quality=10 ! oggmux name=m \
   ! filesink location="$out/ogg_gst_theora_speex.ogv" \
   audiotestsrc num-buffers=32 samplesperbuffer=1000 ! audio/x-raw,rate=16000,channels=1 ! audioconvert ! speexenc ! m.
# Speex narrowband from GStreamer (no fixed bit rate stated).
gst-launch-1.0 -q audiotestsrc num-buffers=24 samplesperbuffer=1000 ! audio/x-raw,rate=8000,channels=1 ! audioconvert ! speexenc quality=4 \
   ! oggmux ! filesink location="$out/ogg_gst_speex_nb.spx"
# WavPack by ffmpeg: no RIFF header stored; 16-bit stereo and 32-bit 5.1.
ff -i "$tmp/stereo44.wav" -t 2 -c:a wavpack "$out/wavpack_ffmpeg.wv"
ff -i "$tmp/surround48.wav" -t 1 -c:a wavpack -sample_fmt s32p "$out/wavpack_ffmpeg_51.wv"
# DSF with a cover picture in its ID3v2 tag (mutagen writes the tag).
python3 tools/samples/make_dsf.py "$out/dsf_cover_art.dsf" 0.1
ff -f lavfi -i "testsrc2=size=320x320" -frames:v 1 -q:v 2 "$tmp/cover.jpg"
/usr/bin/python3 - "$out/dsf_cover_art.dsf" "$tmp/cover.jpg" <<'PY'
import sys
from mutagen.dsf import DSF
from mutagen.id3 import APIC
f = DSF(sys.argv[1])
f.tags.add(APIC(encoding=3, mime="image/jpeg", type=3, desc="cover", data=open(sys.argv[2], "rb").read()))
f.save()
PY
}
