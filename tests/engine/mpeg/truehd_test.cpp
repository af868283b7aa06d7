// SPDX-License-Identifier: MIT
// TrueHD major syncs built byte by byte: channel counts and their LFE from
// both channel assignments, rates, and the syncs that are not TrueHD.
#include "mpeg/truehd.h"

#include <gtest/gtest.h>

#include <vector>

using kvx::TrueHdInfo;

namespace {

// An access unit: a 4-byte unit header, then the major sync with the rate
// index, the 6-channel assignment, the 8-channel assignment and the peak rate.
std::vector<uint8_t> Unit(int rate_index, uint32_t six, uint32_t eight, bool variable = true, uint32_t peak = 0x1A00,
                          uint8_t kind = 0xBA) {
    std::vector<uint8_t> b = {0x10, 0x00, 0x00, 0x00, 0xF8, 0x72, 0x6F, kind};
    b.resize(32, 0);
    b[8] = static_cast<uint8_t>(rate_index << 4);
    b[9] = static_cast<uint8_t>(six >> 1 & 0x0F);
    b[10] = static_cast<uint8_t>((six & 1) << 7 | (eight >> 8 & 0x1F));
    b[11] = static_cast<uint8_t>(eight & 0xFF);
    b[18] = static_cast<uint8_t>((variable ? 0x80 : 0) | (peak >> 8 & 0x7F));
    b[19] = static_cast<uint8_t>(peak & 0xFF);
    return b;
}

std::string LineOf(const std::vector<uint8_t>& b) {
    TrueHdInfo info;
    return kvx::ParseTrueHdMajorSync(b.data(), b.size(), info) == 0 ? kvx::TrueHdLine(info) : "(none)";
}

}  // namespace

// The LFE bit of the assignment decides the ".1": a 5.0 stream is not 4.1.
TEST(TrueHd, ChannelTextFollowsTheLfeBit) {
    struct Case {
        const char* what;
        uint32_t six, eight;
        const char* line;
    };
    const Case cases[] = {
        {"7.1 (L/R C LFE Ls/Rs Lrs/Rrs)", 0, 0x4F, "Dolby_TrueHD 48000Hz [7.1ch VBR] 19968.000kbps"},
        {"5.1 in the 6-channel assignment", 0x0F, 0, "Dolby_TrueHD 48000Hz [5.1ch VBR] 19968.000kbps"},
        {"5.0: no LFE", 0x0B, 0, "Dolby_TrueHD 48000Hz [5ch VBR] 19968.000kbps"},
        {"stereo", 0x01, 0, "Dolby_TrueHD 48000Hz [2ch VBR] 19968.000kbps"},
        {"3.0 (L/R C)", 0x03, 0, "Dolby_TrueHD 48000Hz [3ch VBR] 19968.000kbps"},
        {"2.1 (L/R LFE)", 0x05, 0, "Dolby_TrueHD 48000Hz [2.1ch VBR] 19968.000kbps"},
        {"the 8-channel assignment wins", 0x01, 0x0B, "Dolby_TrueHD 48000Hz [5ch VBR] 19968.000kbps"},
        {"LFE and LFE2", 0, 0x100F, "Dolby_TrueHD 48000Hz [5.2ch VBR] 19968.000kbps"},
        {"every speaker", 0, 0x1FFF, "Dolby_TrueHD 48000Hz [18.2ch VBR] 19968.000kbps"},
    };
    for (const Case& c : cases) EXPECT_EQ(LineOf(Unit(0, c.six, c.eight)), c.line) << c.what;
}

TEST(TrueHd, RatesAndSyncs) {
    // 96 kHz, constant rate; 44.1 kHz family; index 15 has no rate.
    EXPECT_EQ(LineOf(Unit(1, 0x0F, 0, false, 0x0800)), "Dolby_TrueHD 96000Hz [5.1ch CBR] 12288.000kbps");
    EXPECT_EQ(LineOf(Unit(8, 0x01, 0, true, 0x0100)), "Dolby_TrueHD 44100Hz [2ch VBR] 705.600kbps");
    EXPECT_EQ(LineOf(Unit(15, 0x01, 0)), "Dolby_TrueHD 0Hz [2ch VBR] 0.000kbps");

    TrueHdInfo info;
    // The sync is searched at offsets 0 to 23 only, and must lie whole within the bytes.
    std::vector<uint8_t> late(24, 0);
    const std::vector<uint8_t> unit = Unit(0, 0x0F, 0);
    late.insert(late.end(), unit.begin(), unit.end());
    EXPECT_EQ(kvx::ParseTrueHdMajorSync(late.data(), late.size(), info), -1);
    EXPECT_EQ(kvx::ParseTrueHdMajorSync(unit.data(), 19, info), -1);
    const std::vector<uint8_t> mlp = Unit(0, 0x0F, 0, true, 0x1A00, 0xBB);
    EXPECT_EQ(kvx::ParseTrueHdMajorSync(mlp.data(), mlp.size(), info), -2);
}

TEST(TrueHd, ChannelCounts) {
    EXPECT_EQ(kvx::TrueHDchannels(0x4F), 8);  // bits 0, 1, 2, 3, 6
    EXPECT_EQ(kvx::TrueHDchannels(0x1FFF), 20);
    EXPECT_EQ(kvx::TrueHDchannels(0x02), 1);
    EXPECT_EQ(kvx::TrueHdLfeChannels(0x1FFF), 2);
    EXPECT_EQ(kvx::TrueHdLfeChannels(0x0B), 0);
    const struct {
        int channels, lfe;
        const char* text;
    } texts[] = {{1, 0, "1ch"}, {2, 0, "2ch"}, {3, 1, "2.1ch"}, {6, 1, "5.1ch"}, {5, 0, "5ch"},
                 {8, 1, "7.1ch"}, {20, 2, "18.2ch"}, {0, 0, ""}, {21, 1, ""}, {1, 1, ""}};
    for (const auto& t : texts) EXPECT_EQ(kvx::TrueHdChannelText(t.channels, t.lfe), t.text) << t.channels;
}
