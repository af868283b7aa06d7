// SPDX-License-Identifier: MIT
// Musepack stream version 7 files built byte by byte: sampling rates,
// stereo modes and the samples of the last frame.
#include <gtest/gtest.h>

#include "audio_builders.h"
#include "test_support.h"

TEST(Musepack, RatesAndStereoModes) {
    struct Case {
        uint32_t flags;
        const char* line;
        double playtime;
    } cases[] = {
        {0u << 16, "MusePack SV7.1 44100Hz Stereo 61.031kbps", 2.6253},
        {1u << 16, "MusePack SV7.1 48000Hz Stereo 66.428kbps", 2.4120},
        {2u << 16 | 1u << 31, "MusePack SV7.1 37800Hz Stereo/I 52.312kbps", 3.0629},
        {3u << 16 | 1u << 30, "MusePack SV7.1 32000Hz Stereo/MS 44.285kbps", 3.6180},
        {1u << 31 | 1u << 30, "MusePack SV7.1 44100Hz Stereo/MS 61.031kbps", 2.6253},  // mid/side wins
    };
    for (const Case& c : cases) {
        kvxtest::MusepackFields m;
        m.flags = c.flags;
        FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Musepack(m), "f.mpc");
        EXPECT_EQ(fi.filetype, FILETYPE_MUSEPACK);
        EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), c.line) << std::hex << c.flags;
        EXPECT_NEAR(fi.playtime, c.playtime, 0.0001) << std::hex << c.flags;
    }
}

TEST(Musepack, VersionDigitsAndTags) {
    kvxtest::MusepackFields m;
    m.version = 0x27;
    kvxtest::Bytes file;
    file.Append(kvxtest::Musepack(m)).Append(kvxtest::EmptyApeTag());
    EXPECT_EQ(kvxtest::ReportOf(file.data, "f.mpc"),
              "MusePack SV7.2 44100Hz Stereo 61.226kbps\r\nAPETAG\r\n 20,092Byte 0:00:02.625(2.6253sec)\r\n");
}

// Stream version 8: packets with variable-length sizes; the stream header
// gives samples less the silence at the start, the rate, channels and the
// mid/side flag.  A packet chain that breaks before the header gives no line.
TEST(Musepack, StreamVersion8Header) {
    auto sv8 = [](std::initializer_list<int> header_fields) {
        kvxtest::Bytes b;
        b.Text("MPCK").Text("EI").Raw({7, 0x81, 0x01, 0x1E, 0x01});  // another packet first
        kvxtest::Bytes sh;
        sh.Raw({0, 0, 0, 0, 8}).Raw(header_fields);
        b.Text("SH").Raw({static_cast<int>(sh.size() + 3)}).Append(sh.data);
        b.Text("AP").Raw({0x83, 0x00}).Zeros(384 - 5);  // an audio packet with a two-byte size
        return b.data;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        const char* line;
    } cases[] = {
        // 96,000 samples less 48,000 of silence at 48 kHz, mono: 1 s.
        {"mono", sv8({0x85, 0xEE, 0x00, 0x82, 0xF7, 0x00, 0x20, 0x00}), "MusePack SV8.0 48000Hz Mono 3.280kbps"},
        {"stereo", sv8({0x88, 0x89, 0x4C, 0x00, 0x00, 0x13}), "MusePack SV8.0 44100Hz Stereo 1.088kbps"},
        {"five channels", sv8({0x88, 0x89, 0x4C, 0x00, 0x00, 0x40}), "MusePack SV8.0 44100Hz 5ch 1.088kbps"},
        {"reserved rate", sv8({0x88, 0x89, 0x4C, 0x00, 0xE0, 0x1B}), "MusePack SV8.0 0Hz Stereo/MS 0.000kbps"},
    };
    for (const Case& c : cases) {
        FileInfo fi = kvxtest::AnalyzeBytes(c.data, "f.mpc");
        EXPECT_EQ(fi.filetype, FILETYPE_MUSEPACK) << c.what;
        ASSERT_EQ(fi.audio_count, 1) << c.what;
        EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), c.line) << c.what;
    }
    // A packet whose size is smaller than its own key and size field.
    std::vector<uint8_t> broken = kvxtest::Bytes().Text("MPCK").Text("EI").Raw({1}).Text("SH").Zeros(20).data;
    FileInfo fi = kvxtest::AnalyzeBytes(broken, "f.mpc");
    EXPECT_EQ(fi.audio_count, 0);
    EXPECT_EQ(fi.playtime, 0.0);
}
