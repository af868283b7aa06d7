# SPDX-License-Identifier: MIT
# MPEG audio, AC-3 and DTS files.
make_mpeg_audio() {
lame --quiet -b 128 --tt "Kelvara sample" --ta "Kelvara" --add-id3v2 "$tmp/stereo44.wav" "$out/mp3_cbr128_id3v2_id3v1.mp3"
lame --quiet -V 2 --tt "Kelvara VBR" --id3v2-only "$tmp/stereo44.wav" "$out/mp3_vbr_id3v2.mp3"
lame --quiet -b 64 --id3v1-only --tt "v1 only" "$tmp/mono44.wav" "$out/mp3_cbr64_mono_id3v1.mp3"
# ID3v2 at the start, then an APEv2 tag and an ID3v1 tag at the end (mutagen).
lame --quiet -b 96 --resample 44.1 "$tmp/stereo44.wav" "$out/mp3_cbr96_id3v2_apev2_id3v1.mp3"
/usr/bin/python3 - "$out/mp3_cbr96_id3v2_apev2_id3v1.mp3" <<'PY'
import sys
from mutagen.apev2 import APEv2
from mutagen.id3 import ID3, TIT2
ape = APEv2()
ape["Title"] = "Kelvara APE"
ape.save(sys.argv[1])
id3 = ID3()
id3.add(TIT2(encoding=3, text="Kelvara"))
id3.save(sys.argv[1], v1=2, v2_version=3)
PY
ff -i "$tmp/stereo44.wav" -c:a mp2 -b:a 192k "$out/mp2_192k.mp2"
ff -i "$tmp/mono44.wav" -ar 22050 -c:a libmp3lame -b:a 32k "$out/mp3_mono_22050.mp3"

ff -i "$tmp/surround48.wav" -c:a ac3 -b:a 448k "$out/ac3_51_448k.ac3"
ff -i "$tmp/stereo44.wav" -c:a ac3 -b:a 192k "$out/ac3_stereo_44100.ac3"
ff -i "$tmp/surround48.wav" -strict -2 -c:a dca -b:a 1536k -t 1 "$out/dts_51.dts"
}
