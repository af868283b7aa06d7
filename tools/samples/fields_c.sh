# SPDX-License-Identifier: MIT
# Stream languages of ASF: ffmpeg's muxer writes a language list and points
# each stream's extended properties at its entry (GStreamer's asfmux writes
# none).
make_fields_c() {
ff -f lavfi -i "$V" -f lavfi -i "$A" -t 1 -c:v wmv2 -b:v 200k -c:a wmav2 -b:a 64k -metadata:s:v:0 language=eng \
   -metadata:s:a:0 language=jpn "$out/wmv_wmv2_wmav2_languages.wmv"
}
