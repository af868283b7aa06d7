// SPDX-License-Identifier: MIT
// Reports of real FLAC, TTA, Musepack and WavPack files made by flac,
// metaflac, ffmpeg, mpcenc and wavpack, pinned line by line, and their
// numbers checked against ffprobe.
#include <gtest/gtest.h>

#include <regex>

#include "test_support.h"

namespace {

struct Pinned {
    const char* sample;
    const char* report;
};

const Pinned kReports[] = {
    {"flac_stereo.flac", "FLAC 44100Hz 2ch 235.800kbps 16bit\r\nVORBISCOMMENT\r\n 88,425Byte 0:00:03.000(3.0000sec)\r\n"},
    {"flac_tags_cue_picture.flac",
     "FLAC 44100Hz 2ch 237.816kbps 16bit\r\n[3 extras]\r\nCUESHEET[3 track(s)]\r\nVORBISCOMMENT/cuesheet\r\nPICTURE\r\n"
     " 89,181Byte 0:00:03.000(3.0000sec)\r\n"},
    {"tta_stereo.tta", "The True Audio 3 44100Hz 2Ch 276.997kbps 16bit\r\n 103,892Byte 0:00:03.000(3.0000sec)\r\n"},
    {"wavpack_lossless.wv",
     "Wavpack4 Lossless PCM 44100Hz 2ch 357.152kbps 16bit\r\nAPETAG,META(MD5)\r\n 133,932Byte 0:00:03.000(3.0000sec)\r\n"},
    {"wavpack_hybrid.wv",
     "Wavpack4(Hybrid) Lossy PCM 44100Hz 2ch 260.107kbps 16bit\r\n 97,540Byte 0:00:03.000(3.0000sec)\r\n"},
    // ffmpeg writes 32-bit float as WAVE_FORMAT_EXTENSIBLE.
    {"wavpack_float.wv",
     "Wavpack4 Lossless WAVE_FORMAT_EXTENSIBLE 44100Hz 2ch 357.376kbps 32bit\r\n 134,016Byte 0:00:03.000(3.0000sec)\r\n"},
    // The stored DSF header gives the play time from its sample count.
    {"wavpack_dsd.wv",
     "Wavpack DSF[version 1] 2822400Hz stereo 5644.800kbps 1Bit\r\nID3V2\r\n 123,680Byte 0:00:00.500(0.5000sec)\r\n"},
    // ffmpeg stores no RIFF header: the first block's header and sub-blocks tell all.
    {"wavpack_ffmpeg.wv",
     "Wavpack4 Lossless PCM 44100Hz 2ch 339.780kbps 16bit\r\n"
     "APETAG\r\n"
     " 84,945Byte 0:00:02.000(2.0000sec)\r\n"},
    {"wavpack_ffmpeg_51.wv",
     "Wavpack4 Lossless PCM 48000Hz 6ch 784.616kbps 32bit\r\n"
     "APETAG\r\n"
     " 98,077Byte 0:00:01.000(1.0000sec)\r\n"},
    // The cover picture does not lengthen the play time (ffprobe counts it: 0.128 s).
    {"dsf_cover_art.dsf",
     "DSF[version 1] 2822400Hz stereo 5644.800kbps 1Bit\r\n"
     "ID3V2\r\n"
     " 90,222Byte 0:00:00.100(0.1000sec)\r\n"},
    // Stream version 8 ("MPCK"), as Debian's mpcenc writes it.
    {"musepack.mpc", "MusePack SV8.0 44100Hz Stereo/MS 63.176kbps\r\n 23,691Byte 0:00:03.000(3.0000sec)\r\n"},
};


}  // namespace

TEST(AudioFileSamples, PinnedReports) {
    for (const Pinned& p : kReports) {
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample), OPT_WAVPACK_METASEEK);
        EXPECT_EQ(kvxtest::Report(fi), p.report) << p.sample;
    }
    // A hybrid file's correction file alone holds no audio to report.
    FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath("wavpack_hybrid.wvc"));
    EXPECT_EQ(kvxtest::Report(fi),
              "*Wavpack補正ファイル(.wvc)です。音声は.wvファイルにあります\r\n 52,522Byte 0:00:00.000(0.0000sec)[125:0.0.0]\r\n");
}

TEST(AudioFileSamples, AgreeWithFfprobe) {
    for (const Pinned& p : kReports) {
        const kvxtest::ProbeRow& probe = kvxtest::ProbeTable().at(p.sample);
        FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        ASSERT_GE(fi.audio_count, 1) << p.sample;
        const std::string line = kvxtest::Utf8(fi.audio_line[0]);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(line, m, std::regex(R"( (\d+)Hz )"))) << line;
        // ffprobe states one-bit audio at the rate of its bytes.
        const int rate = std::stoi(m[1]) / (line.find(" 1Bit") != std::string::npos ? 8 : 1);
        EXPECT_EQ(rate, probe.sample_rate) << p.sample;
        EXPECT_EQ(kvxtest::ChannelsOf(line), probe.channels) << p.sample;
        // ffprobe estimates a Musepack SV8 file's duration from its bit rate
        // (1.67 s); its stream header holds 132,300 samples, the 3 s encoded.
        const double duration = std::string(p.sample) == "musepack.mpc" ? 3.0 : probe.duration;
        EXPECT_NEAR(fi.playtime, duration, std::max(0.25, duration * 0.05)) << p.sample;
    }
}
