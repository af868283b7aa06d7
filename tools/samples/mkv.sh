# SPDX-License-Identifier: MIT
# Matroska and WebM files: ffmpeg's muxer and mkvmerge (mkvtoolnix), with
# subtitles, languages, chapters, content encodings and an AVI-style track.
make_mkv() {
# Two subtitle sources.
printf '1\n00:00:00,500 --> 00:00:01,500\nhello\n\n2\n00:00:01,600 --> 00:00:02,500\nworld\n' > "$tmp/mkv_subs.srt"
cat > "$tmp/mkv_subs.ass" <<'EOF'
[Script Info]
ScriptType: v4.00+
PlayResX: 176
PlayResY: 144

[V4+ Styles]
Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding
Style: Default,Arial,12,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,1

[Events]
Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text
Dialogue: 0,0:00:00.50,0:00:02.00,Default,,0,0,0,,hello
EOF
# Chapters: three top-level atoms, the second hidden, the first with a sub-chapter.
cat > "$tmp/mkv_chapters.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Chapters>
  <EditionEntry>
    <ChapterAtom>
      <ChapterTimeStart>00:00:00.000</ChapterTimeStart>
      <ChapterDisplay><ChapterString>One</ChapterString><ChapterLanguage>eng</ChapterLanguage></ChapterDisplay>
      <ChapterAtom>
        <ChapterTimeStart>00:00:00.500</ChapterTimeStart>
        <ChapterDisplay><ChapterString>One.1</ChapterString><ChapterLanguage>eng</ChapterLanguage></ChapterDisplay>
      </ChapterAtom>
    </ChapterAtom>
    <ChapterAtom>
      <ChapterTimeStart>00:00:01.000</ChapterTimeStart>
      <ChapterFlagHidden>1</ChapterFlagHidden>
      <ChapterDisplay><ChapterString>Hidden</ChapterString><ChapterLanguage>eng</ChapterLanguage></ChapterDisplay>
    </ChapterAtom>
    <ChapterAtom>
      <ChapterTimeStart>00:00:02.000</ChapterTimeStart>
      <ChapterDisplay><ChapterString>Three</ChapterString><ChapterLanguage>eng</ChapterLanguage></ChapterDisplay>
    </ChapterAtom>
  </EditionEntry>
</Chapters>
EOF

# H.264, AC-3, two AAC tracks and SRT/ASS subtitles with languages: ffmpeg,
# then mkvmerge over the same streams with the chapters.
ff -f lavfi -i "$V" -f lavfi -i "$A48" -f lavfi -i "$A" -i "$tmp/mkv_subs.srt" -i "$tmp/mkv_subs.ass" -t $D \
   -map 0:v -map 1:a -map 2:a -map 1:a -map 3 -map 4 -c:v libx264 -preset veryfast -crf 32 \
   -c:a:0 ac3 -b:a:0 96k -c:a:1 aac -b:a:1 64k -c:a:2 aac -ac:a:2 1 -b:a:2 48k -c:s:0 srt -c:s:1 ass \
   -metadata:s:a:0 language=jpn -metadata:s:a:1 language=eng -metadata:s:a:2 language=fre \
   -metadata:s:s:0 language=jpn -metadata:s:s:1 language=eng "$out/mkv_h264_ac3_aac2_subs.mkv"
mkvmerge -q -o "$out/mkv_h264_ac3_mkvmerge.mkv" --chapters "$tmp/mkv_chapters.xml" "$out/mkv_h264_ac3_aac2_subs.mkv"
# MPEG-2 video with MPEG-1 Layer II audio.
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v mpeg2video -b:v 300k -c:a mp2 -b:a 128k "$out/mkv_mpeg2_mp2.mkv"
# WebM: VP8 + Vorbis and AV1 + Opus by ffmpeg, VP9 + Opus by mkvmerge.
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v libvpx -b:v 200k -c:a libvorbis -q:a 2 "$out/webm_vp8_vorbis.webm"
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v libaom-av1 -cpu-used 8 -b:v 100k -c:a libopus -b:a 48k "$out/webm_av1_opus.webm"
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v libvpx-vp9 -deadline realtime -b:v 150k -c:a libopus -b:a 48k "$tmp/mkv_vp9.webm"
mkvmerge -q --webm -o "$out/webm_vp9_opus_mkvmerge.webm" "$tmp/mkv_vp9.webm"
# Audio alone: FLAC, PCM, DTS, E-AC-3 and TrueHD.
ff -i "$tmp/stereo44.wav" -t 2 -c:a flac "$out/mkv_flac.mkv"
ff -f lavfi -i "sine=frequency=440:sample_rate=22050" -t 2 -c:a pcm_s16le "$out/mkv_pcm.mkv"
ff -f lavfi -i "$A48" -t 2 -ac 2 -c:a dca -strict -2 -b:a 384k "$out/mkv_dts.mkv"
ff -f lavfi -i "$A48" -t 2 -ac 2 -c:a eac3 -b:a 96k "$tmp/mkv_eac3.eac3"
mkvmerge -q -o "$out/mkv_eac3_mkvmerge.mkv" "$tmp/mkv_eac3.eac3"
ff -f lavfi -i "$A48" -t 2 -ac 2 -c:a truehd -strict -2 "$out/mkv_truehd.mkv"
# AVI-style tracks (V_MS/VFW/FOURCC) from two AVI samples: XviD with MP3 as
# it is, and DX50 with AC-3 whose frames are header-stripped (00 00 01) and
# zlib-compressed.
mkvmerge -q -o "$out/mkv_xvid_mp3_mkvmerge.mkv" "$out/avi_mencoder_xvid_packed_mp3.avi"
mkvmerge -q -o "$out/mkv_dx50_ac3_compressed_mkvmerge.mkv" --compression 0:mpeg4_p2 --compression 1:zlib \
   "$out/avi_mpeg4_dx50_ac3.avi"
# Tracks after the first Cluster: a track name too long for the room left
# before the clusters makes mkvpropedit move Tracks to the end of the file.
ff -f lavfi -i "$A48" -t 2 -c:a libopus -b:a 32k "$tmp/mkv_moved.opus"
mkvmerge -q -o "$out/mkv_tracks_after_cluster.mkv" "$tmp/mkv_moved.opus"
mkvpropedit -q "$out/mkv_tracks_after_cluster.mkv" --edit track:1 --set "name=$(printf 'moved%.0s' $(seq 1 1200))"
}
