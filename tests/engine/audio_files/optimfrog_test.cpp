// SPDX-License-Identifier: MIT
// OptimFROG files built byte by byte: the correction file and the extension,
// sample types, modes, and headers the parser does not decode.
#include <gtest/gtest.h>

#include "audio_builders.h"
#include "test_support.h"

using kvxtest::OptimFrogFields;

// The correction-file companion adds DualStream. The extension picks Lossy or Lossless and is
// matched without regard to case. An unrelated extension leaves the mode word empty, which leaves
// two spaces. The play time is 1 s in every case.
TEST(OptimFrog, CorrectionFileAndExtension) {
    struct Case {
        const char* name;
        std::vector<std::string> companions;
        const char* line;
    } cases[] = {
        {"f.ofs", {"f.ofc"}, "OptimFROG(DualStream) Lossy 44100Hz 2ch 240.664kbps 16bit [high/2x]"},
        {"f.ofr", {"f.ofc"}, "OptimFROG Lossless 44100Hz 2ch 240.664kbps 16bit [high/2x]"},
        {"f.OFS", {}, "OptimFROG Lossy 44100Hz 2ch 240.664kbps 16bit [high/2x]"},
        {"f.bin", {"f.ofc"}, "OptimFROG(DualStream)  44100Hz 2ch 240.664kbps 16bit [high/2x]"},
    };
    for (const Case& c : cases) {
        FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::OptimFrog({}), c.name, c.companions);
        EXPECT_EQ(fi.filetype, FILETYPE_OPTIMFROG);
        EXPECT_EQ(kvxtest::Utf8(fi.audio_line[0]), c.line) << c.name;
        EXPECT_DOUBLE_EQ(fi.playtime, 1.0) << c.name;
    }
}

// Method holds the mode in its upper bits (shifted by 3) and the speed-up in its low three bits.
// Out-of-range values print Unknown. With the wave size fixed, kbps grows with the bit depth,
// 120.332 per 8 bits. Sample type 11 gives 0 bits and therefore 0 kbps.
TEST(OptimFrog, SampleTypesModesAndSpeedUps) {
    struct Case {
        uint8_t sample_type, method;
        const char* line;
    } cases[] = {
        {0, 0 << 3 | 0, "OptimFROG Lossless 44100Hz 2ch 120.332kbps 8bit [fast/1x]"},
        {5, 6 << 3 | 2, "OptimFROG Lossless 44100Hz 2ch 360.996kbps 24bit [insane/4x]"},
        {10, 4 << 3 | 3, "OptimFROG Lossless 44100Hz 2ch 481.328kbps 32bit [best/Unknown]"},
        {11, 7 << 3 | 1, "OptimFROG Lossless 44100Hz 2ch 0.000kbps 0bit [Unknown/2x]"},
    };
    for (const Case& c : cases) {
        OptimFrogFields o;
        o.sample_type = c.sample_type;
        o.method = c.method;
        EXPECT_EQ(kvxtest::Utf8(kvxtest::AnalyzeBytes(kvxtest::OptimFrog(o), "f.ofr").audio_line[0]), c.line)
            << int(c.sample_type);
    }
}

// Without wave data, a RIFF-missing line comes first and the audio line reads 0 kbps and zero
// time. A header size of 13 yields no audio line at all.
TEST(OptimFrog, HeadersWithoutWaveDataOrOfOtherSizes) {
    OptimFrogFields no_data;
    no_data.wave = false;
    FileInfo fi = kvxtest::AnalyzeBytes(kvxtest::OptimFrog(no_data), "f.ofr");
    EXPECT_EQ(kvxtest::Report(fi),
              "*RIFFが見つかりません\r\nOptimFROG Lossless 44100Hz 2ch 0.000kbps 16bit [high/2x]\r\n"
              " 30,051Byte 0:00:00.000(0.0000sec)\r\n");

    OptimFrogFields other_size;
    other_size.header_size = 13;
    fi = kvxtest::AnalyzeBytes(kvxtest::OptimFrog(other_size), "f.ofr");
    EXPECT_EQ(fi.audio_count, 0);
    EXPECT_EQ(fi.playtime, 0.0);
}
