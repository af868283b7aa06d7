// SPDX-License-Identifier: MIT
// Reports of real AVI files made by ffmpeg, mencoder and GStreamer's avimux,
// pinned line by line, and their numbers checked against ffprobe.
#include <gtest/gtest.h>

#include <cstring>

#include <regex>

#include "test_support.h"

namespace {

// Pairs a sample's file name with its whole expected report, each line ending in CR LF; the same
// name is the key into the ffprobe table.
struct Pinned {
    const char* sample;
    const char* report;
};

// Both tests walk this table in order, so every sample listed here needs an ffprobe row under the
// same name. The reports differ in shape: the two-audio sample adds a "[2 audios]" line, and each
// VBR entry shows its measured rate beside the one its frames give, e.g. 40.80kbps against
// 224.000.
const Pinned kReports[] = {
    {"avi_gst_h264_pcm.avi",
     "176x144 24Bit 25.000fps 50f 169.700kbps [H.264/AVC] [H264/H264]\r\n"
     "PCM 22050Hz 1Ch 352.800kbps 16Bit [wb:0x5c0]\r\n"
     "x264\r\n"
     "[2 extras]\r\n"
     "40000μs/f (25/1) INFOTAG\r\n"
     "(Flag) [I/L(4)] \r\n"
     "[RIFF(AVI2.0)] 133,294Byte 0:00:02.000(2.0000sec)\r\n"},
    {"avi_gst_mpeg4_mp3.avi",
     "176x144 24Bit 25.000fps 75f 122.333kbps [DivX 4/5/6 1:1] [DIVX/DIVX]\r\n"
     "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf]  [音声位置:(0x1a1 0)]\r\n"
     "[2 extras]\r\n"
     "40000μs/f (25/1)\r\n"
     "(Flag) [非I/L] \r\n"
     "[RIFF(AVI2.0)] 98,508Byte 0:00:03.000(3.0000sec)\r\n"},
    {"avi_h264_mp3vbr.avi",
     "176x144 24Bit 25.000fps 75f 90.437kbps [H.264/AVC] [H264/H264]\r\n"
     "MPEG1-LayerIII 44100Hz [VBR Single Channel(mono)] 33.56kbps [626bpf]  [VBR判定:192.000kbps]\r\n"
     "Lavf59.27.100\r\n"
     "[2 extras]\r\n"
     "40000μs/f (25/1) INFOTAG\r\n"
     "(Flag) [I/L(2)] \r\n"
     "[RIFF(AVI1.0)] 59,604Byte 0:00:03.000(3.0000sec)\r\n"},
    // VBR MP3 as ffmpeg writes it (no average rate in the stream header):
    // measured from the audio chunks, and taken off the video rate.
    {"avi_mpeg4_500k_mp3vbr.avi",
     "176x144 24Bit 25.000fps 51f 769.004kbps [FFmpeg MPEG-4] [FMP4/FMP4]\r\n"
     "MPEG1-LayerIII 44100Hz [VBR Single Channel(mono)] 40.80kbps [731bpf]  [VBR判定:224.000kbps]\r\n"
     "Lavf59.27.100\r\n"
     "[2 extras]\r\n"
     "40000μs/f (25/1) INFOTAG\r\n"
     "(Flag) [I/L(2)] \r\n"
     "[RIFF(AVI1.0)] 218,642Byte 0:00:02.040(2.0400sec)\r\n"},
    {"avi_libxvid_pcm.avi",
     "176x144 24Bit 25.000fps 75f 261.067kbps [XviD] [xvid/xvid]\r\n"
     "PCM 44100Hz 1Ch 705.600kbps 16Bit [wb:0x3c46]\r\n"
     "Lavf59.27.100\r\n"
     "[2 extras]\r\n"
     "40000μs/f (25/1) INFOTAG\r\n"
     "(Flag) [I/L(1)] \r\n"
     "[RIFF(AVI1.0)] 375,860Byte 0:00:03.000(3.0000sec)\r\n"},
    {"avi_mencoder_lavc_mp3vbr.avi",
     "176x144 24Bit 25.000fps 74f 320.743kbps [FFmpeg MPEG-4] [FMP4/FMP4]\r\n"
     "MPEG1-LayerIII 44100Hz [VBR Single Channel(mono)] 110.00kbps [626bpf]  [VBR判定:192.000kbps]\r\n"
     "MEncoder UNKNOWN-12 [= MPlayer junk data! =][= MPlayer junk data! =][= MPlayer junk data! =][= MPlayer junk data! =][= MPlayer junk data! =][= MPla\r\n"
     "[2 extras]\r\n"
     "40000μs/f (25/1) INFOTAG\r\n"
     "(Flag) [I/L(1)] \r\n"
     "[RIFF(AVI1.0)] 166,582Byte 0:00:02.960(2.9600sec)\r\n"},
    {"avi_mencoder_xvid_packed_mp3.avi",
     "176x144 12Bit 25.000fps 73f 199.890kbps [XviD 1.3.7 1:1] [XVID/XVID]\r\n"
     "MPEG1-LayerIII 44100Hz [CBR Single Channel(mono)] 96.00kbps [313bpf]  [音声位置:(0x139 0)]\r\n"
     "MEncoder UNKNOWN-12 [= MPlayer junk data! =][= MPlayer junk data! =][= MPlayer junk data! =][= MPlayer junk data! =][= MPlayer junk data! =][= MPla\r\n"
     "[2 extras]\r\n"
     "40000μs/f (25/1) INFOTAG\r\n"
     "(Flag) [I/L(1)] \r\n"
     "[RIFF(AVI1.0)] 115,230Byte 0:00:02.920(2.9200sec)\r\n"},
    {"avi_mjpeg_pcm.avi",
     "176x144 24Bit 25.000fps 50f 534.900kbps [Motion JPEG] [MJPG/MJPG]\r\n"
     "PCM 44100Hz 1Ch 705.600kbps 16Bit [wb:0x389a]\r\n"
     "Lavf59.27.100\r\n"
     "[2 extras]\r\n"
     "40000μs/f (25/1) INFOTAG\r\n"
     "(Flag) [I/L(1)] \r\n"
     "[RIFF(AVI1.0)] 322,400Byte 0:00:02.000(2.0000sec)\r\n"},
    {"avi_mpeg4_dx50_ac3.avi",
     "176x144 24Bit 25.000fps 75f 372.333kbps [DivX 5 1:1] [DX50/DX50]\r\n"
     "AC3 48000Hz [1Ch(1/0) C CM] 192kbps\r\n"
     "Lavf59.27.100\r\n"
     "[2 extras]\r\n"
     "40000μs/f (25/1) INFOTAG\r\n"
     "(Flag) [I/L(1)] \r\n"
     "[RIFF(AVI1.0)] 224,330Byte 0:00:03.000(3.0000sec)\r\n"},
    {"avi_mpeg4_mp3_ac3_two_audio.avi",
     "176x144 24Bit 25.000fps 76f 300.855kbps [FFmpeg MPEG-4] [FMP4/FMP4]\r\n"
     "[2 audios]\r\n"
     "MPEG1-LayerIII 44100Hz [CBR Single Channel(mono)] 64.00kbps [208bpf]  [音声位置:(0xd0 0)]\r\n"
     "AC3 48000Hz [1Ch(1/0) C CM] 96kbps\r\n"
     "Lavf59.27.100\r\n"
     "[2 extras]\r\n"
     "40000μs/f (25/1) INFOTAG\r\n"
     "(Flag) [I/L(2)] \r\n"
     "[RIFF(AVI1.0)] 194,048Byte 0:00:03.040(3.0400sec)\r\n"},
    {"avi_mpeg4_xvid_mp3.avi",
     "176x144 24Bit 25.000fps 76f 366.737kbps [XviD 1:1] [XVID/XVID]\r\n"
     "MPEG1-LayerIII 44100Hz [CBR Single Channel(mono)] 128.00kbps [417bpf]  [音声位置:(0x1a1 0)]\r\n"
     "Lavf59.27.100\r\n"
     "[2 extras]\r\n"
     "40000μs/f (25/1) INFOTAG\r\n"
     "(Flag) [I/L(2)] \r\n"
     "[RIFF(AVI1.0)] 201,190Byte 0:00:03.040(3.0400sec)\r\n"},
    {"avi_msmpeg4_mp3.avi",
     "176x144 24Bit 25.000fps 76f 369.789kbps [MS MPEG-4 V3] [MP43/MP43]\r\n"
     "MPEG1-LayerIII 44100Hz [CBR Single Channel(mono)] 96.00kbps [313bpf]  [音声位置:(0x139 0)]\r\n"
     "Lavf59.27.100\r\n"
     "[2 extras]\r\n"
     "40000μs/f (25/1) INFOTAG\r\n"
     "(Flag) [I/L(2)] \r\n"
     "[RIFF(AVI1.0)] 190,146Byte 0:00:03.040(3.0400sec)\r\n"},
};

}  // namespace

