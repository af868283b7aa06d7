// SPDX-License-Identifier: MIT
// True Audio files built byte by byte: the three header layouts and the
// tags around the audio.
#include <gtest/gtest.h>

#include "audio_builders.h"
#include "media_builders.h"
#include "test_support.h"

TEST(Tta, LayoutByTheByteAfterTheSignature) {
    struct Case {
        char kind;
        const char* report;
    } cases[] = {
        {'1', "The True Audio 3 44100Hz 2Ch 160.032kbps 16bit\r\n 20,022Byte 0:00:01.000(1.0000sec)\r\n"},
        {'2', "The True Audio 2 44100Hz 2Ch 160.032kbps 16bit\r\n 20,024Byte 0:00:01.000(1.0000sec)\r\n"},
        {'x', "The True Audio 1 44100Hz 2Ch 160.032kbps 16bit\r\n 20,020Byte 0:00:01.000(1.0000sec)\r\n"},
    };
    for (const Case& c : cases) {
        kvxtest::TtaFields t;
        t.kind = c.kind;
        EXPECT_EQ(kvxtest::ReportOf(kvxtest::Tta(t), "f.tta"), c.report) << c.kind;
    }
}

TEST(Tta, TagsAroundTheAudio) {
    // The bit rate leaves out the ID3v2 tags in front, not the ID3v1 tag behind.
    kvxtest::Bytes file;
    file.Append(kvxtest::Id3v2Tag(1000)).Append(kvxtest::Tta({})).Append(kvxtest::Id3v1Tag());
    EXPECT_EQ(kvxtest::ReportOf(file.data, "f.tta"),
              "The True Audio 3 44100Hz 2Ch 161.056kbps 16bit\r\nID3v2(1000Byte),ID3v1\r\n"
              " 21,150Byte 0:00:01.000(1.0000sec)\r\n");
}
