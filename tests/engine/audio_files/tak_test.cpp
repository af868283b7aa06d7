// SPDX-License-Identifier: MIT
// TAK files built byte by byte: stream information, the stored wave header,
// encoder information, and what is missing.
#include <gtest/gtest.h>

#include "audio_builders.h"
#include "media_builders.h"
#include "test_support.h"

using kvxtest::TakFields;

// 132,300 samples at 44,100 Hz make 3 s, and 30,090 bytes × 8 / 3 s gives 80.240 kbps. The extra
// line joins the stream information and the encoder preset.
TEST(Tak, FullHeader) {
    FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Tak({}), "f.tak");
    EXPECT_EQ(fi.filetype, FILETYPE_TAK);
    EXPECT_EQ(kvxtest::Report(fi),
              "tak v2.3.0 44100Hz 2ch 80.240kbps 16bit\r\n"
              "stream: stereo 16bit 44100Hz 132300samples/ch frame dur. 250ms encoder: preset:2\r\n"
              " 30,090Byte 0:00:03.000(3.0000sec)\r\n");
}

// Frame type 11 states its duration in samples, type 0 in milliseconds, and type 12 states
// nothing. Bits codes 0, 2 and 3 give 8, 24 and 0 bits. The 34-bit all-ones count 17,179,869,183
// comes through whole.
TEST(Tak, StreamInformationFields) {
    struct Case {
        int frame_type;
        bool stereo;
        int bits_code;
        uint64_t samples;
        const char* text;
    } cases[] = {
        {11, true, 2, 5, "stream: stereo 24bit 44100Hz 5samples/ch frame dur. 1288samples"},
        {0, false, 0, 17179869183, "stream: mono 8bit 44100Hz 17179869183samples/ch frame dur. 94ms"},
        {12, false, 3, 0, "stream: mono 0bit 44100Hz 0samples/ch frame dur. "},
    };
    for (const Case& c : cases) {
        TakFields t;
        t.frame_type = c.frame_type;
        t.stereo = c.stereo;
        t.bits_code = c.bits_code;
        t.samples = c.samples;
        t.encoder = false;
        FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Tak(t), "f.tak");
        EXPECT_EQ(kvxtest::Utf8(fi.extra_line[0]), c.text);
        // Without encoder information the version reads 1.0.0.
        EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "tak v1.0.0 44100Hz 2ch 80.219kbps 16bit");
    }
}

// The wave data size sets the play time at 176,400 bytes a second, and kbps divides the
// 30,090-byte file by it. 264,600 bytes are 1.5 s, counted as 1, giving 240.720. 88,200 bytes are
// 0.5 s, giving 481.440.
TEST(Tak, BitRateOverWholeSeconds) {
    struct Case {
        uint32_t data_size;
        const char* line;
    } cases[] = {
        {264600, "tak v2.3.0 44100Hz 2ch 240.720kbps 16bit"},  // 1.5 s counts as 1
        {88200, "tak v2.3.0 44100Hz 2ch 481.440kbps 16bit"},   // under a second: its exact length
    };
    for (const Case& c : cases) {
        TakFields t;
        t.data_size = c.data_size;
        EXPECT_EQ(kvxtest::Utf8(kvxtest::AnalyzeBytes(kvxtest::Tak(t), "f.tak").audio_line[0]), c.line);
    }
}

// With neither wave header nor stream information, a WAVEMETADATA-missing line is followed by an
// extra line holding only the encoder.
TEST(Tak, MissingPartsOfTheHeader) {
    TakFields no_wave;
    no_wave.wave = false;
    no_wave.stream_info = false;
    EXPECT_EQ(kvxtest::ReportOf(kvxtest::Tak(no_wave), "f.tak"),
              "*WAVEMETADATAがありません\r\n encoder: preset:2\r\n 30,016Byte 0:00:00.000(0.0000sec)\r\n");

    // Without a data chunk, a format line says so and the audio line keeps its fields but shows 0
    // kbps.
    TakFields no_data;
    no_data.data = false;
    FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::Tak(no_data), "f.tak");
    EXPECT_EQ(kvxtest::Lines(fi.format_line, fi.format_count), std::vector<std::string>{"*dataチャンクが見つかりません"});
    EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), "tak v2.3.0 44100Hz 2ch 0.000kbps 16bit");

    // Without "RIFF" the parser gives up after the format line.
    TakFields no_riff;
    no_riff.riff = false;
    no_riff.data = false;
    EXPECT_EQ(kvxtest::ReportOf(kvxtest::Tak(no_riff), "f.tak"),
              "*RIFFが見つかりません\r\n 30,090Byte 0:00:00.000(0.0000sec)[129:0.0.0]\r\n");
}

// The APE footer is named APETAGEX in the tag summary, after any APETAG and ID3v1 found before it.
TEST(Tak, TagSummaryNamesTheApeFooter) {
    kvxtest::Bytes file;
    file.Append(kvxtest::Tak({})).Append(kvxtest::ApeFooter());
    EXPECT_EQ(kvxtest::Utf8(kvxtest::AnalyzeBytes(file.data, "f.tak").extra_line[0]), "APETAGEX");
    file = kvxtest::Bytes();
    file.Append(kvxtest::Tak({})).Append(kvxtest::EmptyApeTag()).Append(kvxtest::Id3v1Tag());
    EXPECT_EQ(kvxtest::Utf8(kvxtest::AnalyzeBytes(file.data, "f.tak").extra_line[0]), "APETAG,ID3v1,APETAGEX");
}
