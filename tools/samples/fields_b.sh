# SPDX-License-Identifier: MIT
# More of what files carry beyond the lines, from further writers: AV1 HDR10
# muxed by mkvmerge and GStreamer's mp4mux, languages and titles in
# GStreamer's Matroska and Ogg muxers, ffmpeg's Ogg muxer and ogmmerge's
# comments (with a text stream), and DVB subtitles in transport streams from
# GStreamer's dvbsubenc and mpegtsmux, remuxed by ffmpeg.
SAMPLE_PACKAGES+=(gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
                  gstreamer1.0-plugins-ugly ogmtools)
make_fields_b() {
# AV1 HDR10 from SVT-AV1 in IVF (25 frames a second in its header).
# mkvmerge keeps the metadata OBUs in the codec private data; GStreamer's
# mp4mux leaves them in the first sample and writes the colour box from the
# sequence header.
ff -f lavfi -i "$V" -t 0.4 -pix_fmt yuv420p10le -c:v libsvtav1 -preset 12 \
   -svtav1-params "mastering-display=G(0.265,0.69)B(0.15,0.06)R(0.68,0.32)WP(0.3127,0.329)L(1000,0.005):content-light=1000,400:color-primaries=9:transfer-characteristics=16:matrix-coefficients=9" \
   -color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc "$tmp/hdr10_av1.ivf"
mkvmerge -q -o "$out/mkv_mkvmerge_av1_hdr10.mkv" "$tmp/hdr10_av1.ivf"
gst-launch-1.0 -q filesrc location="$tmp/hdr10_av1.ivf" ! ivfparse ! av1parse ! mp4mux \
   ! filesink location="$out/mp4_gst_av1_hdr10.mp4"
# Languages and titles as stream tags of GStreamer's muxers.
gst-launch-1.0 -q videotestsrc num-buffers=10 ! video/x-raw,width=176,height=144,framerate=25/1,format=I420 ! x264enc \
   ! h264parse ! matroskamux name=m ! filesink location="$out/mkv_gst_two_languages.mkv" \
   audiotestsrc num-buffers=10 samplesperbuffer=1764 ! taginject tags="language-code=jpn,title=Japanese" \
   ! audioconvert ! vorbisenc ! m. \
   audiotestsrc num-buffers=10 samplesperbuffer=1764 freq=660 ! taginject tags="language-code=eng,title=English" \
   ! audioconvert ! vorbisenc ! m.
gst-launch-1.0 -q audiotestsrc num-buffers=20 ! taginject tags="language-code=ja,title=Commentary" ! audioconvert \
   ! vorbisenc ! oggmux ! filesink location="$out/ogg_gst_vorbis_language.ogg"
ff -f lavfi -i "$A" -f lavfi -i "$A48" -t 1 -map 0 -map 1 -c:a libvorbis -q:a 1 -metadata:s:a:0 language=jpn \
   -metadata:s:a:1 language=eng "$out/ogg_two_vorbis_languages.ogg"
ff -f lavfi -i "$A" -t 1 -c:a libvorbis -q:a 1 "$tmp/ogm_lang.ogg"
printf '1\n00:00:00,200 --> 00:00:00,800\nhello\n' > "$tmp/ogm_lang.srt"
ogmmerge -q -o "$out/ogm_vorbis_text_languages.ogm" -c 'LANGUAGE=Japanese#TITLE=Commentary' "$tmp/ogm_lang.ogg" \
   -c 'LANGUAGE=English' "$tmp/ogm_lang.srt"
# DVB subtitles: dvbsubenc's bitmaps beside H.264 in mpegtsmux (language from
# the stream's tags), and the same streams in ffmpeg's muxer.
gst-launch-1.0 -q videotestsrc num-buffers=10 ! video/x-raw,width=176,height=144,framerate=25/1,format=I420 ! x264enc ! h264parse \
   ! mpegtsmux name=m ! filesink location="$out/ts_gst_h264_dvbsub.ts" \
   videotestsrc num-buffers=2 pattern=ball ! video/x-raw,format=AYUV,width=176,height=144,framerate=5/1 \
   ! taginject tags="language-code=deu" ! dvbsubenc ! m.
ff -i "$out/ts_gst_h264_dvbsub.ts" -map 0 -c copy -metadata:s:s:0 language=fra "$out/ts_h264_dvbsub_ffmpeg.ts"
}
