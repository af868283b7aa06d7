# SPDX-License-Identifier: MIT
# Files whose earlier reports were wrong or empty: a fragmented movie cut
# short of the length its mehd gives, E-AC-3 5.1 in an ISO file, a video track
# that starts late, QuickTime version-1 sound of 24 and 32 bits, AC-3 5.1 in
# AVI as WAVE_FORMAT_EXTENSIBLE, Ogg with Vorbis first and two Vorbis
# streams, an FLV of 29.97 fps without metadata, Matroska whose AC-3 starts
# past the first mebibyte of video, a live WebM from ffmpeg, and WMV from
# GStreamer.  ffmpeg, GStreamer and mkvmerge.
SAMPLE_PACKAGES+=(gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
                  gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav mkvtoolnix)
make_modern_d() {
# GStreamer's fragments of a 12-second movie, the file cut after 40 % of its
# bytes: mehd keeps the whole length.
gst-launch-1.0 -q videotestsrc num-buffers=300 ! video/x-raw,format=I420,width=176,height=144,framerate=25/1 \
   ! x264enc bitrate=100 speed-preset=veryfast key-int-max=25 ! h264parse ! queue ! mux. \
   audiotestsrc num-buffers=517 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 \
   ! avenc_aac bitrate=64000 ! aacparse ! queue ! mux. \
   mp4mux name=mux fragment-duration=1000 ! filesink location="$tmp/frag12.mp4"
head -c $(( $(stat -c %s "$tmp/frag12.mp4") * 4 / 10 )) "$tmp/frag12.mp4" > "$out/mp4_gst_fragmented_cut.mp4"
# E-AC-3 5.1 (its dec3 box), and a video track that starts 1.5 s after the audio.
ff -f lavfi -i "$V" -i "$tmp/surround48.wav" -t $D -c:v libx264 -preset veryfast -crf 32 -c:a eac3 -b:a 384k \
   "$out/mp4_h264_eac3_51.mp4"
ff -itsoffset 1.5 -f lavfi -i "$V" -f lavfi -i "$A" -t 4 -c:v libx264 -preset veryfast -crf 32 -c:a aac -b:a 64k \
   -shortest "$out/mp4_h264_late_video.mp4"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v libx264 -preset veryfast -crf 32 -c:a aac -b:a 64k "$tmp/sync.mkv"
mkvmerge -q -o "$tmp/sync_late.mkv" -y 0:1500 "$tmp/sync.mkv"
ff -i "$tmp/sync_late.mkv" -c copy "$out/mp4_mkvmerge_late_video.mp4"
# QuickTime sound of version 1: 24-bit and 32-bit float PCM.
ff -f lavfi -i "$A48" -t 0.5 -ac 2 -c:a pcm_s24be "$out/mov_pcm_s24be.mov"
ff -f lavfi -i "$A48" -t 0.5 -c:a pcm_f32be "$out/mov_pcm_f32be.mov"
gst-launch-1.0 -q audiotestsrc num-buffers=25 ! audio/x-raw,format=S24BE,rate=48000,channels=2 ! qtmux \
   ! filesink location="$out/mov_gst_pcm_s24be.mov"
# AC-3 5.1 in AVI: WAVE_FORMAT_EXTENSIBLE with the AC-3 SubFormat.
ff -f lavfi -i "$V" -i "$tmp/surround48.wav" -t $D -c:v mpeg4 -b:v 200k -c:a ac3 -b:a 384k "$out/avi_mpeg4_ac3_51_extensible.avi"
# Ogg: Vorbis before Theora, and two Vorbis streams, from ffmpeg and GStreamer.
ff -f lavfi -i "$V" -f lavfi -i "$A" -t 2 -map 1:a -map 0:v -c:v libtheora -q:v 3 -c:a libvorbis -q:a 2 \
   "$out/ogg_vorbis_theora.ogv"
ff -f lavfi -i "$A" -f lavfi -i "$A48" -t 2 -map 0 -map 1 -c:a libvorbis -q:a 2 "$out/ogg_two_vorbis.ogg"
gst-launch-1.0 -q audiotestsrc num-buffers=100 ! audio/x-raw,rate=44100,channels=2 ! vorbisenc ! queue ! mux. \
   audiotestsrc num-buffers=100 freq=660 ! audio/x-raw,rate=48000,channels=1 ! vorbisenc ! queue ! mux. \
   oggmux name=mux ! filesink location="$out/ogg_gst_two_vorbis.ogg"
# FLV without onMetaData at 29.97 fps: the rate counted from the tags, AAC
# without a stated rate.
ff -f lavfi -i "testsrc2=size=176x144:rate=30000/1001" -f lavfi -i "$A" -t $D -c:v libx264 -preset veryfast \
   -crf 32 -c:a aac -b:a 64k -flvflags no_metadata "$out/flv_h264_2997_nometa.flv"
# Matroska whose AC-3 track starts 2 s in, past a mebibyte of video.
ff -f lavfi -i "testsrc2=size=640x360:rate=25" -i "$tmp/surround48.wav" -t 2.2 -c:v libx264 -preset ultrafast \
   -crf 4 -c:a ac3 -b:a 384k "$tmp/high_rate.mkv"
mkvmerge -q -o "$out/mkv_mkvmerge_ac3_past_head.mkv" -y 1:2000 "$tmp/high_rate.mkv"
# A live WebM from ffmpeg: no Duration, no Cues.
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v libvpx -b:v 200k -c:a libopus -b:a 48k -live 1 -f webm \
   "$out/webm_live_vp8_opus.webm"
# WMV from GStreamer's asfmux: no extended stream properties, no frame rate stated.
gst-launch-1.0 -q videotestsrc num-buffers=75 ! video/x-raw,width=176,height=144,framerate=25/1 ! avenc_wmv2 \
   ! queue ! mux. audiotestsrc num-buffers=130 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 \
   ! avenc_wmav2 ! queue ! mux. asfmux name=mux ! filesink location="$out/wmv_gst_wmv2_wmav2.wmv"
}