// The whole report is compared as one string, so any change to any line fails here, even to
// spacing or a thousands separator; the sample name in the message tells which file.
TEST(AviSamples, PinnedReports) {
    for (const Pinned& p : kReports) {
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        EXPECT_EQ(fi.filetype, FILETYPE_AVI) << p.sample;
        EXPECT_EQ(kvxtest::Report(fi), p.report) << p.sample;
    }
}

// Only the numbers ffprobe also gives are checked: width, height and frame rate from the first
// video line, sample rate and channels from the first audio line, and the play time.
TEST(AviSamples, AgreeWithFfprobe) {
    for (const Pinned& p : kReports) {
        const kvxtest::ProbeRow& probe = kvxtest::ProbeTable().at(p.sample);
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        std::smatch m;
        const std::string video = kvxtest::Utf8(fi.video_line[0]);
        // The line must start with WxH, a bit depth, one or more spaces and the rate, so the
        // padded " 0.000fps" form also matches; ASSERT ends the whole test at the first sample
        // whose line does not match, leaving later samples unchecked.
        ASSERT_TRUE(std::regex_search(video, m, std::regex(R"(^(\d+)x(\d+) \d+Bit +([0-9.]+)fps )"))) << video;
        EXPECT_EQ(std::stoi(m[1]), probe.width) << p.sample;
        EXPECT_EQ(std::stoi(m[2]), probe.height) << p.sample;
        // The report prints three decimals, so 0.0005 is half its last digit: "25.000" agrees with
        // a stream rate of exactly 25.
        EXPECT_NEAR(std::stod(m[3]), kvxtest::FrameRate(probe.frame_rate), 0.0005) << p.sample;
        // audio_line[0] is read next, so a sample without audio has to stop the test here.
        ASSERT_GE(fi.audio_count, 1) << p.sample;
        const std::string audio = kvxtest::Utf8(fi.audio_line[0]);
        // Takes the first number set between a space and "Hz ", e.g. 22050 from "PCM 22050Hz 1Ch".
        ASSERT_TRUE(std::regex_search(audio, m, std::regex(R"( (\d+)Hz )"))) << audio;
        EXPECT_EQ(std::stoi(m[1]), probe.sample_rate) << p.sample;
        // The lines give channels in several forms ("1Ch", "Single Channel(mono)", "1Ch(1/0)"),
        // and ChannelsOf has to read each of them for this table.
        EXPECT_EQ(kvxtest::ChannelsOf(audio), probe.channels) << p.sample;
        // The tolerance is the larger of 0.25 s and 5% of ffprobe's duration; for a 3.04 s sample
        // it is 0.25 s, since 3.04 × 0.05 = 0.152.
        EXPECT_NEAR(fi.playtime, probe.duration, std::max(0.25, probe.duration * 0.05)) << p.sample;
    }
}

