# SPDX-License-Identifier: MIT
# MPEG program and elementary streams.  Ten seconds and more: the play-time
# estimates from the system clock and the GOP time codes settle within a few
# percent; the elementary stream's GOPs start on whole seconds of time code.
make_mpeg_ps() {
ff -f lavfi -i "$V" -f lavfi -i "$A" -t 10 -c:v mpeg1video -b:v 150k -c:a mp2 -b:a 64k -f mpeg "$out/mpeg1_system.mpg"
ff -f lavfi -i "testsrc2=size=352x288:rate=25" -f lavfi -i "$A48" -t 10 -c:v mpeg2video -b:v 250k -aspect 4:3 -c:a mp2 -b:a 128k -f vob "$out/mpeg2_ps_pal_mp2.mpg"
ff -f lavfi -i "testsrc2=size=720x480:rate=30000/1001" -f lavfi -i "$A48" -t 12 -target ntsc-dvd -aspect 16:9 -flags +ildct+ilme -top 1 -b:v 400k -maxrate 2000k -c:a ac3 -b:a 128k "$out/dvd_ntsc_169_ac3.vob"
ff -f lavfi -i "testsrc2=size=352x240:rate=30000/1001" -frames:v 91 -g 30 -c:v mpeg2video -b:v 500k "$out/mpeg2_video_es.m2v"
}
