# SPDX-License-Identifier: MIT
# WAV files.
make_wav() {
cp "$tmp/stereo44.wav" "$out/wav_pcm16_stereo.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=96000" -af "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" -t 0.25 -c:a pcm_s24le "$out/wav_pcm24_96k_51.wav"
# sox, not ffmpeg: ffmpeg's MS ADPCM header states 16000 bytes per second.
sox "$tmp/stereo44.wav" -e ms-adpcm "$out/wav_msadpcm.wav"
ff -i "$tmp/stereo44.wav" -c:a libmp3lame -b:a 128k -f wav "$out/wav_mp3.wav"
}
