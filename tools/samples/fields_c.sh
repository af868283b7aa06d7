# SPDX-License-Identifier: MIT
# Stream languages of ASF: ffmpeg's muxer writes a language list and points
# each stream's extended properties at its entry (GStreamer's asfmux writes
# none).  Matroska with languages, titles and a subtitle track from
# GStreamer's matroskamux (stream tags), and with chapters from ffmpeg's
# muxer beside mkvmerge's.
SAMPLE_PACKAGES+=(gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly)
make_fields_c() {
ff -f lavfi -i "$V" -f lavfi -i "$A" -t 1 -c:v wmv2 -b:v 200k -c:a wmav2 -b:a 64k -metadata:s:v:0 language=eng \
   -metadata:s:a:0 language=jpn "$out/wmv_wmv2_wmav2_languages.wmv"
printf '1\n00:00:00,100 --> 00:00:00,300\nhello\n' > "$tmp/fields_c.srt"
gst-launch-1.0 -q videotestsrc num-buffers=10 ! video/x-raw,width=176,height=144,framerate=25/1,format=I420 ! x264enc \
   ! h264parse ! matroskamux name=m ! filesink location="$out/mkv_gst_h264_vorbis_subtitles.mkv" \
   audiotestsrc num-buffers=10 samplesperbuffer=1764 ! taginject tags="language-code=jpn" ! audioconvert ! vorbisenc ! m. \
   filesrc location="$tmp/fields_c.srt" ! subparse ! taginject tags="language-code=fra,title=French" ! m.
printf ';FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\ntitle=Opening\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=500\nEND=1000\ntitle=Ending\n' \
   > "$tmp/fields_c_chapters.txt"
ff -f lavfi -i "$V" -f lavfi -i "$A48" -i "$tmp/fields_c_chapters.txt" -map 0 -map 1 -map_chapters 2 -t 1 \
   -c:v libx264 -preset veryfast -crf 32 -c:a aac -b:a 64k "$out/mkv_h264_aac_chapters.mkv"
}
