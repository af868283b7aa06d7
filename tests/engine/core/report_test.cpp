// SPDX-License-Identifier: MIT
// The exports: versions, the full report, and the calling order of one file.
#include <gtest/gtest.h>

#include <cstring>

#include "test_support.h"

using kvxtest::Cp932;

namespace {

// Zeroes every byte, so each line array reads as an empty string and every count, size and time is
// zero; each test then sets only what it checks.
FileInfo Empty() {
    FileInfo fi;
    std::memset(&fi, 0, sizeof fi);
    return fi;
}

// Capacity counts characters without the terminator, so the buffer holds one more; for example,
// capacity 10 returns only the report's first ten characters.
std::string Full(const FileInfo& fi, int capacity = 1023) {
    std::vector<char> buffer(static_cast<size_t>(capacity) + 1, '#');
    ReFormFull(&fi, buffer.data(), capacity);
    return std::string(buffer.data());
}

}  // namespace

// On a zeroed record, the comment and format calls made between Init and InitFree leave the
// comment empty and the type 0.
TEST(Exports, Versions) {
    EXPECT_EQ(GetDllVersion(), 200601);
    EXPECT_EQ(Unicode(), 1);
    FileInfo fi = Empty();
    Init();
    GetDllComment(&fi);
    _GetFileFormat(&fi);
    InitFree();
    EXPECT_EQ(fi.comment[0], 0);
    EXPECT_EQ(fi.filetype, 0);
}

// With no lines only the trailer remains: the size with thousands separators, the clock, the
// seconds to four places, and the type in brackets, which the type-0 records below lack.
TEST(FullReport, RecordWithoutLines) {
    FileInfo fi = Empty();
    fi.filetype = 123;
    fi.filesize = 1234567;
    EXPECT_EQ(Full(fi), " 1,234,567Byte 0:00:00.000(0.0000sec)[123:0.0.0]\r\n");
}

TEST(FullReport, JoinsEveryKindOfLine) {
    FileInfo fi = Empty();
    std::strcpy(fi.label, "[MPEG2]");
    std::strcpy(fi.format_line[0], "format");
    fi.format_count = 1;
    std::strcpy(fi.video_line[0], "v0");
    fi.video_count = 1;
    std::strcpy(fi.audio_line[0], "a0");
    std::strcpy(fi.audio_line[1], "a1");
    fi.audio_count = 2;
    std::strcpy(fi.writing_app, "app");
    std::strcpy(fi.extra_line[0], "e0");
    fi.extra_count = 1;
    fi.filesize = 1000;
    // 3725.5 seconds is one hour, two minutes and 5.5 seconds, shown as 1:02:05.500.
    fi.playtime = 3725.5;
    // A kind with a single line gets no count header, and the label leads the trailer.
    EXPECT_EQ(Full(fi),
              "format\r\nv0\r\n[2 audios]\r\na0\r\na1\r\napp\r\ne0\r\n"
              "[MPEG2] 1,000Byte 1:02:05.500(3725.5000sec)\r\n");
    fi.video_count = 2;
    std::strcpy(fi.video_line[1], "v1");
    fi.extra_count = 2;
    std::strcpy(fi.extra_line[1], "e1");
    EXPECT_EQ(Full(fi),
              "format\r\n[2 videos]\r\nv0\r\nv1\r\n[2 audios]\r\na0\r\na1\r\napp\r\n[2 extras]\r\ne0\r\ne1\r\n"
              "[MPEG2] 1,000Byte 1:02:05.500(3725.5000sec)\r\n");
}

TEST(FullReport, NegativePlayTimeAndCapacity) {
    FileInfo fi = Empty();
    fi.playtime = -1;
    std::strcpy(fi.audio_line[0], "audio");
    fi.audio_count = 1;
    EXPECT_EQ(Full(fi), "audio\r\n 0Byte (-1.0000sec)\r\n");
    EXPECT_EQ(Full(fi, 10), "audio\r\n 0B");
    EXPECT_EQ(Full(fi, 0), "");
}

TEST(FullReport, LongRecordIsCutAndTerminated) {
    FileInfo fi = Empty();
    for (int i = 0; i < KVX_STREAM_LINES; ++i) std::memset(fi.extra_line[i], 'x', 511);
    fi.extra_count = KVX_STREAM_LINES;
    std::string report = Full(fi);
    // The default capacity of 1023 is filled to its last character; with room to spare, the lines
    // take 1024 characters before the trailer.
    EXPECT_EQ(report.size(), 1023u);
    EXPECT_EQ(Full(fi, 4000).size(), 1024u + std::strlen(" 0Byte 0:00:00.000(0.0000sec)\r\n"));
    // Counts beyond the arrays are not trusted.
    fi.extra_count = 1000;
    EXPECT_EQ(Full(fi).size(), 1023u);
}

TEST(GetInfo, RefusedFileStillGetsItsReport) {
    FileInfo fi = kvxtest::Record("/nonexistent/file.avi");
    // A failed open returns 2, and the same code appears in the report's bracket after the
    // open-failure message.
    EXPECT_EQ(GetInfo(&fi), 2);
    EXPECT_EQ(kvxtest::Report(fi), "ファイルをオープンできません\r\n 0Byte 0:00:00.000(0.0000sec)[2:0.0.0]\r\n");
}

TEST(GetInfo, KeepsWhatTheCallerSetAfterDetection) {
    FileInfo fi = kvxtest::Record(kvxtest::SamplePath("dts_51.dts"));
    // Detection alone sets type 124; the options and limits set after it must come back from
    // GetInfo unchanged.
    GetFileFormat(&fi);
    EXPECT_EQ(fi.filetype, 124);
    fi.options = OPT_DELAY_PTS | OPT_FLV_FORCE_PLAYTIME;
    fi.max_read_size = 12345;
    fi.end_position = 777;
    GetInfo(&fi);
    EXPECT_EQ(fi.options, static_cast<uint32_t>(OPT_DELAY_PTS | OPT_FLV_FORCE_PLAYTIME));
    EXPECT_EQ(fi.max_read_size, 12345u);
    EXPECT_EQ(fi.end_position, 777u);
}

TEST(GetInfo, TwoRunsAreByteIdentical) {
    for (const char* name : {"ac3_51_448k.ac3", "dts_51.dts", "mp3_vbr_id3v2.mp3", "mpeg2_ps_pal_mp2.mpg"}) {
        FileInfo a = kvxtest::Analyze(kvxtest::SamplePath(name));
        FileInfo b = kvxtest::Analyze(kvxtest::SamplePath(name));
        // memcmp compares every byte, including the unused tails of the line buffers, so anything
        // the two runs set differently fails.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << name;
    }
}

TEST(GetInfo, CodeWithoutParserKeepsDetectionsRecord) {
    kvxtest::TempDir dir;
    kvxtest::WriteFile(dir.File("le.dts"), kvxtest::Bytes().Raw({0xFE, 0x7F, 0x01, 0x80}).Zeros(100).data);
    FileInfo fi = kvxtest::Record(dir.File("le.dts"));
    // Four bytes plus 100 zeros make the 104 bytes in the trailer; GetInfo returns detection's
    // code 123, and the record holds only the trailer.
    EXPECT_EQ(GetInfo(&fi), 123);
    EXPECT_EQ(kvxtest::Report(fi), " 104Byte 0:00:00.000(0.0000sec)[123:0.0.0]\r\n");
}
