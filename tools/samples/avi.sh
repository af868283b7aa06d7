# AVI files.
make_avi() {
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v mpeg4 -vtag XVID -b:v 200k -c:a libmp3lame -b:a 128k "$out/avi_mpeg4_xvid_mp3.avi"
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v mpeg4 -vtag DX50 -b:v 200k -c:a ac3 -b:a 192k "$out/avi_mpeg4_dx50_ac3.avi"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v libxvid -b:v 200k -c:a pcm_s16le "$out/avi_libxvid_pcm.avi"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t 2 -c:v mjpeg -q:v 20 -c:a pcm_s16le "$out/avi_mjpeg_pcm.avi"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v msmpeg4 -b:v 200k -c:a libmp3lame -b:a 96k "$out/avi_msmpeg4_mp3.avi"
}
