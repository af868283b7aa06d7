// SPDX-License-Identifier: MIT
// MPEG video and system fields: sequence header, display size, GOP time
// codes, SCR and PTS.
#include <gtest/gtest.h>

#include "mpeg/mpeg_video.h"
#include "test_support.h"

using namespace kvx;
using kvxtest::BitWriter;

TEST(SequenceHeader, FieldsAndTexts) {
    // The fields are packed as 12-bit width and height, 4-bit aspect and frame-rate codes, an
    // 18-bit rate in units of 400 bit/s, a marker bit and a 10-bit buffer size, so 20000 × 400 /
    // 1000 gives 8000 kbit/s.
    std::vector<uint8_t> b = BitWriter().Put(720, 12).Put(480, 12).Put(3, 4).Put(4, 4).Put(20000, 18).Put(1, 1).Put(112, 10).Bytes(8);
    MpegSequenceHeader h;
    ASSERT_EQ(ParseSequenceHeader(b.data(), h), 0);
    EXPECT_EQ(h.width, 720u);
    EXPECT_EQ(h.height, 480u);
    // The same aspect code reads differently by version: 2 gives the MPEG-2 text, 1 the MPEG-1
    // one.
    EXPECT_STREQ(MpegAspectText(2, h.aspect_code), "16:9");
    EXPECT_STREQ(MpegAspectText(1, h.aspect_code), "16:9(PAL)");
    EXPECT_STREQ(MpegFrameRateText(h.frame_rate_code), "29.97");
    EXPECT_STREQ(MpegFrameRateNote(h.frame_rate_code), "(30000/1001)fps");
    EXPECT_EQ(h.bitrate_value * 400 / 1000, 8000u);
    EXPECT_EQ(h.vbv_bytes, 112u * 2048);
    b = BitWriter().Put(352, 12).Put(288, 12).Put(8, 4).Put(3, 4).Put(0x3FFFF, 18).Put(1, 1).Put(20, 10).Bytes(8);
    ASSERT_EQ(ParseSequenceHeader(b.data(), h), 0);
    // An all-ones 18-bit rate field becomes the VBR constant, not a number.
    EXPECT_EQ(h.bitrate_value, kMpegVbrBitrate);
    EXPECT_STREQ(MpegAspectText(1, 8), "4:3(PAL)");
    EXPECT_STREQ(MpegAspectText(2, 8), "0.9375");
    EXPECT_STREQ(MpegFrameRateText(9), "reserved(9)");
    EXPECT_STREQ(MpegFrameRateNote(8), "");
    EXPECT_STREQ(MpegFrameRateNote(3), "...fps");
}

TEST(SequenceHeader, DisplaySizeWithAndWithoutColour) {
    // The extension start code and id are followed by a 3-bit format and a colour bit; when it is
    // set, three colour bytes sit before the 14-bit sizes, so the flag passed matches that bit in
    // each stream.
    std::vector<uint8_t> with = BitWriter().Put(0x000001B5, 32).Put(2, 4).Put(5, 3).Put(1, 1).Put(1, 8).Put(1, 8).Put(1, 8)
                                     .Put(640, 14).Put(1, 1).Put(360, 14).Bytes(16);
    int w = 0, h = 0;
    SequenceDisplaySize(with.data(), true, w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    std::vector<uint8_t> without = BitWriter().Put(0x000001B5, 32).Put(2, 4).Put(5, 3).Put(0, 1).Put(704, 14).Put(1, 1)
                                        .Put(576, 14).Bytes(16);
    SequenceDisplaySize(without.data(), false, w, h);
    EXPECT_EQ(w, 704);
    EXPECT_EQ(h, 576);
}

TEST(GopTimeCode, SecondsAndThePictureCarry) {
    // A time code is a drop bit, 5-bit hours, 6-bit minutes, a marker, then 6-bit seconds and
    // pictures; 1:02:03 gives 3723.
    auto gop = [](int hours, int minutes, int seconds, int pictures, int rate_code, int marker = 1) {
        std::vector<uint8_t> b =
            BitWriter().Put(0, 1).Put(hours, 5).Put(minutes, 6).Put(marker, 1).Put(seconds, 6).Put(pictures, 6).Bytes(4);
        return GopTimeSeconds(b.data(), rate_code);
    };
    EXPECT_EQ(gop(1, 2, 3, 10, 3), 3723);
    EXPECT_EQ(gop(0, 0, 5, 25, 3), 5);
    // 26 pictures exceed the 25 of rate code 3 and carry a second, 25 does not; at 29.97 fps 30
    // carries and 29 does not.
    EXPECT_EQ(gop(0, 0, 5, 26, 3), 6);
    EXPECT_EQ(gop(0, 0, 5, 29, 4), 5);
    EXPECT_EQ(gop(0, 0, 5, 30, 4), 6);
    EXPECT_EQ(gop(0, 0, 5, 60, 7), 6);
    EXPECT_EQ(gop(0, 0, 5, 63, 9), 5);  // no threshold for reserved codes
    // A cleared marker bit gives -2.
    EXPECT_EQ(gop(0, 0, 5, 1, 3, 0), -2);
}

TEST(SystemClocks, ScrOfBothVersionsAndPtsWrap) {
    // Only the low 32 bits come back, so bit 32 is lost.
    const uint64_t clock = (1ull << 32) + 123456789;  // bit 32 set
    // MPEG-2 packs start with the bits 01, MPEG-1 packs with 0010; a leading 1111 matches neither,
    // so version stays 0.
    auto mpeg2 = BitWriter().Put(1, 2).Put(clock >> 30 & 7, 3).Put(1, 1).Put(clock >> 15 & 0x7FFF, 15).Put(1, 1)
                     .Put(clock & 0x7FFF, 15).Put(1, 1).Put(0, 2).Bytes(5);
    int version = 0;
    EXPECT_EQ(ParseScr(mpeg2.data(), version), static_cast<uint32_t>(clock));
    EXPECT_EQ(version, 2);
    auto mpeg1 = BitWriter().Put(2, 4).Put(clock >> 30 & 7, 3).Put(1, 1).Put(clock >> 15 & 0x7FFF, 15).Put(1, 1)
                     .Put(clock & 0x7FFF, 15).Put(1, 1).Bytes(5);
    version = 0;
    EXPECT_EQ(ParseScr(mpeg1.data(), version), static_cast<uint32_t>(clock));
    EXPECT_EQ(version, 1);
    const uint8_t neither[5] = {0xF0, 0, 0, 0, 0};
    version = 0;
    EXPECT_EQ(ParseScr(neither, version), 1u);  // undetermined version
    EXPECT_EQ(version, 0);

    auto pts = [](uint64_t value) {
        return BitWriter().Put(2, 4).Put(value >> 30 & 7, 3).Put(1, 1).Put(value >> 15 & 0x7FFF, 15).Put(1, 1)
            .Put(value & 0x7FFF, 15).Put(1, 1).Bytes(5);
    };
    // Timestamps just before and after 2^32 truncate to 0xFFFFFFFF − 89 and 90; their unsigned
    // difference read as int32 still gives 180.
    const uint32_t before = ParsePts(pts((1ull << 32) - 90).data());
    const uint32_t after = ParsePts(pts((1ull << 32) + 90).data());
    EXPECT_EQ(before, 0xFFFFFFFFu - 89);
    EXPECT_EQ(after, 90u);
    EXPECT_EQ(static_cast<int32_t>(after - before), 180);
}
