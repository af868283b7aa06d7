// SPDX-License-Identifier: MIT
// Reports of real FLV files (ffmpeg, GStreamer's flvmux, onMetaData added by
// yamdi and flvmeta) and ASF files (ffmpeg, GStreamer's asfmux), pinned line
// by line, and their numbers checked against ffprobe.
#include <gtest/gtest.h>

#include <regex>

#include "test_support.h"

namespace {

struct Pinned {
    const char* sample;
    uint32_t options;
    const char* report;
};

const Pinned kReports[] = {
    {"flv_flv1_adpcm.flv", 0,
     "176x144 [Sorenson H.263] 146.484kbps 25.000fps\r\n"
     "ADPCM 22kHz 16bit Mono 125.000kbps\r\n"
     "Lavf59.27.100\r\n"
     "[FlashVideo] 152,623Byte 0:00:03.158(3.1580sec)\r\n"},
    {"flv_flv1_mp3.flv", 0,
     "176x144 [Sorenson H.263] 195.312kbps 25.000fps\r\n"
     "MPEG1-LayerIII 44100Hz [CBR Single Channel(mono)] 64.00kbps [208bpf] \r\n"
     "Lavf59.27.100\r\n"
     "[FlashVideo] 170,647Byte 0:00:03.025(3.0250sec)\r\n"},
    {"flv_flv1_nellymoser.flv", 0,
     "176x144 [Sorenson H.263] 146.484kbps 25.000fps\r\n"
     "Nellymoser 44kHz 16bit Mono 125.000kbps\r\n"
     "Lavf59.27.100\r\n"
     "[FlashVideo] 158,844Byte 0:00:03.003(3.0030sec)\r\n"},
    // flvmeta and yamdi work the frame rate out from the tags they count.
    {"flv_flvmeta_flv1_mp3.flv", 0,
     "176x144 [Sorenson H.263] 298.997kbps 24.752fps\r\n"
     "MPEG1-LayerIII 44100Hz [CBR Single Channel(mono)] 64.00kbps [208bpf] \r\n"
     "[FlashVideo] 144,064Byte 0:00:03.030(3.0300sec)\r\n"},
    {"flv_gst_h264_mp3.flv", 0,
     "176x144 [AVC/H.264 High@1.1] 150.000kbps 25.000fps\r\n"
     "MPEG1-LayerIII 44100Hz [CBR Single Channel(mono)] 112.00kbps [365bpf] \r\n"
     "GStreamer 1.22.0 FLV muxer\r\n"
     "[FlashVideo] 84,378Byte 0:00:03.030(3.0302sec)\r\n"},
    {"flv_h264_aac.flv", 0,
     "176x144 [AVC/H.264 High@1.1] 0.000kbps 25.000fps\r\n"
     "[AAC HE(LC)] 44100Hz mono(C) 16Bit 62.500kbps\r\n"
     "Lavf59.27.100\r\n"
     "[FlashVideo] 60,914Byte 0:00:03.080(3.0800sec)\r\n"},
    // Without onMetaData: size and frame rate from the SPS, play time from
    // the tags, the AAC rate from the frames' bytes over their span.
    {"flv_h264_aac_nometa.flv", OPT_FLV_FORCE_PLAYTIME,
     "176x144 [AVC/H.264 High@1.1] 0.000kbps 25.000fps\r\n"
     "[AAC HE(LC)] 44100Hz mono(C) 16Bit 64.872kbps\r\n"
     "再生時間算出オプションが有効です\r\n"
     "[FlashVideo] 60,606Byte 0:00:02.960(2.9600sec)\r\n"},
    // Without the option too: the same play time, no note.
    {"flv_h264_aac_nometa.flv", 0,
     "176x144 [AVC/H.264 High@1.1] 0.000kbps 25.000fps\r\n"
     "[AAC HE(LC)] 44100Hz mono(C) 16Bit 64.872kbps\r\n"
     "[FlashVideo] 60,606Byte 0:00:02.960(2.9600sec)\r\n"},
    {"flv_yamdi_h264_aac.flv", 0,
     "176x144 [AVC/H.264 High@1.1] 86.336kbps 26.014fps\r\n"
     "[AAC HE(LC)] 44100Hz mono(C) 16Bit 65.316kbps\r\n"
     "[FlashVideo] 61,245Byte 0:00:02.960(2.9600sec)\r\n"},
    // ffmpeg's codec list names the codecs; asfmux writes none.
    {"wma_gst_wmav2.wma", 0,
     "[Windows Media Audio Series] 44100Hz 2ch 64.000kbps 0bit\r\n"
     "[Windows Media] 29,224Byte 0:00:03.018(3.0186sec)\r\n"},
    {"wma_wmav2.wma", 0,
     "[Windows Media Audio V8] 44100Hz 2ch 64.000kbps 16bit\r\n"
     "[Windows Media] 29,344Byte 0:00:03.018(3.0180sec)\r\n"},
    // No extended stream properties: no frame rate, the video gets the
    // maximum bit rate less the audio.
    {"wmv_wmv1_wmav1.wmv", 0,
     "[wmv1] 176x144 24bit WMV1 25.000fps 150.000kbps\r\n"
     "[wmav1] 44100Hz 1ch 64.000kbps 16bit\r\n"
     "[Windows Media] 144,869Byte 0:00:03.046(3.0460sec)\r\n"},
    {"wmv_wmv2_wmav2.wmv", 0,
     "[wmv2] 176x144 24bit WMV2 25.000fps 200.000kbps\r\n"
     "[Windows Media Audio V8] 44100Hz 1ch 64.000kbps 16bit\r\n"
     "[Windows Media] 173,713Byte 0:00:03.046(3.0460sec)\r\n"},
    // A language list (its languages go to the fields only).
    {"wmv_wmv2_wmav2_languages.wmv", 0,
     "[wmv2] 176x144 24bit WMV2 25.000fps 200.000kbps\r\n"
     "[Windows Media Audio V8] 44100Hz 1ch 64.000kbps 16bit\r\n"
     "[Windows Media] 84,317Byte 0:00:01.046(1.0460sec)\r\n"},
};

// Rate and channels of an audio line: the decoders' "%dHz" and channel
// texts, or the FLV sound flags ("22kHz ... Mono").
void RateAndChannels(const std::string& line, int& rate, int& channels) {
    std::smatch m;
    rate = channels = -1;
    if (std::regex_search(line, m, std::regex(R"( (\d+)Hz )"))) rate = std::stoi(m[1]);
    else if (std::regex_search(line, m, std::regex(R"( (5\.5|11|22|44)kHz )")))
        rate = m[1] == "5.5" ? 5512 : m[1] == "11" ? 11025 : m[1] == "22" ? 22050 : 44100;
    if (std::regex_search(line, m, std::regex(R"( (\d+)ch )"))) channels = std::stoi(m[1]);
    else if (line.find("mono") != std::string::npos || line.find("Mono") != std::string::npos) channels = 1;
    else if (line.find("stereo") != std::string::npos || line.find("Stereo") != std::string::npos) channels = 2;
}

}  // namespace

