# ISO media and QuickTime files.
make_mp4() {
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v libx264 -preset veryfast -crf 30 -c:a aac -b:a 96k "$out/mp4_h264_aac.mp4"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v libx264 -preset veryfast -crf 30 -c:a aac -b:a 96k -movflags frag_keyframe+empty_moov "$out/mp4_fragmented.mp4"
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v mpeg4 -b:v 200k -c:a aac -b:a 96k "$out/mov_mpeg4_aac.mov"
ff -i "$tmp/stereo44.wav" -c:a aac -b:a 96k "$out/m4a_aac.m4a"
ff -f lavfi -i "testsrc2=size=176x144:rate=15" -f lavfi -i "sine=frequency=440:sample_rate=8000" -t $D -c:v h263 -b:v 100k -ac 1 -c:a aac -b:a 12k "$out/3gp_h263_aac.3gp"
}
