# SPDX-License-Identifier: MIT
# ISO media and QuickTime files: ffmpeg, GStreamer's mp4mux/qtmux/3gppmux, and
# AtomicParsley for iTunes tags.
SAMPLE_PACKAGES+=(gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
                  gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav atomicparsley)
make_mp4() {
# AAC in ISO files is stereo (-ac 2): their sound entries always state two
# channels, and a mono configuration in them reads as parametric stereo.
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v libx264 -preset veryfast -crf 30 -c:a aac -b:a 96k -ac 2 "$out/mp4_h264_aac.mp4"
# Three fragments: a key frame every second.
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v libx264 -preset veryfast -crf 30 -g 25 -c:a aac -b:a 96k -ac 2 \
   -movflags frag_keyframe+empty_moov "$out/mp4_fragmented.mp4"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v mpeg4 -b:v 200k -c:a aac -b:a 96k "$out/mov_mpeg4_aac.mov"
ff -i "$tmp/stereo44.wav" -c:a aac -b:a 96k "$out/m4a_aac.m4a"
ff -f lavfi -i "testsrc2=size=176x144:rate=15" -f lavfi -i "sine=frequency=440:sample_rate=8000" -t $D -c:v h263 -b:v 100k -ac 2 -c:a aac -b:a 16k "$out/3gp_h263_aac.3gp"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v mpeg4 -b:v 150k -c:a libmp3lame -b:a 64k "$out/mp4_mpeg4_mp3.mp4"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t 2 -c:v mjpeg -q:v 20 -c:a pcm_s16le "$out/mov_mjpeg_pcm.mov"
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v libx264 -preset veryfast -crf 32 -c:a ac3 -b:a 96k "$out/mov_h264_ac3.mov"
ff -i "$tmp/stereo44.wav" -t 2 -c:a alac -metadata title="Kelvara ALAC" "$out/m4a_alac.m4a"
# Time scales so large that mvhd, tkhd and mdhd take their 64-bit form.
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v libx264 -preset veryfast -crf 32 -c:a aac -b:a 64k -ac 2 \
   -video_track_timescale 2000000000 -movie_timescale 2000000000 "$out/mp4_v1_timescale.mp4"

# GStreamer.
local v="videotestsrc num-buffers=75 ! video/x-raw,format=I420,width=176,height=144,framerate=25/1"
local a="audiotestsrc num-buffers=130 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2"
gst-launch-1.0 -q $v ! x264enc bitrate=150 speed-preset=veryfast ! queue ! mux. \
   $a ! avenc_aac bitrate=96000 ! queue ! mux. mp4mux name=mux ! filesink location="$out/mp4_gst_h264_aac.mp4"
# avenc_mpeg4 leaves its buffers without times: the streams come from a Matroska file.
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v mpeg4 -b:v 150k -c:a libmp3lame -b:a 128k -ac 2 "$tmp/mpeg4_mp3.mkv"
gst-launch-1.0 -q filesrc location="$tmp/mpeg4_mp3.mkv" ! matroskademux name=d d.video_0 ! mpeg4videoparse ! queue ! mux. \
   d.audio_0 ! mpegaudioparse ! queue ! mux. mp4mux name=mux ! filesink location="$out/mp4_gst_mpeg4_mp3.mp4"
gst-launch-1.0 -q $v ! x264enc bitrate=150 speed-preset=veryfast key-int-max=25 ! queue ! mux. \
   $a ! avenc_aac bitrate=96000 ! queue ! mux. mp4mux name=mux fragment-duration=1000 ! filesink location="$out/mp4_gst_fragmented.mp4"
gst-launch-1.0 -q videotestsrc num-buffers=50 ! video/x-raw,width=176,height=144,framerate=25/1 ! jpegenc quality=30 ! queue ! mux. \
   audiotestsrc num-buffers=25 samplesperbuffer=1764 ! audio/x-raw,format=S16LE,rate=22050,channels=1 ! queue ! mux. \
   qtmux name=mux ! filesink location="$out/mov_gst_mjpeg_pcm.mov"
gst-launch-1.0 -q $v ! x264enc bitrate=150 speed-preset=veryfast ! queue ! mux. \
   audiotestsrc num-buffers=141 samplesperbuffer=1024 ! audio/x-raw,rate=48000,channels=2 ! avenc_ac3 bitrate=96000 ! queue ! mux. \
   qtmux name=mux ! filesink location="$out/mov_gst_h264_ac3.mov"
gst-launch-1.0 -q videotestsrc num-buffers=45 ! video/x-raw,width=176,height=144,framerate=15/1 ! avenc_h263 bitrate=100000 ! queue ! mux. \
   audiotestsrc num-buffers=150 samplesperbuffer=160 ! audio/x-raw,rate=8000,channels=1 ! amrnbenc ! queue ! mux. \
   3gppmux name=mux ! filesink location="$out/3gp_gst_h263_amr.3gp"
# M4A files tagged by AtomicParsley: AAC from GStreamer, ALAC from ffmpeg.
gst-launch-1.0 -q audiotestsrc num-buffers=87 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 \
   ! avenc_aac bitrate=96000 ! mp4mux ! filesink location="$tmp/gst_aac.m4a"
AtomicParsley "$tmp/gst_aac.m4a" --encodingTool "Kelvara sample writer" --title "Tagged AAC" \
   --artist "Kelvara" -o "$out/m4a_gst_aac_tagged.m4a" >/dev/null
ff -i "$tmp/stereo44.wav" -t 2 -c:a alac "$tmp/alac.m4a"
AtomicParsley "$tmp/alac.m4a" --encodingTool "Kelvara ALAC writer" --title "Tagged ALAC" \
   -o "$out/m4a_alac_tagged.m4a" >/dev/null
}
