# SPDX-License-Identifier: MIT
# Flash video, Windows Media and RealMedia files: ffmpeg, GStreamer's flvmux
# and asfmux, and yamdi and flvmeta adding onMetaData to FLVs written without it.
SAMPLE_PACKAGES+=(gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
                  gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav yamdi flvmeta)
make_flv_asf_rm() {
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v flv1 -b:v 200k -c:a libmp3lame -b:a 64k "$out/flv_flv1_mp3.flv"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v libx264 -preset veryfast -crf 32 -c:a aac -b:a 64k "$out/flv_h264_aac.flv"
# No onMetaData: size and frame rate come from the SPS, the play time from the tags.
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v libx264 -preset veryfast -crf 32 -c:a aac -b:a 64k \
   -flvflags no_metadata "$out/flv_h264_aac_nometa.flv"
yamdi -i "$out/flv_h264_aac_nometa.flv" -o "$out/flv_yamdi_h264_aac.flv"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v flv1 -b:v 150k -c:a libmp3lame -b:a 64k -flvflags no_metadata \
   "$tmp/flv1_mp3_nometa.flv"
flvmeta -U "$tmp/flv1_mp3_nometa.flv" "$out/flv_flvmeta_flv1_mp3.flv"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v flv1 -b:v 150k -c:a nellymoser "$out/flv_flv1_nellymoser.flv"
ff -f lavfi -i "$V" -f lavfi -i "sine=frequency=440:sample_rate=22050" -t $D -c:v flv1 -b:v 150k -c:a adpcm_swf \
   "$out/flv_flv1_adpcm.flv"
gst-launch-1.0 -q videotestsrc num-buffers=75 ! video/x-raw,format=I420,width=176,height=144,framerate=25/1 \
   ! x264enc bitrate=150 speed-preset=veryfast ! queue ! mux. \
   audiotestsrc num-buffers=130 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=1 \
   ! lamemp3enc target=bitrate bitrate=64 ! mpegaudioparse ! queue ! mux. \
   flvmux name=mux ! filesink location="$out/flv_gst_h264_mp3.flv"

ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v wmv2 -b:v 200k -c:a wmav2 -b:a 64k "$out/wmv_wmv2_wmav2.wmv"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v wmv1 -b:v 150k -c:a wmav1 -b:a 64k "$out/wmv_wmv1_wmav1.wmv"
ff -i "$tmp/stereo44.wav" -c:a wmav2 -b:a 64k "$out/wma_wmav2.wma"
# GStreamer's video encoders start their time stamps at 1000 hours, which
# asfmux writes as they come: its sample is audio only.
gst-launch-1.0 -q audiotestsrc num-buffers=130 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 \
   ! avenc_wmav2 bitrate=64000 ! queue ! asfmux ! filesink location="$out/wma_gst_wmav2.wma"

ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v rv10 -b:v 200k -c:a ac3 -b:a 96k "$out/rm_rv10_ac3.rm"
ff -f lavfi -i "$V" -f lavfi -i "sine=frequency=440:sample_rate=8000" -t $D -c:v rv20 -b:v 150k -c:a real_144 \
   "$out/rm_rv20_real144.rm"
}
