# Matroska and WebM files.
make_mkv() {
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v libx264 -preset veryfast -crf 30 -c:a ac3 -b:a 192k "$tmp/mkv_src.mkv"
mkvmerge -q -o "$out/mkv_h264_ac3_mkvmerge.mkv" "$tmp/mkv_src.mkv"
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v libvpx -b:v 200k -c:a libvorbis -q:a 2 "$out/webm_vp8_vorbis.webm"
}
