# SPDX-License-Identifier: MIT
# Transport streams (188-byte packets) and M2TS (192-byte packets): ffmpeg and
# GStreamer's mpegtsmux.
SAMPLE_PACKAGES+=(gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
                  gstreamer1.0-plugins-ugly gstreamer1.0-libav)
make_ts() {
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v mpeg2video -b:v 400k -c:a mp2 -b:a 128k -f mpegts "$out/ts_mpeg2_mp2.ts"
ff -f lavfi -i "$V" -i "$tmp/stereo44.wav" -t $D -c:v libx264 -preset veryfast -crf 32 -c:a aac -b:a 64k \
   -f mpegts "$out/ts_h264_aac.ts"
# Two audio streams: 5.1 AC-3 and stereo MP2.
ff -f lavfi -i "$V" -i "$tmp/surround48.wav" -i "$tmp/stereo44.wav" -t $D -map 0 -map 1 -map 2 \
   -c:v libx264 -preset veryfast -crf 32 -c:a:0 ac3 -b:a:0 192k -c:a:1 mp2 -b:a:1 96k -f mpegts "$out/ts_h264_ac3_mp2.ts"
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v libx265 -preset veryfast -crf 32 -x265-params log-level=error \
   -c:a aac -b:a 48k -f mpegts "$out/ts_hevc_aac.ts"
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v libx264 -preset veryfast -crf 30 -c:a ac3 -b:a 192k -f mpegts -mpegts_m2ts_mode 1 "$out/m2ts_h264_ac3.m2ts"
# Blu-ray LPCM (mono, 16 bits) and DTS, two seconds each.
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t 2 -c:v libx264 -preset veryfast -crf 32 -c:a pcm_bluray \
   -f mpegts -mpegts_m2ts_mode 1 "$out/m2ts_h264_lpcm.m2ts"
ff -f lavfi -i "$V" -i "$tmp/stereo44.wav" -t 2 -c:v libx264 -preset veryfast -crf 32 -ar 48000 -c:a dca -strict -2 \
   -b:a 384k -f mpegts -mpegts_m2ts_mode 1 "$out/m2ts_h264_dts.m2ts"

# GStreamer's mpegtsmux: MPEG-2 video with MP2, H.264 with AAC, and an M2TS
# file of H.264 with AC-3.
gst-launch-1.0 -q videotestsrc num-buffers=75 ! video/x-raw,format=I420,width=176,height=144,framerate=25/1 \
   ! mpeg2enc format=3 bitrate=400 ! mpegvideoparse ! queue ! mux. \
   audiotestsrc num-buffers=110 samplesperbuffer=1152 ! audio/x-raw,rate=48000,channels=2 \
   ! avenc_mp2 bitrate=128000 ! mpegaudioparse ! queue ! mux. \
   mpegtsmux name=mux ! filesink location="$out/ts_gst_mpeg2_mp2.ts"
gst-launch-1.0 -q videotestsrc num-buffers=75 ! video/x-raw,format=I420,width=176,height=144,framerate=25/1 \
   ! x264enc bitrate=150 speed-preset=veryfast ! h264parse ! queue ! mux. \
   audiotestsrc num-buffers=130 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 \
   ! avenc_aac bitrate=64000 ! aacparse ! queue ! mux. \
   mpegtsmux name=mux ! filesink location="$out/ts_gst_h264_aac.ts"
gst-launch-1.0 -q videotestsrc num-buffers=75 ! video/x-raw,format=I420,width=176,height=144,framerate=25/1 \
   ! x264enc bitrate=150 speed-preset=veryfast ! h264parse ! queue ! mux. \
   audiotestsrc num-buffers=94 samplesperbuffer=1536 ! audio/x-raw,rate=48000,channels=2 \
   ! avenc_ac3 bitrate=128000 ! ac3parse ! queue ! mux. \
   mpegtsmux name=mux m2ts-mode=true ! filesink location="$out/m2ts_gst_h264_ac3.m2ts"
}
