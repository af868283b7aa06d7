# SPDX-License-Identifier: MIT
# FLAC, TTA, Musepack and WavPack files (the lossless and one-bit audio
# parsers); the one-bit source of the WavPack DSD file is written by
# make_dsf.py, since no Debian tool writes DSF.
make_audio_files() {
flac -s -f -o "$out/flac_stereo.flac" "$tmp/stereo44.wav"
# Tags, a cue sheet block, the same cue sheet as a comment, and a picture.
ff -f lavfi -i "color=c=red:s=32x32" -frames:v 1 "$tmp/cover.png"
printf 'FILE "stereo44.wav" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n' > "$tmp/disc.cue"
flac -s -f -T "TITLE=Kelvara sample" -T "ARTIST=Kelvara" --cuesheet="$tmp/disc.cue" --picture="$tmp/cover.png" \
  -o "$out/flac_tags_cue_picture.flac" "$tmp/stereo44.wav"
metaflac --set-tag-from-file="CUESHEET=$tmp/disc.cue" "$out/flac_tags_cue_picture.flac"
ff -i "$tmp/stereo44.wav" -c:a tta "$out/tta_stereo.tta"
mpcenc --silent --overwrite --quality 3 "$tmp/stereo44.wav" "$out/musepack.mpc"
wavpack -q -y -b256 -c -o "$out/wavpack_hybrid.wv" "$tmp/stereo44.wav"
# Lossless with an MD5 checksum block and an APEv2 tag.
wavpack -q -y -m -w "Title=Kelvara sample" -o "$out/wavpack_lossless.wv" "$tmp/stereo44.wav"
ff -i "$tmp/stereo44.wav" -c:a pcm_f32le "$tmp/float44.wav"
wavpack -q -y -o "$out/wavpack_float.wv" "$tmp/float44.wav"
python3 tools/samples/make_dsf.py "$tmp/tone.dsf" 0.5
wavpack -q -y -o "$out/wavpack_dsd.wv" "$tmp/tone.dsf"
}
