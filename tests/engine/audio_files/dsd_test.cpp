// SPDX-License-Identifier: MIT
// DSDIFF, DSF and WSD files built byte by byte, and their channel texts.
#include <gtest/gtest.h>

#include "audio_builders.h"
#include "audio_files/dsd.h"
#include "test_support.h"

TEST(Dsd, Dsdiff) {
    FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Dsdiff({}), "f.dff");
    EXPECT_EQ(fi.filetype, FILETYPE_DSDIFF);
    EXPECT_EQ(kvxtest::Report(fi),
              "DSDIFF[1.5.0.0] 2822400Hz 2ch(L+R) 5644.800kbps 1Bit\r\n 8,322Byte 0:00:00.011(0.0116sec)\r\n");
    EXPECT_DOUBLE_EQ(fi.playtime, 8192 * 8 / 2822400.0 / 2);
}

// The play time is that of the sound, not of the file: tags and pictures
// after the sound data, and the padding of DSF's last block, do not count.
TEST(Dsd, PlayTimeOfTheSoundAlone) {
    kvxtest::DsdiffFields tagged;
    tagged.trailing = 300000;  // an ID3 chunk with a cover picture
    EXPECT_DOUBLE_EQ(kvxtest::AnalyzeBytes(kvxtest::Dsdiff(tagged), "f.dff").playtime, 8192 * 8 / 2822400.0 / 2);

    kvxtest::DsdiffFields dst;  // DST-compressed: 150 frames at 75 a second
    dst.dst_frames = 150;
    dst.trailing = 1000;
    FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Dsdiff(dst), "f.dff");
    EXPECT_DOUBLE_EQ(fi.playtime, 2.0);
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "DSDIFF[1.5.0.0] 2822400Hz 2ch(L+R) 5644.800kbps 1Bit");

    kvxtest::DsfFields cover;
    cover.metadata = true;
    cover.tag_size = 300000;
    cover.samples = 60000;  // the last 4,096-byte block is padded
    fi = kvxtest::AnalyzeBytes(kvxtest::Dsf(cover), "f.dsf");
    EXPECT_DOUBLE_EQ(fi.playtime, 60000 / 2822400.0);
    EXPECT_EQ(kvxtest::Utf8(fi.extra_line[0]), "ID3V2");

    // Without a sample count, the data chunk's size.
    std::vector<uint8_t> no_count = kvxtest::Dsf(cover);
    std::fill(no_count.begin() + 64, no_count.begin() + 72, 0);
    EXPECT_DOUBLE_EQ(kvxtest::AnalyzeBytes(no_count, "f.dsf").playtime, 8192 * 2 * 8 / 2822400.0 / 2);
}

TEST(Dsd, DsdiffChannelTexts) {
    struct Case {
        std::vector<std::string> ids;
        const char* text;
    } cases[] = {
        {{"SLFT", "SRGT"}, "2ch(L+R)"},
        {{"MLFT", "MRGT", "C   ", "LFE ", "LS  ", "RS  "}, "5.1ch(L+R+C+LFE+SL+SR)"},
        {{"C   "}, "1ch(C)"},
        {{"MLFT", "MRGT", "C003"}, "3ch(L+R+C003)"},  // an identifier without a name shows itself
        {{}, "0ch()"},
    };
    for (const Case& c : cases) {
        std::string ids;
        for (const std::string& id : c.ids) ids += id;
        EXPECT_EQ(kvx::DsdiffChannelText(reinterpret_cast<const uint8_t*>(ids.data()), static_cast<int>(c.ids.size())),
                  c.text);
    }
    kvxtest::DsdiffFields surround;
    surround.ids = {"MLFT", "MRGT", "C   ", "LFE ", "LS  ", "RS  "};
    EXPECT_EQ(kvxtest::Utf8(kvxtest::AnalyzeBytes(kvxtest::Dsdiff(surround), "f.dff").audio_line[0]),
              "DSDIFF[1.5.0.0] 2822400Hz 5.1ch(L+R+C+LFE+SL+SR) 16934.400kbps 1Bit");
}

TEST(Dsd, Dsf) {
    kvxtest::DsfFields f;
    f.metadata = true;
    FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Dsf(f), "f.dsf");
    EXPECT_EQ(fi.filetype, FILETYPE_DSF);
    EXPECT_EQ(kvxtest::Report(fi),
              "DSF[version 1] 2822400Hz stereo 5644.800kbps 1Bit\r\nID3V2\r\n 16,540Byte 0:00:00.023(0.0232sec)\r\n");

    struct Case {
        uint32_t type;
        const char* text;
    } types[] = {{1, "mono"}, {4, "QUAD(L+R+BL+BR)"}, {7, "5.1 channel(L+R+C+LFE+BL+BR)"}, {0x107, "5.1 channel(L+R+C+LFE+BL+BR)"},
                 {8, ""}, {0, ""}};
    for (const Case& c : types) EXPECT_EQ(kvx::DsfChannelTypeText(c.type), c.text) << c.type;
    f.channel_type = 7;
    f.channels = 6;
    f.metadata = false;
    fi = kvxtest::AnalyzeBytes(kvxtest::Dsf(f), "f.dsf");
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "DSF[version 1] 2822400Hz 5.1 channel(L+R+C+LFE+BL+BR) 16934.400kbps 1Bit");
    EXPECT_EQ(fi.extra_count, 0);
}

TEST(Dsd, Wsd) {
    FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Wsd({}), "f.wsd");
    EXPECT_EQ(fi.filetype, FILETYPE_WSD);
    EXPECT_EQ(kvxtest::Report(fi), "WSD[1.1] 2822400Hz 2ch(Lf+Rf) 5644.800kbps 1Bit\r\n 10,240Byte 0:00:00.014(0.0145sec)\r\n");

    struct Case {
        uint32_t mask;
        const char* text;
    } masks[] = {
        {0x44000000, "2ch(Lf+Rf)"},
        {0x45000000, "2.1ch(Lf+Rf+LFE)"},
        {0xC0000000, "2ch(+Lf)"},  // a set bit without a name still takes its "+"
        {0x0000007C, "5ch(Lr+LrM+Cr+RrM+Rr)"},
        {0, "0ch()"},
    };
    for (const Case& c : masks) EXPECT_EQ(kvx::WsdChannelText(c.mask), c.text) << std::hex << c.mask;
}

TEST(Dsd, MissingFormTypeOrFormatChunk) {
    std::vector<uint8_t> dsdiff = kvxtest::Dsdiff({});
    dsdiff[12] = 'X';  // form type "XSD "
    EXPECT_EQ(kvxtest::Utf8(kvxtest::AnalyzeBytes(dsdiff, "f.dff").audio_line[0]), "DSDIFF[] 0Hz  0.000kbps 1Bit");
    std::vector<uint8_t> dsf = kvxtest::Dsf({});
    dsf[28] = 'X';  // "Xmt "
    FileInfo fi = kvxtest::AnalyzeBytes(dsf, "f.dsf");
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "DSF[] 0Hz  0.000kbps 0Bit");
    EXPECT_EQ(fi.audio_count, 1);
}
