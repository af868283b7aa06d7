// SPDX-License-Identifier: MIT
// MSF files built byte by byte: every codec with its sample-count rule, the
// MPEG audio first frame, unknown codecs and the loop line.
#include <gtest/gtest.h>

#include "audio_builders.h"
#include "media_builders.h"
#include "test_support.h"

using kvxtest::MsfFields;

// Each codec turns sound bytes into samples its own way. PCM gives 192,000 / (2 ch × 2 bytes ×
// 48,000) = 1 s. VAG gives 1,600,000 bytes → 1,400,000 samples. The three ATRAC3 codes give
// 102,400 samples from 30,400 bytes and 51,200 from 19,200. MPEG audio takes its time from the
// frame bit rate: 4,170 × 8 / 128,000.
TEST(Msf, CodecsAndTheirPlayTimes) {
    struct Case {
        MsfFields fields;
        const char* line;
        double playtime;
    } cases[] = {
        {{.codec = 0, .channels = 2, .rate = 48000, .sound = 192000}, "RAW PCM(BE) 48000Hz 2ch 1536.000kbps", 1.0},
        {{.codec = 0, .channels = 1, .rate = 48000, .sound = 96000}, "RAW PCM(BE) 48000Hz 1ch 768.000kbps", 1.0},
        {{.codec = 3, .channels = 2, .rate = 48000, .sound = 1600000}, "VAG 48000Hz 2ch 438.857kbps", 1400000 / 48000.0},
        // 191 bytes hold no whole frame: counted as one.
        {{.codec = 4, .channels = 2, .rate = 44100, .sound = 191}, "Sony_ATRAC3 44100Hz 2ch 65.805kbps", 1024 / 44100.0},
        {{.codec = 5, .channels = 2, .rate = 44100, .sound = 30400}, "Sony_ATRAC3 44100Hz 2ch 104.737kbps", 102400 / 44100.0},
        {{.codec = 6, .channels = 2, .rate = 44100, .sound = 19200}, "Sony_ATRAC3 44100Hz 2ch 132.300kbps", 51200 / 44100.0},
        {{.codec = 1, .channels = 2, .rate = 44100, .sound = 1000}, "Unknown 1  44100Hz 2ch 0.000kbps", 0},
        {{.codec = 0x1A, .channels = 2, .rate = 44100, .sound = 1000}, "Unknown 1a  44100Hz 2ch 0.000kbps", 0},
        {{.codec = 7, .channels = 2, .rate = 44100, .sound = 4170, .first_bytes = kvxtest::Mp3Frames(10)},
         "MPEG1-LayerIII 44100Hz [CBR Joint Stereo /MS] 128.00kbps [417bpf] ", 4170 * 8 / 128000.0},
    };
    for (const Case& c : cases) {
        FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Msf(c.fields), "f.msf");
        EXPECT_EQ(fi.filetype, FILETYPE_MSF);
        EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), c.line);
        // Unknown codes print their number in hex, as 1a for 0x1A, and give a play time of zero.
        EXPECT_DOUBLE_EQ(fi.playtime, c.playtime) << c.line;
        EXPECT_STREQ(fi.label, "[MSF]");
        EXPECT_EQ(fi.extra_count, 0);
    }
}

// For codec 7 with no frame header in the sound bytes, an audio line is still counted, but it is
// empty and the time stays zero.
TEST(Msf, MpegAudioWithoutAFrameHeader) {
    FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Msf({.codec = 7, .sound = 1000}), "f.msf");
    EXPECT_EQ(fi.audio_count, 1);
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "");
    EXPECT_EQ(fi.playtime, 0.0);
}

// With a loop start present, a LOOP line spans the start to the data size. The 1,600,064-byte
// total is the 1,600,000 data bytes plus a 64-byte header. 29.1667 s is the VAG count of 1,400,000
// samples at 48 kHz.
TEST(Msf, LoopLine) {
    FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Msf({.data_size = 1600000, .loop_start = 0}), "f.msf");
    EXPECT_EQ(kvxtest::Report(fi),
              "VAG 48000Hz 2ch 438.857kbps\r\nLOOP 0-1600000byte\r\n[MSF] 1,600,064Byte 0:00:29.166(29.1667sec)\r\n");

    // A header cut before the loop field.
    fi = kvxtest::AnalyzeBytes({'M', 'S', 'F', 0x43, 0, 0, 0, 3, 0, 0, 0, 2}, "f.msf");
    // Only twelve bytes remain. The codec field reads 3 (VAG) and the channel count reads 2, while
    // the rate reads 0 and no loop line appears.
    EXPECT_EQ(kvxtest::Report(fi), "VAG 0Hz 2ch 0.000kbps\r\n[MSF] 12Byte 0:00:00.000(0.0000sec)\r\n");
}
