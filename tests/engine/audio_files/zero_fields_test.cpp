// SPDX-License-Identifier: MIT
// Headers of every lossless and one-bit audio format with zero sampling
// rates, channel counts and sizes: a report without infinities or NaNs.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "audio_builders.h"
#include "test_support.h"

using namespace kvxtest;

// Each case builds a header whose sampling rate, channel count and sizes are zero or missing, and
// the loop checks three things. The analysis still yields at least one line, the play time is a
// finite number of zero or more, and the report text holds no spelled-out infinity or NaN.
TEST(ZeroFields, EveryHeaderGivesAFiniteReport) {
    // The label shown when a case fails.
    struct Case {
        const char* what;
        // The complete file contents, from one of the shared builders or written out by hand for
        // the cut MSF header.
        ByteVector data;
        // The file name passed to AnalyzeBytes with the data.
        const char* name;
    } cases[] = {
        {"DSDIFF", Dsdiff({.ids = {}, .rate = 0, .sound = 0}), "f.dff"},
        {"DSF", Dsf({.channel_type = 0, .channels = 0, .rate = 0, .bits = 0, .sound = 0}), "f.dsf"},
        {"WSD", Wsd({.rate = 0, .channels = 0, .mask = 0, .sound = 0}), "f.wsd"},
        {"Monkey new", Monkey({.blocks_per_frame = 0, .final_blocks = 0, .frames = 0, .bits = 0, .channels = 0, .rate = 0, .riff = false}),
         "f.ape"},
        {"Monkey new, stored header", Monkey({.frames = 1, .bits = 0, .channels = 0, .rate = 0}), "f.ape"},
        {"Monkey old", Monkey({.version = 3900, .blocks_per_frame = 0, .final_blocks = 0, .frames = 0, .channels = 0, .rate = 0}),
         "f.ape"},
        {"TTA", Tta({.channels = 0, .bits = 0, .rate = 0, .samples = 0, .audio = 0}), "f.tta"},
        {"TTA without samples", Tta({.samples = 0}), "f.tta"},
        {"Musepack", Musepack({.frames = 0, .last_frame = 0}), "f.mpc"},
        {"OptimFROG", OptimFrog({.sample_type = 11, .channels = 0, .rate = 0, .data_size = 0}), "f.ofr"},
        {"FLAC", Flac({FlacBlock(0, FlacStreamInfoData({.rate = 0, .channels = 1, .bits = 1, .samples = 0}), true)}), "f.flac"},
        {"FLAC without samples", Flac({FlacBlock(0, FlacStreamInfoData({.samples = 0}), true)}), "f.flac"},
        {"TAK", Tak({.channels = 0, .block = 0, .bits = 0, .wave_rate = 0, .data_size = 0}), "f.tak"},
        {"WavPack", WavPack({.channels = 0, .block = 0, .bits = 0, .rate = 0, .data_size = 0}), "f.wv"},
        {"WavPack, one-bit", WavPack({.stored = Dsf({.channels = 0, .rate = 0, .sound = 0})}), "f.wv"},
        {"MSF PCM", Msf({.codec = 0, .channels = 0, .rate = 0, .sound = 0}), "f.msf"},
        {"MSF PCM, 17 channels", Msf({.codec = 0, .channels = 17, .rate = 48000, .sound = 100}), "f.msf"},
        {"MSF VAG", Msf({.codec = 3, .channels = 0, .rate = 0, .sound = 0}), "f.msf"},
        {"MSF ATRAC3", Msf({.codec = 5, .channels = 0, .rate = 0, .sound = 0}), "f.msf"},
        {"MSF ATRAC3, no rate", Msf({.codec = 6, .channels = 2, .rate = 0, .sound = 1000}), "f.msf"},
        {"MSF header only", Msf({.codec = 7, .sound = 0}), "f.msf"},
        {"MSF cut header", ByteVector{'M', 'S', 'F', 0x43, 0, 0, 0, 7}, "f.msf"},
    };
    // This matches "inf" or "nan", with an optional minus sign, only when no letter stands
    // directly before or after it. So words that merely contain those letters, such as "info", do
    // not count, while " -nan " or "(inf)" does.
    const std::regex infinite(R"((^|[^A-Za-z])-?(inf|nan)([^A-Za-z]|$))");
    for (const Case& c : cases) {
        FileInfo fi = AnalyzeBytes(c.data, c.name);
        const std::string report = Report(fi);
        // A stream line or a format line must be present, so a refused header still reports
        // something.
        EXPECT_GE(fi.audio_count + fi.format_count, 1) << c.what;
        // std::isfinite rejects both NaN and the infinities, and the second test rejects negative
        // lengths.
        EXPECT_TRUE(std::isfinite(fi.playtime) && fi.playtime >= 0) << c.what << ": " << fi.playtime;
        // The text check also covers figures like the bit rate, which reach only the report and
        // not a numeric field.
        EXPECT_FALSE(std::regex_search(report, infinite)) << c.what << ": " << report;
    }
}
