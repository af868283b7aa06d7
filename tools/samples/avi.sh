# SPDX-License-Identifier: MIT
# AVI files: ffmpeg, mencoder (lavc, xvid, mp3lame) and GStreamer's avimux.
SAMPLE_PACKAGES+=(mencoder gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
                  gstreamer1.0-plugins-ugly gstreamer1.0-libav)
make_avi() {
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v mpeg4 -vtag XVID -b:v 200k -c:a libmp3lame -b:a 128k "$out/avi_mpeg4_xvid_mp3.avi"
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v mpeg4 -vtag DX50 -b:v 200k -c:a ac3 -b:a 192k "$out/avi_mpeg4_dx50_ac3.avi"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v libxvid -b:v 200k -c:a pcm_s16le "$out/avi_libxvid_pcm.avi"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t 2 -c:v mjpeg -q:v 20 -c:a pcm_s16le "$out/avi_mjpeg_pcm.avi"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v msmpeg4 -b:v 200k -c:a libmp3lame -b:a 96k "$out/avi_msmpeg4_mp3.avi"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v libx264 -preset veryfast -crf 32 -c:a libmp3lame -q:a 6 "$out/avi_h264_mp3vbr.avi"
# Two audio streams: MP3 (01wb) and AC-3 (02wb).
ff -f lavfi -i "$V" -f lavfi -i "$A" -f lavfi -i "$A48" -t $D -map 0 -map 1 -map 2 -c:v mpeg4 -b:v 150k \
   -c:a:0 libmp3lame -b:a:0 64k -c:a:1 ac3 -b:a:1 96k "$out/avi_mpeg4_mp3_ac3_two_audio.avi"

# A lossless source for the other writers.
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v huffyuv -c:a pcm_s16le "$tmp/avi_src.avi"
# mencoder: libavcodec MPEG-4 with VBR MP3; XviD with packed B-frames and CBR MP3.
mencoder -really-quiet "$tmp/avi_src.avi" -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=200 \
   -oac mp3lame -lameopts vbr=3 -o "$out/avi_mencoder_lavc_mp3vbr.avi"
mencoder -really-quiet "$tmp/avi_src.avi" -ovc xvid -xvidencopts bitrate=200:max_bframes=2:packed \
   -oac mp3lame -lameopts cbr:br=96 -o "$out/avi_mencoder_xvid_packed_mp3.avi"
# GStreamer's avimux (OpenDML headers): MPEG-4 with CBR MP3, H.264 with PCM.
gst-launch-1.0 -q videotestsrc num-buffers=75 ! video/x-raw,width=176,height=144,framerate=25/1 \
   ! avenc_mpeg4 bitrate=200000 ! queue ! mux. \
   audiotestsrc num-buffers=130 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 \
   ! lamemp3enc target=bitrate bitrate=128 cbr=true ! queue ! mux. \
   avimux name=mux ! filesink location="$out/avi_gst_mpeg4_mp3.avi"
gst-launch-1.0 -q videotestsrc num-buffers=50 ! video/x-raw,width=176,height=144,framerate=25/1 \
   ! x264enc bitrate=150 speed-preset=veryfast ! queue ! mux. \
   audiotestsrc num-buffers=25 samplesperbuffer=1764 ! audio/x-raw,format=S16LE,rate=22050,channels=1 ! queue ! mux. \
   avimux name=mux ! filesink location="$out/avi_gst_h264_pcm.avi"
}
