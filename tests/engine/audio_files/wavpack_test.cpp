// SPDX-License-Identifier: MIT
// WavPack files built byte by byte: the stored wave header and its codec
// name, the correction file, DSD headers stored instead, the MD5 walk, the
// tag summary, and a large sparse file read only at its head and tail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "audio_builders.h"
#include "audio_files/wavpack.h"
#include "media_builders.h"
#include "mediafile.h"
#include "test_support.h"

using kvxtest::WavPackFields;

TEST(WavPack, StoredWaveHeader) {
    struct Case {
        WavPackFields fields;
        std::vector<std::string> companions;
        const char* line;
    } cases[] = {
        {{}, {}, "Wavpack4 Lossless PCM 44100Hz 2ch 80.224kbps 16bit"},
        {{.flags = 8}, {"f.wvc"}, "Wavpack4(Hybrid) Lossy PCM 44100Hz 2ch 80.224kbps 16bit"},
        {{.format_tag = 3, .bits = 32}, {}, "Wavpack4 Lossless IEEE Float 44100Hz 2ch 80.224kbps 32bit"},
        {{.format_tag = 0x7777}, {}, "Wavpack4 Lossless 該当無し7777 44100Hz 2ch 80.224kbps 16bit"},
        // 1.5 s counts as one second; under a second the exact length counts.
        {{.data_size = 264600}, {}, "Wavpack4 Lossless PCM 44100Hz 2ch 240.672kbps 16bit"},
        {{.data_size = 88200}, {}, "Wavpack4 Lossless PCM 44100Hz 2ch 481.344kbps 16bit"},
    };
    for (const Case& c : cases) {
        FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::WavPack(c.fields), "f.wv", c.companions);
        EXPECT_EQ(fi.filetype, FILETYPE_WAVPACK);
        EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), c.line);
        EXPECT_DOUBLE_EQ(fi.playtime, c.fields.data_size / 176400.0);
    }
}

TEST(WavPack, StoredHeaderMissingOrIncomplete) {
    FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::WavPack({.riff = false}), "f.wv");
    EXPECT_EQ(kvxtest::Report(fi), "*RIFFが見つかりません\r\n 30,084Byte 0:00:00.000(0.0000sec)[125:0.0.0]\r\n");

    fi = kvxtest::AnalyzeBytes(kvxtest::WavPack({.data = false}), "f.wv");
    EXPECT_EQ(kvxtest::Report(fi),
              "*dataチャンクが見つかりません\r\nWavpack4 Lossless PCM 44100Hz 2ch 0.000kbps 16bit\r\n"
              " 30,084Byte 0:00:00.000(0.0000sec)\r\n");
}

// Without a stored source header the first block tells rate, channels,
// depth and the sample count: the table rate or the sample-rate sub-block,
// the mono flag or the channel sub-block (both of its forms), bytes per
// sample less the shift, float data.
TEST(WavPack, NoStoredHeader) {
    constexpr uint32_t k44100 = 9u << 23, k48000 = 10u << 23, kCustom = 15u << 23;
    constexpr uint32_t kMono = 4, kFloat = 0x80, kFirstAndLast = 0x1800;
    struct Case {
        const char* what;
        WavPackFields fields;
        const char* line;
        double playtime;
    } cases[] = {
        {"16-bit stereo", {.flags = k44100 | kFirstAndLast | 1, .unstored = true, .total_samples = 88200},
         "Wavpack4 Lossless PCM 44100Hz 2ch 120.160kbps 16bit", 2},
        {"24-bit mono, hybrid", {.flags = k48000 | kFirstAndLast | kMono | 8 | 2, .unstored = true, .total_samples = 72000},
         "Wavpack4 Lossy PCM 48000Hz 1ch 240.320kbps 24bit", 1.5},
        {"20 bits: three bytes less a shift of 4", {.flags = k48000 | 2 | 4u << 13, .unstored = true, .total_samples = 96000},
         "Wavpack4 Lossless PCM 48000Hz 2ch 120.160kbps 20bit", 2},
        {"float", {.flags = k44100 | kFloat | 3, .unstored = true, .total_samples = 44100},
         "Wavpack4 Lossless IEEE Float 44100Hz 2ch 240.320kbps 32bit", 1},
        {"5.1 in the channel sub-block", {.flags = k48000 | 3, .unstored = true, .total_samples = 48000, .channel_info = {6, 0x3F, 0, 0, 0}},
         "Wavpack4 Lossless PCM 48000Hz 6ch 240.384kbps 32bit", 1},
        {"the long channel form", {.flags = k48000 | 1, .unstored = true, .total_samples = 48000, .channel_info = {0x0F, 0, 0x01, 0, 0, 0}},
         "Wavpack4 Lossless PCM 48000Hz 272ch 240.384kbps 16bit", 1},
        {"a rate outside the table", {.flags = kCustom | 1, .unstored = true, .total_samples = 88200, .sample_rate = {0x44, 0xAC, 0}},
         "Wavpack4 Lossless PCM 44100Hz 2ch 120.184kbps 16bit", 2},
        {"a 40-bit sample count", {.flags = k44100 | 1, .unstored = true, .total_samples = 1, .total_samples_high = 1},
         "Wavpack4 Lossless PCM 44100Hz 2ch 0.002kbps 16bit", 4294967296.0 / 44100},
        {"an unknown sample count", {.flags = k44100 | 1, .unstored = true, .total_samples = 0xFFFFFFFF},
         "Wavpack4 Lossless PCM 44100Hz 2ch 0.000kbps 16bit", 0},
    };
    for (const Case& c : cases) {
        FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::WavPack(c.fields), "f.wv");
        EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), c.line) << c.what;
        EXPECT_DOUBLE_EQ(fi.playtime, c.playtime) << c.what;
        EXPECT_EQ(fi.format_count, 0) << c.what;
        EXPECT_EQ(fi.audio_count, 1) << c.what;
    }
}

