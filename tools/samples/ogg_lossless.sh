# Ogg, FLAC and the other lossless audio files.
make_ogg_lossless() {
oggenc -Q -q 2 -o "$out/ogg_vorbis.ogg" "$tmp/stereo44.wav"
opusenc --quiet --bitrate 64 "$tmp/stereo44.wav" "$out/ogg_opus.opus"
speexenc "$tmp/mono44.wav" "$out/ogg_speex.spx" 2>/dev/null
flac -s -f --ogg -o "$out/ogg_flac.oga" "$tmp/stereo44.wav"
flac -s -f -o "$out/flac_stereo.flac" "$tmp/stereo44.wav"
wavpack -q -b256 -c -o "$out/wavpack_hybrid.wv" "$tmp/stereo44.wav"
ff -i "$tmp/stereo44.wav" -c:a tta "$out/tta_stereo.tta"
mpcenc --silent --quality 3 "$tmp/stereo44.wav" "$out/musepack.mpc"
}
