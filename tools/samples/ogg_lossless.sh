# Ogg audio files: Vorbis, Opus, Speex and Ogg FLAC.
make_ogg_lossless() {
oggenc -Q -q 2 -o "$out/ogg_vorbis.ogg" "$tmp/stereo44.wav"
opusenc --quiet --bitrate 64 "$tmp/stereo44.wav" "$out/ogg_opus.opus"
speexenc "$tmp/mono44.wav" "$out/ogg_speex.spx" 2>/dev/null
flac -s -f --ogg -o "$out/ogg_flac.oga" "$tmp/stereo44.wav"
}
