# SPDX-License-Identifier: MIT
# Shared by the sample families: output folder, sources and the ffmpeg call.
# Sourced by tools/make-samples.sh, which sets $out and $tmp.
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
D=3                                  # seconds of every sample
V="testsrc2=size=176x144:rate=25"    # small, moving picture
A="sine=frequency=440:sample_rate=44100"
A48="sine=frequency=440:sample_rate=48000"

# Sources, made once per run.
make_sources() {
  [ -f "$tmp/stereo44.wav" ] && return 0
  ff -f lavfi -i "$A" -f lavfi -i "sine=frequency=660:sample_rate=44100" -filter_complex amerge=inputs=2 -t $D -c:a pcm_s16le "$tmp/stereo44.wav"
  ff -f lavfi -i "$A48" -af "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" -t $D -c:a pcm_s16le "$tmp/surround48.wav"
  ff -f lavfi -i "$A" -t $D -ac 1 -c:a pcm_s16le "$tmp/mono44.wav"
}
