# SPDX-License-Identifier: MIT
# Today's ISO media and Flash video files: fragmented movies from ffmpeg and
# GStreamer, mono AAC, FLAC, Opus, ALAC and TrueHD in ISO files, HEVC, AV1 and
# VP9 in ISO files and HEVC in Matroska, FLVs without onMetaData and with a
# variable-rate AVC stream.
SAMPLE_PACKAGES+=(gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
                  gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav mkvtoolnix)
make_modern_b() {
local v="videotestsrc num-buffers=50 ! video/x-raw,format=I420,width=176,height=144,framerate=25/1"
local a="audiotestsrc num-buffers=87 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2"

# Fragmented movies.  ffmpeg with -frag_duration keeps the first fragment's
# samples in the movie box; qtmux writes the whole length in mehd.
ff -f lavfi -i "$V" -f lavfi -i "$A" -t 2 -c:v libx264 -preset veryfast -crf 34 -g 25 -c:a aac -b:a 64k -ac 2 \
   -movflags +frag_keyframe -frag_duration 500000 "$out/mp4_frag_duration.mp4"
gst-launch-1.0 -q $v ! x264enc bitrate=100 speed-preset=veryfast key-int-max=25 ! queue ! mux. \
   $a ! avenc_aac bitrate=64000 ! queue ! mux. qtmux name=mux fragment-duration=500 ! filesink location="$out/mov_gst_fragmented.mov"
# A movie rewritten whole at the end: the audio runs longer than the video.
gst-launch-1.0 -q $v ! x264enc bitrate=100 speed-preset=veryfast key-int-max=25 ! queue ! mux. \
   audiotestsrc num-buffers=100 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 ! avenc_aac bitrate=64000 ! queue ! mux. \
   mp4mux name=mux fragment-duration=500 fragment-mode=first-moov-then-finalise ! filesink location="$out/mp4_gst_finalised.mp4"

# Mono AAC: ffmpeg states two channels in the sound entry, GStreamer one.
ff -i "$tmp/mono44.wav" -t 2 -c:a aac -b:a 48k "$out/m4a_aac_mono.m4a"
gst-launch-1.0 -q audiotestsrc num-buffers=87 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=1 \
   ! avenc_aac bitrate=48000 ! mp4mux ! filesink location="$out/m4a_gst_aac_mono.m4a"

# Lossless and Opus audio whose rates the sound entry's 16.16 field cannot
# hold (mp4mux takes no FLAC).
ff -f lavfi -i "sine=frequency=440:sample_rate=96000" -t 1 -ac 2 -c:a flac -sample_fmt s32 -strict -2 "$out/mp4_flac_96k.mp4"
ff -i "$tmp/stereo44.wav" -t 2 -c:a libopus -b:a 64k "$out/mp4_opus.mp4"
gst-launch-1.0 -q audiotestsrc num-buffers=100 samplesperbuffer=960 ! audio/x-raw,rate=48000,channels=1 \
   ! opusenc bitrate=32000 ! mp4mux ! filesink location="$out/mp4_gst_opus_mono.mp4"
ff -f lavfi -i "sine=frequency=440:sample_rate=96000" -t 1 -ac 2 -c:a alac -sample_fmt s32p "$out/m4a_alac_96k.m4a"
gst-launch-1.0 -q audiotestsrc num-buffers=24 samplesperbuffer=4096 ! audio/x-raw,rate=96000,channels=2 \
   ! avenc_alac ! mp4mux ! filesink location="$out/m4a_gst_alac_96k.m4a"
ff -i "$tmp/surround48.wav" -t 1 -c:a truehd -strict -2 "$out/mp4_truehd.mp4"

# HEVC, AV1 and VP9.
ff -f lavfi -i "$V" -t 1 -c:v libx265 -preset ultrafast -crf 36 -tag:v hvc1 -x265-params log-level=error "$out/mp4_hevc.mp4"
gst-launch-1.0 -q videotestsrc num-buffers=25 ! video/x-raw,format=I420,width=176,height=144,framerate=25/1 \
   ! x265enc bitrate=100 speed-preset=ultrafast ! h265parse ! mp4mux ! filesink location="$out/mp4_gst_hevc.mp4"
ff -f lavfi -i "$V" -t 1 -c:v libaom-av1 -cpu-used 8 -crf 50 "$out/mp4_av1.mp4"
ff -f lavfi -i "$V" -t 1 -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -crf 50 -b:v 0 "$out/mp4_vp9.mp4"
ff -f lavfi -i "$V" -t 1 -c:v libx265 -preset ultrafast -crf 36 -x265-params log-level=error "$out/mkv_hevc.mkv"
ff -f lavfi -i "$V" -t 1 -c:v libx265 -preset ultrafast -crf 36 -x265-params log-level=error "$tmp/hevc.hevc"
mkvmerge -q -o "$out/mkv_mkvmerge_hevc.mkv" --default-duration 0:25fps "$tmp/hevc.hevc"

# FLVs without onMetaData (ffmpeg) and with one that states no duration
# (flvmux streaming); AVC of variable rate, whose SPS states only its time
# base (1/1200), from ffmpeg and remuxed by GStreamer.
ff -f lavfi -i "$V" -f lavfi -i "$A" -t 2 -c:v flv1 -b:v 100k -c:a libmp3lame -b:a 64k -flvflags no_metadata \
   "$out/flv_flv1_mp3_nometa.flv"
gst-launch-1.0 -q $v ! x264enc bitrate=100 speed-preset=veryfast ! queue ! mux. \
   audiotestsrc num-buffers=87 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=1 \
   ! lamemp3enc target=bitrate bitrate=64 ! mpegaudioparse ! queue ! mux. flvmux name=mux streamable=true ! filesink location="$out/flv_gst_streamable.flv"
ff -f lavfi -i "testsrc2=size=176x144:rate=30" -f lavfi -i "$A" -t 2 -vf "setpts=N/30/TB" -c:v libx264 -preset veryfast \
   -crf 34 -enc_time_base 1:600 -fps_mode vfr -c:a aac -b:a 48k -flvflags no_metadata "$out/flv_h264_vfr.flv"
ff -f lavfi -i "testsrc2=size=176x144:rate=30" -t 2 -vf "setpts=N/30/TB" -c:v libx264 -preset veryfast \
   -crf 34 -enc_time_base 1:600 -fps_mode vfr "$tmp/vfr.mkv"
gst-launch-1.0 -q filesrc location="$tmp/vfr.mkv" ! matroskademux ! h264parse ! flvmux name=mux streamable=true \
   ! filesink location="$out/flv_gst_h264_vfr.flv"
}
