// SPDX-License-Identifier: MIT
// Reports of real transport streams and M2TS files made by ffmpeg and by
// GStreamer's mpegtsmux, pinned line by line, and their numbers checked
// against ffprobe.
#include <gtest/gtest.h>

#include <regex>

#include "test_support.h"

namespace {

// One sample paired with the report the analyzer must produce for it; both tests walk every entry
// of kReports, so a sample added here is checked against its pinned text and against ffprobe.
struct Pinned {
    // The file name is passed to kvxtest::SamplePath and is also the key the second test looks up
    // in kvxtest::ProbeTable, so every name here needs an ffprobe row there.
    const char* sample;
    // The whole expected report, each line ended by "\r\n". It is compared byte for byte, so the
    // space after "[384bpf]" on MPEG1-LayerII lines, the comma grouping of byte counts and the
    // number of decimals all count.
    const char* report;
};

// ffmpeg names its service "Service01" in the SDT of a network that is not
// Japanese: DVB text.  ffmpeg writes MPEG-2 video with the variable rate mark.
const Pinned kReports[] = {
    {"ts_gst_h264_aac.ts",
     "0041 AVC_H.264 176x144 1:1 High@1.1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "0042 [MPEG4-AAC AAC_LC] 44100Hz stereo(L,R) 49.612kbps 144Byte\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 690\r\n"
     "PCRec/(1)/PMT 0x0020//EIT(-)\r\n"
     "先頭packet [0000/PAT] / PCR PID 0x0041\r\n"
     "総平均bitrate 355.397kbps\r\n"
     "[MPEG2-TS(188)] 129,720Byte 0:00:02.920(2.9200sec)\r\n"},
    {"ts_gst_mpeg2_mp2.ts",
     "0041 MPEG2 176x144 1:1 25fps 400.000kbps 229376Byte MP@ML Progressive\r\n"
     "0042 MPEG1-LayerII 48000Hz [CBR Stereo] 128.00kbps [384bpf] \r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 1214\r\n"
     "PCRec/(1)/PMT 0x0020//EIT(-)\r\n"
     "先頭packet [0000/PAT] / PCR PID 0x0041\r\n"
     "総平均bitrate 616.843kbps\r\n"
     "[MPEG2-TS(188)] 228,232Byte 0:00:02.960(2.9600sec)\r\n"},
    {"ts_h264_aac.ts",
     "0100 AVC_H.264 176x144 1:1 High@1.1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "0101 [MPEG4-AAC AAC_LC] 44100Hz stereo(L,R) 63.049kbps 183Byte\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 422\r\n"
     "PCRec/Service01(1)/PMT 0x1000//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x0100\r\n"
     "総平均bitrate 214.422kbps\r\n"
     "[MPEG2-TS(188)] 79,336Byte 0:00:02.960(2.9600sec)\r\n"},
    {"ts_h264_ac3_mp2.ts",
     "0100 AVC_H.264 176x144 1:1 High@1.1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "[2 audios]\r\n"
     "0101 AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 192kbps\r\n"
     "0102 MPEG1-LayerII 44100Hz [CBR Stereo] 96.00kbps [313bpf] \r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 898\r\n"
     "PCRec/Service01(1)/PMT 0x1000//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x0100\r\n"
     "総平均bitrate 456.281kbps\r\n"
     "[MPEG2-TS(188)] 168,824Byte 0:00:02.960(2.9600sec)\r\n"},
    {"ts_hevc_aac.ts",
     "0100 HEVC_H.265 176x144 1:1 Main@2 25.000fps 0.000kbps 8Bit 4:2:0 Progressive\r\n"
     "0101 [MPEG4-AAC AAC_LC] 48000Hz mono(C) 60.375kbps 161Byte\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 352\r\n"
     "PCRec/Service01(1)/PMT 0x1000//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x0100\r\n"
     "総平均bitrate 181.304kbps\r\n"
     "[MPEG2-TS(188)] 66,176Byte 0:00:02.920(2.9200sec)\r\n"},
    {"ts_mpeg2_mp2.ts",
     "0100 MPEG2 176x144 1:1 25fps VBR 14336Byte MP@ML Progressive\r\n"
     "0101 MPEG1-LayerII 48000Hz [CBR Single Channel(mono)] 128.00kbps [384bpf] \r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 1622\r\n"
     "PCRec/Service01(1)/PMT 0x1000//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x0100\r\n"
     "総平均bitrate 824.151kbps\r\n"
     "[MPEG2-TS(188)] 304,936Byte 0:00:02.960(2.9600sec)\r\n"},
    {"m2ts_gst_h264_ac3.m2ts",
     "0041 AVC_H.264 176x144 1:1 High@1.1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "0042 AC3 48000Hz [2Ch(2/0) L+R CM] 128kbps\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 736\r\n"
     "PCRec/(1)/PMT 0x0020//EIT(-)\r\n"
     "先頭packet [0000/PAT] / PCR PID 0x0041\r\n"
     "総平均bitrate 387.156kbps\r\n"
     "[MPEG2-TS(192)] 141,312Byte 0:00:02.920(2.9200sec)\r\n"},
    {"m2ts_h264_ac3.m2ts",
     "1011 AVC_H.264 176x144 1:1 High@1.1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "1100 AC3 48000Hz [1Ch(1/0) C CM] 192kbps\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 736\r\n"
     "PCRec/Service01(1)/PMT 0x0100//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x1011\r\n"
     "総平均bitrate 381.924kbps\r\n"
     "[MPEG2-TS(192)] 141,312Byte 0:00:02.960(2.9600sec)\r\n"},
    {"m2ts_h264_dts.m2ts",
     "1011 AVC_H.264 176x144 1:1 High@1.1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "1100 DTS(16BitBE) 48000Hz 2Ch L+R(stereo) 384.000kbps 16Bit\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 736\r\n"
     "PCRec/Service01(1)/PMT 0x0100//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x1011\r\n"
     "総平均bitrate 588.800kbps\r\n"
     "[MPEG2-TS(192)] 141,312Byte 0:00:01.920(1.9200sec)\r\n"},
    {"m2ts_h264_lpcm.m2ts",
     "1011 AVC_H.264 176x144 1:1 High@1.1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "1100 LPCM 48000Hz C 16Bit 768.000kbps\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 2624\r\n"
     "PCRec/Service01(1)/PMT 0x0100//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x1011\r\n"
     "総平均bitrate 2099.200kbps\r\n"
     "[MPEG2-TS(192)] 503,808Byte 0:00:01.920(1.9200sec)\r\n"},
    // Rates measured from time stamps (HLS segments whose SPS states a tick,
    // HEVC and MPEG-4 Visual without timing) and AAC as a private stream
    // without descriptors (tools/samples/ts_streaming.sh).
    {"ts_hls_h264_tick.ts",
     "0100 AVC_H.264 176x144 1:1 High@1.1 30.000fps 0.000kbps 8Bit Progressive\r\n"
     "0101 [MPEG4-AAC AAC_LC] 48000Hz mono(C) 74.625kbps 199Byte\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 405\r\n"
     "PCRec/Service01(1)/PMT 0x1000//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x0100\r\n"
     "総平均bitrate 207.655kbps\r\n"
     "[MPEG2-TS(188)] 76,140Byte 0:00:02.933(2.9333sec)\r\n"},
    {"ts_gst_h264_tick.ts",
     "0041 AVC_H.264 176x144 1:1 High@1.1 30.000fps 0.000kbps 8Bit Progressive\r\n"
     "0042 [MPEG4-AAC AAC_LC] 48000Hz mono(C) 90.750kbps 242Byte\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 542\r\n"
     "PCRec/(1)/PMT 0x0020//EIT(-)\r\n"
     "先頭packet [0000/PAT] / PCR PID 0x0041\r\n"
     "総平均bitrate 277.898kbps\r\n"
     "[MPEG2-TS(188)] 101,896Byte 0:00:02.933(2.9333sec)\r\n"},
    {"ts_hls_hevc10_notiming.ts",
     "0100 HEVC_H.265 176x144 1:1 Main 10@2 30.000fps 0.000kbps 10Bit 4:2:0 Progressive\r\n"
     "0101 [MPEG4-AAC AAC_LC] 48000Hz mono(C) 60.375kbps 161Byte\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 325\r\n"
     "PCRec/Service01(1)/PMT 0x1000//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x0100\r\n"
     "総平均bitrate 166.636kbps\r\n"
     "[MPEG2-TS(188)] 61,100Byte 0:00:02.933(2.9333sec)\r\n"},
    {"ts_gst_hevc_notiming.ts",
     "0041 HEVC_H.265 176x144 1:1 Main@2 30.000fps 0.000kbps 8Bit 4:2:0 Progressive\r\n"
     "0042 [MPEG4-AAC AAC_LC] 44100Hz stereo(L,R) 49.612kbps 144Byte\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 695\r\n"
     "PCRec/(1)/PMT 0x0020//EIT(-)\r\n"
     "先頭packet [0000/PAT] / PCR PID 0x0041\r\n"
     "総平均bitrate 356.347kbps\r\n"
     "[MPEG2-TS(188)] 130,660Byte 0:00:02.933(2.9333sec)\r\n"},
    {"ts_mpeg4_mp2.ts",
     "0100 MPEG4 176x144 1:1 Simple@L1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "0101 MPEG1-LayerII 48000Hz [CBR Single Channel(mono)] 64.00kbps [192bpf] \r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 844\r\n"
     "PCRec/Service01(1)/PMT 0x1000//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x0100\r\n"
     "総平均bitrate 428.843kbps\r\n"
     "[MPEG2-TS(188)] 158,672Byte 0:00:02.960(2.9600sec)\r\n"},
    {"ts_gst_mpeg4.ts",
     "0041 MPEG4 176x144 1:1 Simple@L1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 355\r\n"
     "PCRec/(1)/PMT 0x0020//EIT(-)\r\n"
     "先頭packet [0000/PAT] / PCR PID 0x0041\r\n"
     "総平均bitrate 180.378kbps\r\n"
     "[MPEG2-TS(188)] 66,740Byte 0:00:02.960(2.9600sec)\r\n"},
    {"m2ts_h264_aac.m2ts",
     "1011 AVC_H.264 176x144 1:1 High@1.1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "1100 [MPEG4-AAC AAC_LC] 48000Hz mono(C) 74.625kbps 199Byte\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 448\r\n"
     "PCRec/Service01(1)/PMT 0x0100//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x1011\r\n"
     "総平均bitrate 232.476kbps\r\n"
     "[MPEG2-TS(192)] 86,016Byte 0:00:02.960(2.9600sec)\r\n"},
    // Broadcast and streaming forms (tools/samples/ts_broadcast.sh).
    {"tsb_atsc_h264_eac3.ts",
     "0100 AVC_H.264 176x144 1:1 High@1.1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "0101 DD+ 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 256kbps\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 849\r\n"
     "PCRec/Service01(1)/PMT 0x1000//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x0100\r\n"
     "総平均bitrate 431.384kbps\r\n"
     "[MPEG2-TS(188)] 159,612Byte 0:00:02.960(2.9600sec)\r\n"},
    {"tsb_dvb_h264_ac3.ts",
     "0100 AVC_H.264 176x144 1:1 High@1.1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "0101 AC3 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 192kbps\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 693\r\n"
     "PCRec/Kanal Eins(1)/PMT 0x1000//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x0100\r\n"
     "総平均bitrate 352.119kbps\r\n"
     "[MPEG2-TS(188)] 130,284Byte 0:00:02.960(2.9600sec)\r\n"},
    {"tsb_dvb_h264_eac3.ts",
     "0100 AVC_H.264 176x144 1:1 High@1.1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "0101 DD+ 48000Hz [2Ch(2/0) L+R CM] 96kbps\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 487\r\n"
     "PCRec/Service01(1)/PMT 0x1000//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x0100\r\n"
     "総平均bitrate 247.449kbps\r\n"
     "[MPEG2-TS(188)] 91,556Byte 0:00:02.960(2.9600sec)\r\n"},
    {"tsb_gst_h264_opus.ts",
     "0041 AVC_H.264 176x144 1:1 High@1.1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "0042 Opus 48000Hz 2ch\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 579\r\n"
     "PCRec/(1)/PMT 0x0020//EIT(-)\r\n"
     "先頭packet [0000/PAT] / PCR PID 0x0041\r\n"
     "総平均bitrate 298.225kbps\r\n"
     "[MPEG2-TS(188)] 108,852Byte 0:00:02.920(2.9200sec)\r\n"},
    {"tsb_gst_hevc_ac3.ts",
     "0041 HEVC_H.265 320x180 1:1 Main@2 25.000fps 0.000kbps 8Bit 4:2:0 Progressive\r\n"
     "0042 AC3 48000Hz [2Ch(2/0) L+R CM] 128kbps\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 729\r\n"
     "PCRec/(1)/PMT 0x0020//EIT(-)\r\n"
     "先頭packet [0000/PAT] / PCR PID 0x0041\r\n"
     "総平均bitrate 375.485kbps\r\n"
     "[MPEG2-TS(188)] 137,052Byte 0:00:02.920(2.9200sec)\r\n"},
    {"tsb_gst_radio_aac.ts",
     "0041 [MPEG4-AAC AAC_LC] 44100Hz stereo(L,R) 49.612kbps 144Byte\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 316\r\n"
     "PCRec/(1)/PMT 0x0020//EIT(-)\r\n"
     "先頭packet [0000/PAT] / PCR PID 0x0041\r\n"
     "総平均bitrate 157.446kbps\r\n"
     "[MPEG2-TS(188)] 59,408Byte 0:00:03.018(3.0186sec)\r\n"},
    {"tsb_h264_latm.ts",
     "0100 AVC_H.264 176x144 1:1 High@1.1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "0101 [LATM AAC LC] 48000Hz stereo(L,R) 87.375kbps 233Byte\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 489\r\n"
     "PCRec/Service01(1)/PMT 0x1000//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x0100\r\n"
     "総平均bitrate 248.465kbps\r\n"
     "[MPEG2-TS(188)] 91,932Byte 0:00:02.960(2.9600sec)\r\n"},
    {"tsb_h264_opus3.ts",
     "0100 AVC_H.264 176x144 1:1 High@1.1 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "[3 audios]\r\n"
     "0101 Opus 48000Hz 1ch\r\n"
     "0102 Opus 48000Hz 2ch\r\n"
     "0103 Opus 48000Hz 6ch\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 695\r\n"
     "PCRec/Service01(1)/PMT 0x1000//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x0100\r\n"
     "総平均bitrate 353.135kbps\r\n"
     "[MPEG2-TS(188)] 130,660Byte 0:00:02.960(2.9600sec)\r\n"},
    {"tsb_hevc10_422_aac.ts",
     "0100 HEVC_H.265 180x100 1:1 Main 4:2:2 10@1 25.000fps 0.000kbps 10Bit 4:2:2 Progressive\r\n"
     "0101 [MPEG4-AAC AAC_LC] 48000Hz mono(C) 60.375kbps 161Byte\r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 357\r\n"
     "PCRec/Канал 10(1)/PMT 0x1000//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x0100\r\n"
     "総平均bitrate 183.879kbps\r\n"
     "[MPEG2-TS(188)] 67,116Byte 0:00:02.920(2.9200sec)\r\n"},
    {"tsb_mpeg4_mp2.ts",
     "0100 MPEG4 176x144 custom 1:1 Simple@L3 25.000fps 0.000kbps 8Bit Progressive\r\n"
     "0101 MPEG1-LayerII 48000Hz [CBR Single Channel(mono)] 96.00kbps [288bpf] \r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 1009\r\n"
     "PCRec/Service01(1)/PMT 0x1000//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x0100\r\n"
     "総平均bitrate 512.681kbps\r\n"
     "[MPEG2-TS(188)] 189,692Byte 0:00:02.960(2.9600sec)\r\n"},
    {"tsb_radio_mp2.ts",
     "0100 MPEG1-LayerII 48000Hz [CBR Stereo] 128.00kbps [384bpf] \r\n"
     "[4 extras]\r\n"
     "Header skip 0Byte/余剰size 0Byte/総パケット数 310\r\n"
     "PCRec/Радио 1(1)/PMT 0x1000//EIT(-)\r\n"
     "先頭packet [0011/] / PCR PID 0x0100\r\n"
     "総平均bitrate 163.249kbps\r\n"
     "[MPEG2-TS(188)] 58,280Byte 0:00:02.856(2.8560sec)\r\n"},
};

}  // namespace

