# SPDX-License-Identifier: MIT
# What today's files carry beyond the lines: HDR10 and HLG HEVC (x265 through
# ffmpeg and GStreamer, muxed by ffmpeg, GStreamer and mkvmerge), AV1 with
# HDR metadata (SVT-AV1), MP4 with languages, timed text and chapters.
SAMPLE_PACKAGES+=(gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad)
make_fields() {
local md="G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,50)"
local pq="colorprim=bt2020:transfer=smpte2084:colormatrix=bt2020nc:master-display=$md:max-cll=1000,400:hdr10=1"
# HDR10 HEVC from ffmpeg's x265 in each of ffmpeg's muxers, and its stream
# muxed by mkvmerge.
local out_file
for out_file in "$tmp/hdr10.hevc" "$out/mp4_hevc_hdr10.mp4" "$out/mkv_hevc_hdr10.mkv" "$out/ts_hevc_hdr10.ts"; do
  ff -f lavfi -i "$V" -t 0.4 -pix_fmt yuv420p10le -c:v libx265 -x265-params "$pq:log-level=error" \
     -color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc "$out_file"
done
mkvmerge -q -o "$out/mkv_mkvmerge_hevc_hdr10.mkv" --colour-matrix-coefficients 0:9 --colour-transfer-characteristics 0:16 \
   --colour-primaries 0:9 --max-content-light 0:1000 --max-frame-light 0:400 \
   --chromaticity-coordinates 0:0.68,0.32,0.265,0.69,0.15,0.06 --white-colour-coordinates 0:0.3127,0.329 \
   --max-luminance 0:1000 --min-luminance 0:0.005 --default-duration 0:25fps "$tmp/hdr10.hevc"
# HDR10 and HLG HEVC from GStreamer's x265, in its MP4, Matroska and TS muxers.
local src="videotestsrc num-buffers=10 ! video/x-raw,width=176,height=144,framerate=25/1,format=I420_10LE"
gst-launch-1.0 -q $src,colorimetry=bt2100-pq ! x265enc option-string="master-display=$md:max-cll=1000,400:hdr10=1" \
   ! h265parse ! mp4mux ! filesink location="$out/mp4_gst_hevc_hdr10.mp4"
gst-launch-1.0 -q $src,colorimetry=bt2100-pq ! x265enc option-string="master-display=$md:max-cll=1000,400:hdr10=1" \
   ! h265parse ! matroskamux ! filesink location="$out/mkv_gst_hevc_hdr10.mkv"
gst-launch-1.0 -q $src,colorimetry=bt2100-pq ! x265enc option-string="master-display=$md:max-cll=1000,400:hdr10=1" \
   ! h265parse ! mpegtsmux ! filesink location="$out/ts_gst_hevc_hdr10.ts"
gst-launch-1.0 -q $src,colorimetry=bt2100-hlg ! x265enc ! h265parse ! mp4mux ! filesink location="$out/mp4_gst_hevc_hlg.mp4"
ff -f lavfi -i "$V" -t 0.4 -pix_fmt yuv420p10le -c:v libx265 \
   -x265-params "colorprim=bt2020:transfer=arib-std-b67:colormatrix=bt2020nc:log-level=error" \
   -color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc "$out/mkv_hevc_hlg.mkv"
# AV1 with HDR metadata (SVT-AV1's mastering display and content light OBUs).
ff -f lavfi -i "$V" -t 0.4 -pix_fmt yuv420p10le -c:v libsvtav1 -preset 12 \
   -svtav1-params "mastering-display=G(0.265,0.69)B(0.15,0.06)R(0.68,0.32)WP(0.3127,0.329)L(1000,0.005):content-light=1000,400:color-primaries=9:transfer-characteristics=16:matrix-coefficients=9" \
   -color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc "$out/mkv_av1_hdr10.mkv"
ff -i "$out/mkv_av1_hdr10.mkv" -c copy "$out/mp4_av1_hdr10.mp4"
# MP4 with two languages, timed text and chapters.
printf '1\n00:00:00,500 --> 00:00:01,500\nhello\n' > "$tmp/fields.srt"
printf ';FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Opening\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Middle\n' > "$tmp/chapters.txt"
ff -f lavfi -i "$V" -f lavfi -i "$A" -f lavfi -i "$A48" -i "$tmp/fields.srt" -i "$tmp/chapters.txt" -map 0:v -map 1:a -map 2:a \
   -map 3:s -map_chapters 4 -t 2 -c:v libx264 -c:a aac -c:s mov_text -metadata:s:a:0 language=jpn -metadata:s:a:1 language=eng \
   -metadata:s:s:0 language=eng "$out/mp4_h264_aac2_movtext_chapters.mp4"
}