TEST(FlvAsfSamples, PinnedReports) {
    for (const Pinned& p : kReports) {
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample), p.options);
        EXPECT_EQ(fi.filetype, p.sample[0] == 'f' ? FILETYPE_FLV : FILETYPE_WMV) << p.sample;
        EXPECT_EQ(kvxtest::Report(fi), p.report) << p.sample;
    }
}

// Frame rates: exact where an encoder or muxer wrote them, within 5 % where a
// metadata tool worked them out; ASF files without extended stream
// properties state none (0.000fps).
TEST(FlvAsfSamples, AgreeWithFfprobe) {
    for (const Pinned& p : kReports) {
        const kvxtest::ProbeRow& probe = kvxtest::ProbeTable().at(p.sample);
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample), p.options);
        if (probe.width != 0) {
            ASSERT_EQ(fi.video_count, 1) << p.sample;
            const std::string video = kvxtest::Utf8(fi.video_line[0]);
            std::smatch m;
            ASSERT_TRUE(std::regex_search(video, m, std::regex(R"((\d+)x(\d+) .* ([0-9.]+)fps)"))) << video;
            EXPECT_EQ(std::stoi(m[1]), probe.width) << p.sample;
            EXPECT_EQ(std::stoi(m[2]), probe.height) << p.sample;
            const double fps = std::stod(m[3]), expected = kvxtest::FrameRate(probe.frame_rate);
            const std::string name = p.sample;
            const bool tool = name.find("flvmeta") != std::string::npos || name.find("yamdi") != std::string::npos;
            if (fps != 0 || p.sample[0] == 'f') {
                EXPECT_NEAR(fps, expected, tool ? expected * 0.05 : 0.0005) << p.sample;
            }
        }
        ASSERT_EQ(fi.audio_count, 1) << p.sample;
        int rate = 0, channels = 0;
        RateAndChannels(kvxtest::Utf8(fi.audio_line[0]), rate, channels);
        EXPECT_EQ(rate, probe.sample_rate) << p.sample;
        EXPECT_EQ(channels, probe.channels) << p.sample;
        EXPECT_NEAR(fi.playtime, probe.duration, std::max(0.25, probe.duration * 0.05)) << p.sample;
    }
}