// EXPECT_EQ rather than ASSERT_EQ lets the loop go on, so one run lists every sample whose report
// differs, each tagged with its file name.
TEST(TsSamples, PinnedReports) {
    for (const Pinned& p : kReports) {
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        // Each report is one string, so a change in how a field is printed shows up in every entry
        // that prints it. For instance, AVC lines print "25.000fps" while MPEG2 lines print
        // "25fps", and those texts have to change together.
        EXPECT_EQ(kvxtest::Report(fi), p.report) << p.sample;
    }
}

// Compares the analyzer's numbers with ffprobe's figures for the same files. It checks whether
// video and audio are present, the size and frame rate of the first video stream, the rate and
// channels of the first audio stream, and the play time. The extra audio streams of
// ts_h264_ac3_mp2 and tsb_h264_opus3 are checked only by the pinned reports.
TEST(TsSamples, AgreeWithFfprobe) {
    for (const Pinned& p : kReports) {
        const kvxtest::ProbeRow& probe = kvxtest::ProbeTable().at(p.sample);
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        // A probe width of 0 marks a file without video; otherwise exactly one video stream must
        // be found. ASSERT ends the test here because the block below reads video_line[0] on the
        // strength of this count.
        ASSERT_EQ(fi.video_count, probe.width != 0 ? 1 : 0) << p.sample;  // radio services have none
        // For audio only presence is compared, because the probe row has one sample rate while the
        // analyzer may count two or three audio streams. A rate of 0 means none, as for
        // ts_gst_mpeg4.
        ASSERT_EQ(fi.audio_count >= 1, probe.sample_rate != 0) << p.sample;
        // One match object serves both searches. Its submatches point into the video or audio
        // string, which stay alive until the last m[...] is read in the same block.
        std::smatch m;
        if (fi.video_count != 0) {
            const std::string video = kvxtest::Utf8(fi.video_line[0]);
            ASSERT_TRUE(std::regex_search(video, m, std::regex(R"( (\d+)x(\d+) .* (\d+)(\.000)?fps)"))) << video;
            EXPECT_EQ(std::stoi(m[1]), probe.width) << p.sample;
            EXPECT_EQ(std::stoi(m[2]), probe.height) << p.sample;
            // ffprobe's rate is held as a fraction string, so the whole number from the report is
            // compared as "25/1" or "30/1". A probe rate with a denominator other than 1 can never
            // be equal.
            EXPECT_EQ(m[3].str() + "/1", probe.frame_rate) << p.sample;
        }
        // Skipped only for ts_gst_mpeg4, the one sample with video and no audio.
        if (fi.audio_count != 0) {
            // For the two radio samples this first audio line is their only stream, e.g. "0100
            // MPEG1-LayerII 48000Hz [CBR Stereo] ...".
            const std::string audio = kvxtest::Utf8(fi.audio_line[0]);
            // The spaces on both sides tie the match to the rate field: "0101 AC3 48000Hz
            // [5.1Ch(3/2) ..." gives 48000.
            ASSERT_TRUE(std::regex_search(audio, m, std::regex(R"( (\d+)Hz )"))) << audio;
            EXPECT_EQ(std::stoi(m[1]), probe.sample_rate) << p.sample;
            // Lines name channels in forms that differ by codec, such as "stereo(L,R)",
            // "[5.1Ch(3/2) ...]", "2Ch L+R(stereo)", "Single Channel(mono)" and "6ch". The count
            // is therefore taken from kvxtest::ChannelsOf and not from a single pattern here.
            EXPECT_EQ(kvxtest::ChannelsOf(audio), probe.channels) << p.sample;
        }
        // The allowed gap is the larger of 0.25 s and 5% of ffprobe's duration. For these samples
        // near 3 s, 5% is about 0.15 s, so the 0.25 s floor applies; only durations above 5 s
        // would widen the band.
        EXPECT_NEAR(fi.playtime, probe.duration, std::max(0.25, probe.duration * 0.05)) << p.sample;
    }
}
