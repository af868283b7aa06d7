# SPDX-License-Identifier: MIT
# Transport streams as streaming services and ffmpeg's M2TS mode write them:
# HLS segments whose AVC SPS states a 1/2,000,000 s tick that is not a fixed
# rate, HEVC Main 10 and MPEG-4 Visual without any stated rate (ffmpeg's
# hls and mpegts muxers, GStreamer's mpegtsmux), and ffmpeg's M2TS of AAC as
# a private stream without descriptors; bare E-AC-3, ADTS and LOAS/LATM files
# (ffmpeg's raw muxers, GStreamer's encoders and avmux_latm).
SAMPLE_PACKAGES+=(gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
                  gstreamer1.0-plugins-ugly gstreamer1.0-libav)
make_ts_streaming() {
local V30="testsrc2=size=176x144:rate=30"
# AVC with a tick of 1/2,000,000 s and fixed_frame_rate_flag 0, in an HLS
# segment, and the same streams remuxed by GStreamer.
ff -f lavfi -i "$V30" -f lavfi -i "$A48" -t $D -c:v libx264 -preset veryfast -crf 32 \
   -bsf:v h264_metadata=tick_rate=2000000:fixed_frame_rate_flag=0 -c:a aac -b:a 64k \
   -f hls -hls_time 10 -hls_segment_filename "$tmp/tick%d.ts" "$tmp/tick.m3u8"
cp "$tmp/tick0.ts" "$out/ts_hls_h264_tick.ts"
gst-launch-1.0 -q filesrc location="$tmp/tick0.ts" ! tsdemux name=d d. ! queue ! h264parse ! mpegtsmux name=m \
   ! filesink location="$out/ts_gst_h264_tick.ts" d. ! queue ! aacparse ! m.
# HEVC Main 10 and 8 bits without VPS and VUI timing.
ff -f lavfi -i "$V30" -f lavfi -i "$A48" -t $D -c:v libx265 -preset veryfast -crf 32 -pix_fmt yuv420p10le \
   -x265-params log-level=error:vui-timing-info=0 -c:a aac -b:a 48k \
   -f hls -hls_time 10 -hls_segment_filename "$tmp/hevc%d.ts" "$tmp/hevc.m3u8"
cp "$tmp/hevc0.ts" "$out/ts_hls_hevc10_notiming.ts"
gst-launch-1.0 -q videotestsrc num-buffers=90 ! video/x-raw,format=I420,width=176,height=144,framerate=30/1 \
   ! x265enc option-string="vui-timing-info=0" speed-preset=veryfast bitrate=150 ! h265parse ! queue ! mux. \
   audiotestsrc num-buffers=130 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 \
   ! avenc_aac bitrate=64000 ! aacparse ! queue ! mux. \
   mpegtsmux name=mux ! filesink location="$out/ts_gst_hevc_notiming.ts"
# MPEG-4 Visual from ffmpeg's own encoder (no fixed VOP rate).
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v mpeg4 -b:v 150k -c:a mp2 -b:a 64k -f mpegts "$out/ts_mpeg4_mp2.ts"
# GStreamer's: video alone (its libav MPEG-4 encoder stamps its frames an
# hour and more after the audio of the same pipeline).
gst-launch-1.0 -q videotestsrc num-buffers=75 ! video/x-raw,format=I420,width=176,height=144,framerate=25/1 \
   ! avenc_mpeg4 bitrate=150000 ! mpeg4videoparse ! queue ! mpegtsmux ! filesink location="$out/ts_gst_mpeg4.ts"
# ffmpeg's M2TS mode: AAC as stream type 6 without a descriptor.
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v libx264 -preset veryfast -crf 32 -c:a aac -b:a 64k \
   -f mpegts -mpegts_m2ts_mode 1 "$out/m2ts_h264_aac.m2ts"

# Bare E-AC-3: 5.1 at 48 kHz and stereo at 44.1 kHz (frames of alternating
# sizes) from ffmpeg, stereo from GStreamer.
ff -i "$tmp/surround48.wav" -c:a eac3 -b:a 384k -f eac3 "$out/eac3_51_384k.eac3"
ff -i "$tmp/stereo44.wav" -c:a eac3 -b:a 96k -f eac3 "$out/eac3_stereo_44100.ec3"
gst-launch-1.0 -q audiotestsrc num-buffers=100 samplesperbuffer=1536 ! audio/x-raw,rate=48000,channels=2 \
   ! avenc_eac3 bitrate=128000 ! filesink location="$out/eac3_gst_stereo.ec3"
# Bare AAC: ADTS (with an ID3v2 tag, as podcasts have) and LOAS/LATM.
ff -i "$tmp/stereo44.wav" -c:a aac -b:a 96k -f adts "$out/aac_adts_stereo.aac"
ff -f lavfi -i "$A48" -t $D -c:a aac -b:a 64k -metadata title="Podcast" -metadata artist="Kelvara" \
   -write_id3v2 1 -f adts "$out/aac_adts_id3v2.aac"
ff -i "$tmp/stereo44.wav" -ar 48000 -c:a aac -b:a 96k -f latm "$out/aac_latm_stereo.loas"
gst-launch-1.0 -q audiotestsrc num-buffers=130 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 \
   ! avenc_aac bitrate=64000 ! aacparse ! audio/mpeg,stream-format=adts ! filesink location="$out/aac_gst_adts.aac"
gst-launch-1.0 -q audiotestsrc num-buffers=130 samplesperbuffer=1024 ! audio/x-raw,rate=48000,channels=1 \
   ! avenc_aac bitrate=64000 ! aacparse ! avmux_latm ! filesink location="$out/aac_gst_latm_mono.loas"
}
