# Transport streams.
make_ts() {
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v mpeg2video -b:v 400k -c:a mp2 -b:a 128k -f mpegts "$out/ts_mpeg2_mp2.ts"
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v libx264 -preset veryfast -crf 30 -c:a ac3 -b:a 192k -f mpegts -mpegts_m2ts_mode 1 "$out/m2ts_h264_ac3.m2ts"
}