// An audio stream header stating an average far above its codec's rates
// (mencoder writes 18,432,000 bytes/s for AC-3): the chunks the walk counts
// give the audio rate that the video's is told from.
TEST(AviSamples, AbsurdAudioAverage) {
    std::vector<uint8_t> file = kvxtest::ReadFile(kvxtest::SamplePath("avi_mpeg4_dx50_ac3.avi"));
    const std::string bytes(file.begin(), file.end());
    // Finds the first "strf" after the first "auds", the audio stream header's type, which in this
    // one-audio sample is the audio stream's format chunk.
    const size_t format = bytes.find("strf", bytes.find("auds"));
    ASSERT_NE(format, std::string::npos);
    const uint32_t absurd = 18432000;
    // Offset 16 steps past the chunk id and size (8 bytes), the format tag and channel count (2
    // each) and the sample rate (4), and lands on the average-rate field.
    std::memcpy(file.data() + format + 16, &absurd, 4);  // nAvgBytesPerSec, little-endian
    FileInfo fi = kvxtest::AnalyzeBytes(file, "f.avi");
    // The pinned report for the unpatched file has 372.333kbps. The lower 371.821 here comes from
    // taking off the rate of the counted audio chunks instead of the patched header's figure.
    EXPECT_EQ(kvxtest::Utf8(fi.video_line[0]), "176x144 24Bit 25.000fps 75f 371.821kbps [DivX 5 1:1] [DX50/DX50]");
    // The audio line keeps 192kbps, so the patched average does not reach it either.
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "AC3 48000Hz [1Ch(1/0) C CM] 192kbps");
}
