# SPDX-License-Identifier: MIT
# HEVC, AV1 and VP9 in ISO files and Matroska beyond 8-bit 4:2:0, and TrueHD
# 5.0 in an ISO file: HEVC Main 10 under ffmpeg's default hev1 code, HEVC
# 4:2:2 10-bit in a QuickTime movie and through mkvmerge, HEVC coded as
# fields, SVT-AV1 10-bit, GStreamer's AV1 (its av1C holds no fields), VP9
# 4:4:4 10-bit (profile 3).
SAMPLE_PACKAGES+=(gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad mkvtoolnix)
make_modern_c() {
local x265="log-level=error"
ff -f lavfi -i "$V" -t 0.4 -c:v libx265 -preset ultrafast -crf 36 -pix_fmt yuv420p10le -x265-params $x265 \
   "$out/mp4_hevc10.mp4"
ff -f lavfi -i "$V" -t 0.4 -c:v libx265 -preset ultrafast -crf 36 -pix_fmt yuv422p10le -tag:v hvc1 -x265-params $x265 \
   "$out/mov_hevc_422_10bit.mov"
ff -f lavfi -i "$V" -t 0.4 -c:v libx265 -preset ultrafast -crf 36 -pix_fmt yuv422p10le -x265-params $x265 "$tmp/hevc422.hevc"
mkvmerge -q -o "$out/mkv_mkvmerge_hevc_422_10bit.mkv" --default-duration 0:25fps "$tmp/hevc422.hevc"
# Each field coded as a picture of its own (176x72 at 50 per second).
ff -f lavfi -i "$V" -t 0.4 -vf separatefields -c:v libx265 -preset ultrafast -crf 36 -tag:v hvc1 \
   -x265-params $x265:interlace=tff "$out/mp4_hevc_fields.mp4"

ff -f lavfi -i "$V" -t 0.4 -c:v libsvtav1 -preset 12 -pix_fmt yuv420p10le -b:v 100k "$out/mp4_av1_svt_10bit.mp4" 2>/dev/null
gst-launch-1.0 -q videotestsrc num-buffers=10 ! video/x-raw,format=I420,width=176,height=144,framerate=25/1 \
   ! av1enc cpu-used=8 target-bitrate=80 ! av1parse ! mp4mux ! filesink location="$out/mp4_gst_av1.mp4"
ff -f lavfi -i "$V" -t 0.4 -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -crf 50 -b:v 0 -pix_fmt yuv444p10le \
   "$out/mp4_vp9_444_10bit.mp4"

ff -f lavfi -i "$A48" -af "pan=5.0|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0" -t 0.25 -c:a truehd -strict -2 "$out/mp4_truehd_50.mp4"
}
