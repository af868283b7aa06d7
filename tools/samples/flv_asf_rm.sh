# Flash video, Windows Media and RealMedia files.
make_flv_asf_rm() {
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v flv1 -b:v 200k -c:a libmp3lame -b:a 64k "$out/flv_flv1_mp3.flv"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v wmv2 -b:v 200k -c:a wmav2 -b:a 64k "$out/wmv_wmv2_wmav2.wmv"
ff -i "$tmp/stereo44.wav" -c:a wmav2 -b:a 64k "$out/wma_wmav2.wma"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v rv10 -b:v 200k -c:a ac3 -b:a 96k "$out/rm_rv10_ac3.rm"
}
