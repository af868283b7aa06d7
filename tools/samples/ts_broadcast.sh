# SPDX-License-Identifier: MIT
# Transport streams as today's broadcasters and streaming services write
# them: DVB (System B) and ATSC (System A) tables from ffmpeg with service
# names, AC-3 and E-AC-3 in both forms, Opus, AAC in LATM, MPEG-4 Visual,
# HEVC of 8 and 10 bits, audio-only radio services; GStreamer's mpegtsmux for
# HEVC, Opus and an audio-only stream.
make_ts_broadcast() {
# DVB: AC-3 as stream type 6, its registration and language descriptors
# before the AC-3 descriptor; names in the default table.
ff -f lavfi -i "$V" -i "$tmp/surround48.wav" -t $D -c:v libx264 -preset veryfast -crf 32 -c:a ac3 -b:a 192k \
   -metadata:s:a:0 language=deu -metadata service_provider="Kelvara Test" -metadata service_name="Kanal Eins" \
   -mpegts_flags system_b -f mpegts "$out/tsb_dvb_h264_ac3.ts"
# E-AC-3: ATSC's stream type 0x87 (5.1), DVB's type 6 with its descriptor (stereo).
ff -f lavfi -i "$V" -i "$tmp/surround48.wav" -t $D -c:v libx264 -preset veryfast -crf 32 -c:a eac3 -b:a 256k \
   -f mpegts "$out/tsb_atsc_h264_eac3.ts"
ff -f lavfi -i "$V" -i "$tmp/stereo44.wav" -t $D -c:v libx264 -preset veryfast -crf 32 -ar 48000 -c:a eac3 \
   -b:a 96k -mpegts_flags system_b -f mpegts "$out/tsb_dvb_h264_eac3.ts"
# Opus, mono, stereo and 5.1 in one program.
ff -f lavfi -i "$V" -i "$tmp/mono44.wav" -i "$tmp/stereo44.wav" -i "$tmp/surround48.wav" -t $D \
   -map 0 -map 1 -map 2 -map 3 -c:v libx264 -preset veryfast -crf 32 -ar 48000 -c:a libopus -b:a 48k \
   -mpegts_flags system_b -f mpegts "$out/tsb_h264_opus3.ts"
# AAC in LATM with the LOAS sync layer, as DVB-T2 sends it.
ff -f lavfi -i "$V" -i "$tmp/stereo44.wav" -t $D -c:v libx264 -preset veryfast -crf 32 -ar 48000 -c:a aac \
   -b:a 96k -mpegts_flags system_b+latm -f mpegts "$out/tsb_h264_latm.ts"
# MPEG-4 Visual (Xvid, whose video object layer holds a fixed frame rate) with MPEG audio.
ff -f lavfi -i "$V" -f lavfi -i "$A48" -t $D -c:v libxvid -b:v 300k -c:a mp2 -b:a 96k -f mpegts "$out/tsb_mpeg4_mp2.ts"
# HEVC of 10 bits, 4:2:2, at a size its coding blocks do not divide (a
# conformance window), with AAC; the service name in UTF-8.
ff -f lavfi -i "testsrc2=size=180x100:rate=25" -f lavfi -i "$A48" -t $D -c:v libx265 -preset veryfast -crf 32 \
   -pix_fmt yuv422p10le -x265-params log-level=error -c:a aac -b:a 48k -metadata service_name="Канал 10" \
   -mpegts_service_type hevc_digital_hdtv -mpegts_flags system_b -f mpegts "$out/tsb_hevc10_422_aac.ts"
# A radio service: no video, MP2 audio, its name in UTF-8.
ff -f lavfi -i "$A48" -t $D -ac 2 -c:a mp2 -b:a 128k -metadata service_name="Радио 1" \
   -mpegts_service_type digital_radio -mpegts_flags system_b -f mpegts "$out/tsb_radio_mp2.ts"

# GStreamer's mpegtsmux: HEVC of 8 bits with AC-3, Opus with H.264, and an
# audio-only AAC stream.  (Its MPEG-4 Visual encoder stamps the video an hour
# and more after the audio, so no MPEG-4 sample is made with it.)
gst-launch-1.0 -q videotestsrc num-buffers=75 ! video/x-raw,format=I420,width=320,height=180,framerate=25/1 \
   ! x265enc bitrate=150 speed-preset=veryfast ! h265parse ! queue ! mux. \
   audiotestsrc num-buffers=94 samplesperbuffer=1536 ! audio/x-raw,rate=48000,channels=2 \
   ! avenc_ac3 bitrate=128000 ! ac3parse ! queue ! mux. \
   mpegtsmux name=mux ! filesink location="$out/tsb_gst_hevc_ac3.ts"
gst-launch-1.0 -q videotestsrc num-buffers=75 ! video/x-raw,format=I420,width=176,height=144,framerate=25/1 \
   ! x264enc bitrate=150 speed-preset=veryfast ! h264parse ! queue ! mux. \
   audiotestsrc num-buffers=150 samplesperbuffer=960 ! audio/x-raw,rate=48000,channels=2 \
   ! opusenc bitrate=48000 ! opusparse ! queue ! mux. \
   mpegtsmux name=mux ! filesink location="$out/tsb_gst_h264_opus.ts"
gst-launch-1.0 -q audiotestsrc num-buffers=130 samplesperbuffer=1024 ! audio/x-raw,rate=44100,channels=2 \
   ! avenc_aac bitrate=64000 ! aacparse ! mpegtsmux ! filesink location="$out/tsb_gst_radio_aac.ts"
}