TEST(WavPack, DsdiffHeaderStoredInside) {
    kvxtest::DsdiffFields dsd;
    dsd.sound = 0;
    FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::WavPack({.stored = kvxtest::Dsdiff(dsd)}), "f.wv");
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "Wavpack DSDIFF[1.5.0.0] 2822400Hz 2ch(L+R) 5644.800kbps 1Bit");
    EXPECT_DOUBLE_EQ(fi.playtime, 130 * 8 / 2822400.0 / 2);
}

TEST(WavPack, Md5WalkAndTagSummary) {
    const std::vector<uint8_t> with_md5 = kvxtest::WavPack({.md5 = true});
    EXPECT_EQ(kvxtest::Utf8(kvxtest::AnalyzeBytes(with_md5, "f.wv", {}, OPT_WAVPACK_METASEEK).extra_line[0]), "META(MD5)");
    EXPECT_EQ(kvxtest::AnalyzeBytes(with_md5, "f.wv").extra_count, 0);  // the walk runs only on request
    EXPECT_EQ(kvxtest::AnalyzeBytes(kvxtest::WavPack({}), "f.wv", {}, OPT_WAVPACK_METASEEK).extra_count, 0);

    // An APEv2 footer before the ID3v1 tag names the APE tag and hides the ID3v1 tag.
    kvxtest::Bytes file;
    file.Append(kvxtest::Id3v2Tag(100)).Append(with_md5).Append(kvxtest::ApeFooter()).Append(kvxtest::Id3v1Tag());
    // The walk starts at the file's start, so the ID3v2 tag in front hides the checksum.
    EXPECT_EQ(kvxtest::Utf8(kvxtest::AnalyzeBytes(file.data, "f.wv", {}, OPT_WAVPACK_METASEEK).extra_line[0]),
              "ID3v2(100Byte),APETAG");
    file = kvxtest::Bytes();
    file.Append(with_md5).Append(kvxtest::Id3v1Tag());
    EXPECT_EQ(kvxtest::Utf8(kvxtest::AnalyzeBytes(file.data, "f.wv", {}, OPT_WAVPACK_METASEEK).extra_line[0]),
              "ID3v1,META(MD5)");
}

TEST(WavPack, LargeSparseFileIsReadAtItsEndsOnly) {
    // A real file's blocks, then a hole up to 4 GiB: the MD5 walk stops at the
    // hole, and the parser reads its head, the tag area and the block headers.
    kvxtest::TempDir dir;
    const std::string path = dir.File("big.wv");
    std::vector<uint8_t> head = kvxtest::ReadFile(kvxtest::SamplePath("wavpack_float.wv"));
    kvxtest::WriteFile(path, head);
    ASSERT_EQ(::truncate(path.c_str(), 4LL << 30), 0);
    FileInfo fi = kvxtest::Record(path);
    fi.options = OPT_WAVPACK_METASEEK;
    const uint64_t before = kvx::ThreadBytesRead();
    EXPECT_EQ(kvx::ParseWavPackFile(&fi), 0);
    const uint64_t read = kvx::ThreadBytesRead() - before;
    EXPECT_LT(read, (1u << 20) + 64 * 1024) << read;
    EXPECT_EQ(fi.filesize, 4ULL << 30);
    EXPECT_EQ(fi.extra_count, 0);
}
