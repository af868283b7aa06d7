# SPDX-License-Identifier: MIT
# Ogg audio files (Vorbis, Opus, Speex and Ogg FLAC) and Ogg media files
# (OGM) muxed by ogmmerge from an AVI, an AC-3 file, a Vorbis file and an MP3.
SAMPLE_PACKAGES+=(ogmtools)
make_ogg_lossless() {
oggenc -Q -q 2 -o "$out/ogg_vorbis.ogg" "$tmp/stereo44.wav"
ff -i "$tmp/stereo44.wav" -c:a libvorbis -q:a 1 "$out/ogg_vorbis_ffmpeg.ogg"
opusenc --quiet --bitrate 64 "$tmp/stereo44.wav" "$out/ogg_opus.opus"
ff -f lavfi -i "$A48" -t $D -c:a pcm_s16le "$tmp/mono48.wav"
opusenc --quiet --bitrate 32 "$tmp/mono48.wav" "$out/ogg_opus_48k.opus"
ff -i "$tmp/stereo44.wav" -c:a libopus -b:a 48k "$out/ogg_opus_ffmpeg.opus"
speexenc "$tmp/mono44.wav" "$out/ogg_speex.spx" 2>/dev/null
# Narrowband and wideband: speexenc states no fixed bit rate, ffmpeg does.
ff -i "$tmp/mono44.wav" -ar 8000 -c:a pcm_s16le "$tmp/mono8.wav"
ff -i "$tmp/mono44.wav" -ar 16000 -c:a pcm_s16le "$tmp/mono16.wav"
speexenc -n --quality 4 "$tmp/mono8.wav" "$out/ogg_speex_nb.spx" 2>/dev/null
speexenc -w --vbr "$tmp/mono16.wav" "$out/ogg_speex_wb_vbr.spx" 2>/dev/null
ff -i "$tmp/mono16.wav" -c:a libspeex -b:a 27800 -f ogg "$out/ogg_speex_wb_ffmpeg.spx"
flac -s -f --ogg -o "$out/ogg_flac.oga" "$tmp/stereo44.wav"
# OGM: XviD video and MP3 audio from an AVI, AC-3 and Vorbis beside them;
# a subtitle stream between them; and an OGM holding only an MP3 stream.
ff -f lavfi -i "$V" -f lavfi -i "$A" -t $D -c:v libxvid -vtag XVID -b:v 100k -c:a libmp3lame -b:a 64k "$tmp/ogm_src.avi"
ff -f lavfi -i "$A48" -t $D -ac 2 -c:a ac3 -b:a 96k "$tmp/ogm_src.ac3"
oggenc -Q -q 0 -o "$tmp/ogm_src.ogg" "$tmp/stereo44.wav"
printf '1\n00:00:00,500 --> 00:00:01,500\nKelvara\n' > "$tmp/ogm_src.srt"
ogmmerge -q -o "$out/ogm_xvid_mp3_ac3_vorbis_srt.ogm" "$tmp/ogm_src.avi" "$tmp/ogm_src.srt" "$tmp/ogm_src.ac3" "$tmp/ogm_src.ogg"
ff -i "$tmp/stereo44.wav" -c:a libmp3lame -b:a 64k "$tmp/ogm_src.mp3"
ogmmerge -q -o "$out/ogm_mp3_only.ogm" "$tmp/ogm_src.mp3"
}
