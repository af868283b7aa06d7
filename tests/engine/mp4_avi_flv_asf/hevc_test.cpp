// SPDX-License-Identifier: MIT
// HEVC parameter sets built bit by bit: the SPS with its profile, tier and
// level, conformance window by chroma format, the sets and lists that stand
// before the VUI, VUI timing and HRD; the VPS timing; the decoder
// configuration record; the profile texts.
#include "mp4_avi_flv_asf/hevc.h"
#include "mp4_avi_flv_asf/sei.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "test_support.h"

using kvx::HevcSpsInfo;
using kvxtest::BitWriter;
using kvxtest::Ue;
using Data = std::vector<uint8_t>;

namespace {

void Se(BitWriter& w, int v) { Ue(w, v > 0 ? 2 * v - 1 : -2 * v); }

// The fields of an SPS; the defaults make a 176x144 Main@2 stream.
struct Sps {
    int profile = 1, tier = 0, level = 60;
    uint32_t constraints = 0;  // the nine range-extension flags
    int progressive = 1, interlaced = 0;
    int sub_layers_minus1 = 0;
    int chroma = 1, width = 176, height = 144;
    int window[4] = {0, 0, 0, 0};  // left, right, top, bottom
    int depth_minus8 = 0;
    bool scaling = false, ref_sets = false, long_term = false, pcm = false;
    bool vui = false;
    int aspect_idc = -1, sar_w = 0, sar_h = 0;
    bool field_seq = false;
    int64_t num_units = -1, time_scale = 0;
    std::optional<uint32_t> hrd_value;  // bit_rate_value_minus1, scale 2
};

void ProfileTierLevel(BitWriter& w, const Sps& s) {
    w.Put(0, 2).Put(s.tier, 1).Put(s.profile, 5).Put(0x80000000u >> s.profile, 32);
    w.Put(s.progressive, 1).Put(s.interlaced, 1).Put(0, 1).Put(1, 1);
    w.Put(s.constraints, 9).Put(0, 32).Put(0, 3);
    w.Put(s.level, 8);
    for (int i = 0; i < s.sub_layers_minus1; ++i) w.Put(1, 1).Put(1, 1);
    if (s.sub_layers_minus1 > 0)
        for (int i = s.sub_layers_minus1; i < 8; ++i) w.Put(0, 2);
    for (int i = 0; i < s.sub_layers_minus1; ++i) w.Put(0x5A5A5A, 24).Put(0xA5A5A5, 24).Put(0x5A5A5A, 24).Put(0xA5A5, 16).Put(s.level, 8);
}

Data SpsNal(const Sps& s) {
    BitWriter w;
    w.Put(0x4201, 16).Put(0, 4).Put(s.sub_layers_minus1, 3).Put(1, 1);
    ProfileTierLevel(w, s);
    Ue(w, 0);
    Ue(w, s.chroma);
    if (s.chroma == 3) w.Put(0, 1);
    Ue(w, s.width);
    Ue(w, s.height);
    const bool window = std::any_of(std::begin(s.window), std::end(s.window), [](int v) { return v != 0; });
    w.Put(window, 1);
    if (window)
        for (int v : s.window) Ue(w, v);
    Ue(w, s.depth_minus8);
    Ue(w, s.depth_minus8);
    Ue(w, 4);        // log2_max_pic_order_cnt_lsb_minus4: 8 bits
    w.Put(1, 1);     // sub-layer ordering for every sub-layer
    for (int i = 0; i <= s.sub_layers_minus1; ++i) {
        Ue(w, 4);
        Ue(w, 2);
        Ue(w, 0);
    }
    for (int v : {0, 3, 0, 3, 1, 1}) Ue(w, v);
    w.Put(s.scaling, 1);
    if (s.scaling) {
        w.Put(1, 1);  // sps_scaling_list_data_present_flag
        for (int size = 0; size < 4; ++size)
            for (int matrix = 0; matrix < 6; matrix += size == 3 ? 3 : 1) {
                const bool explicit_list = matrix == 0;
                w.Put(explicit_list, 1);
                if (!explicit_list) {
                    Ue(w, 1);
                    continue;
                }
                if (size > 1) Se(w, 5);
                for (int i = 0; i < std::min(64, 1 << (4 + (size << 1))); ++i) Se(w, i % 3 - 1);
            }
    }
    w.Put(1, 1).Put(1, 1);  // amp, sample adaptive offset
    w.Put(s.pcm, 1);
    if (s.pcm) {
        w.Put(7, 4).Put(7, 4);
        Ue(w, 0);
        Ue(w, 1);
        w.Put(1, 1);
    }
    if (s.ref_sets) {
        Ue(w, 3);
        // An explicit set of two pictures before and one after ...
        Ue(w, 2);
        Ue(w, 1);
        for (int i = 0; i < 3; ++i) Ue(w, i), w.Put(1, 1);
        // ... one predicted from it (four entries: three deltas and itself) ...
        w.Put(1, 1).Put(0, 1);
        Ue(w, 0);
        w.Put(1, 1).Put(0, 1).Put(0, 1).Put(0, 1).Put(1, 1).Put(1, 1);  // used; unused; unused with its delta; used
        // ... and one from that, which kept three.
        w.Put(1, 1).Put(1, 1);
        Ue(w, 1);
        for (int j = 0; j < 4; ++j) w.Put(1, 1);
    } else {
        Ue(w, 0);
    }
    w.Put(s.long_term, 1);
    if (s.long_term) {
        Ue(w, 2);
        w.Put(0xAB, 8).Put(1, 1).Put(0xCD, 8).Put(0, 1);
    }
    w.Put(1, 1).Put(1, 1);  // temporal MVP, strong intra smoothing
    w.Put(s.vui, 1);
    if (s.vui) {
        kvxtest::PutVuiStart(w, s.aspect_idc, s.sar_w, s.sar_h, 1);
        w.Put(0, 1).Put(s.field_seq, 1).Put(s.field_seq, 1);
        w.Put(1, 1);                                  // default display window
        for (int i = 0; i < 4; ++i) Ue(w, 0);
        w.Put(s.num_units >= 0, 1);
        if (s.num_units >= 0) {
            w.Put(static_cast<uint32_t>(s.num_units), 32).Put(static_cast<uint32_t>(s.time_scale), 32);
            w.Put(1, 1);
            Ue(w, 0);
            w.Put(s.hrd_value.has_value(), 1);
            if (s.hrd_value) {
                w.Put(1, 1).Put(1, 1).Put(0, 1);         // NAL and VCL parameters, no sub-picture ones
                w.Put(2, 4).Put(3, 4).Put(0x7FFF, 15);
                for (int i = 0; i <= s.sub_layers_minus1; ++i) {
                    w.Put(0, 1).Put(0, 1).Put(0, 1);     // not fixed, not low delay
                    Ue(w, 1);                            // two schedules
                    for (int set = 0; set < 2; ++set)
                        for (int k = 0; k < 2; ++k) {
                            Ue(w, set == 0 && k == 0 ? *s.hrd_value + i : 77);
                            Ue(w, 100);
                            w.Put(k, 1);
                        }
                }
            }
        }
        w.Put(0, 1);  // bitstream restriction
    }
    w.Put(0, 1).Put(1, 1);  // no extension, stop bit
    return kvxtest::EscapeNal(w.Bytes());
}

// The same for a VPS with timing information.
Data VpsNal(uint32_t num_units, uint32_t time_scale) {
    Sps s;
    BitWriter w;
    w.Put(0x4001, 16).Put(0, 4).Put(3, 2).Put(0, 6).Put(0, 3).Put(1, 1).Put(0xFFFF, 16);
    ProfileTierLevel(w, s);
    w.Put(1, 1);
    Ue(w, 4);
    Ue(w, 2);
    Ue(w, 0);
    w.Put(0, 6);
    Ue(w, 0);
    w.Put(1, 1).Put(num_units, 32).Put(time_scale, 32).Put(0, 1);
    Ue(w, 0);
    w.Put(0, 1).Put(1, 1);
    return kvxtest::EscapeNal(w.Bytes());
}

HevcSpsInfo Parse(const Data& nal, int* result = nullptr) {
    HevcSpsInfo info;
    const int r = kvx::ParseHevcSps(nal.data(), nal.size(), info);
    if (result) *result = r;
    return info;
}

std::string Text(const Sps& s) {
    int r = 1;
    const HevcSpsInfo info = Parse(SpsNal(s), &r);
    return r == 0 ? kvx::HevcVideoText(info) : "refused";
}

}  // namespace

TEST(HevcSps, Lines) {
    Sps hd;
    hd.profile = 2;
    hd.level = 123;
    hd.width = 1920;
    hd.height = 1088;
    hd.window[3] = 4;  // 4:2:0: two lines a unit
    hd.depth_minus8 = 2;
    hd.vui = true;
    hd.aspect_idc = 1;
    hd.num_units = 1001;
    hd.time_scale = 60000;
    hd.hrd_value = 4999;

    Sps rext;  // 4:2:2 of 10 bits, high tier: the window counts columns in twos, lines in ones
    rext.profile = 4;
    rext.constraints = 0x1A1;
    rext.tier = 1;
    rext.level = 93;
    rext.chroma = 2;
    rext.width = 184;
    rext.height = 104;
    rext.window[1] = 2;
    rext.window[3] = 4;
    rext.depth_minus8 = 2;

    Sps full;  // 4:4:4 counts single samples
    full.profile = 4;
    full.constraints = 0x1C1;
    full.chroma = 3;
    full.window[0] = 1;
    full.window[1] = 2;
    full.window[2] = 3;

    Sps mono;
    mono.profile = 4;
    mono.constraints = 0x139;
    mono.chroma = 0;
    mono.window[3] = 1;
    mono.depth_minus8 = 4;

    Sps fields = hd;  // pictures that are fields: the frame rate is half their rate
    fields.field_seq = true;
    fields.interlaced = 1;
    fields.progressive = 0;
    fields.hrd_value.reset();

    Sps all_sets;  // every structure before the VUI, and two sub-layers
    all_sets.sub_layers_minus1 = 2;
    all_sets.scaling = all_sets.ref_sets = all_sets.long_term = all_sets.pcm = true;
    all_sets.vui = true;
    all_sets.aspect_idc = 255;
    all_sets.sar_w = 4;
    all_sets.sar_h = 3;
    all_sets.num_units = 1;
    all_sets.time_scale = 50;
    all_sets.hrd_value = 999;

    struct Case {
        Sps sps;
        const char* text;
    } cases[] = {
        {Sps{}, "176x144 Unspecified Main@2 0.000fps 0.000kbps 8Bit 4:2:0 Progressive"},
        {hd, "1920x1080 1:1 Main 10@4.1 59.940fps 1280.000kbps 10Bit 4:2:0 Progressive"},
        {rext, "180x100 Unspecified Main 4:2:2 10@3.1@High 0.000fps 0.000kbps 10Bit 4:2:2 Progressive"},
        {full, "173x141 Unspecified Main 4:4:4@2 0.000fps 0.000kbps 8Bit 4:4:4 Progressive"},
        {mono, "176x143 Unspecified Monochrome 12@2 0.000fps 0.000kbps 12Bit 4:0:0 Progressive"},
        {fields, "1920x1080 1:1 Main 10@4.1 29.970fps 0.000kbps 10Bit 4:2:0 interlace"},
        {all_sets, "176x144 4:3 Main@2 50.000fps 256.512kbps 8Bit 4:2:0 Progressive"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.sps), c.text);
}

TEST(HevcSps, AspectTexts) {
    Sps s;
    s.vui = true;
    for (const auto& [idc, text] : std::vector<std::pair<int, std::string>>{
             {0, "Unspecified"}, {2, "12:11"}, {13, "160:99"}, {14, "4:3"}, {15, "3:2"}, {16, "2:1"}, {17, "Unknown(17)"}}) {
        s.aspect_idc = idc;
        EXPECT_EQ(Parse(SpsNal(s)).aspect, text) << idc;
    }
}

// Escaped bytes are taken out before the fields are read, and a further NAL
// unit's start code ends the SPS.
TEST(HevcSps, EmulationPreventionAndStartCodes) {
    Sps s;
    s.vui = true;
    s.num_units = 1;
    s.time_scale = 25;
    Data nal = SpsNal(s);
    const uint8_t escape[3] = {0, 0, 3};
    ASSERT_NE(std::search(nal.begin(), nal.end(), std::begin(escape), std::end(escape)), nal.end());
    nal.insert(nal.end(), {0, 0, 1, 0x44, 0x01, 0xFF});
    const HevcSpsInfo info = Parse(nal);
    EXPECT_EQ(info.width, 176);
    EXPECT_DOUBLE_EQ(info.frame_rate, 25);
}

TEST(HevcSps, Refusals) {
    int r = 0;
    const Data full = SpsNal(Sps{});
    // Not an SPS, too short, cut before the bit depth.
    Data vps = full;
    vps[0] = 0x40;
    Parse(vps, &r);
    EXPECT_EQ(r, 1);
    Parse(Data(full.begin(), full.begin() + 2), &r);
    EXPECT_EQ(r, 1);
    HevcSpsInfo info = Parse(Data(full.begin(), full.begin() + 18), &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(info.codec, "");
    EXPECT_EQ(info.width, 0);
    // A chroma format beyond 4:4:4.
    Sps odd;
    odd.chroma = 4;
    Parse(SpsNal(odd), &r);
    EXPECT_EQ(r, 1);
    // Cut inside the VUI: the size stays, the rate is not read.
    Sps timed;
    timed.vui = true;
    timed.num_units = 1;
    timed.time_scale = 25;
    const Data whole = SpsNal(timed);
    info = Parse(Data(whole.begin(), whole.end() - 8), &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(info.codec, "HEVC/H.265");
    EXPECT_EQ(info.width, 176);
    EXPECT_EQ(info.frame_rate, 0);
    EXPECT_EQ(kvx::ParseHevcSps(nullptr, 10, info), 1);
}

TEST(HevcText, Profiles) {
    EXPECT_EQ(kvx::HevcProfileLevelText(1, 0, 93), "Main@3.1");
    EXPECT_EQ(kvx::HevcProfileLevelText(2, 1, 150), "Main 10@5@High");
    EXPECT_EQ(kvx::HevcProfileLevelText(3, 0, 186), "Main Still Picture@6.2");
    EXPECT_EQ(kvx::HevcProfileLevelText(4, 0, 120, 0x1F1), "Main@4");           // 8 bits, 4:2:0
    EXPECT_EQ(kvx::HevcProfileLevelText(4, 0, 120, 0x131), "Main 12@4");
    EXPECT_EQ(kvx::HevcProfileLevelText(4, 0, 120, 0x009), "Monochrome 16@4");
    EXPECT_EQ(kvx::HevcProfileLevelText(4, 0, 120, 0x1C4), "Main 4:4:4 Intra@4");
    EXPECT_EQ(kvx::HevcProfileLevelText(4, 0, 120, 0x006), "Main 4:4:4 16 Still Picture@4");
    EXPECT_EQ(kvx::HevcProfileLevelText(9, 0, 120), "Screen Extended@4");
    EXPECT_EQ(kvx::HevcProfileLevelText(40, 0, 7), "UnknownProfile(40)@UnknownLevel(7)");
    EXPECT_EQ(kvx::HevcProfileLevelText(1, 0, 0), "Main@UnknownLevel(0)");
    EXPECT_STREQ(kvx::HevcChromaText(2), "4:2:2");
    EXPECT_STREQ(kvx::HevcChromaText(7), "");
    // A profile named by its compatibility flag alone.
    Sps s;
    s.profile = 2;
    Data nal = SpsNal(s);
    nal[3] &= 0xE0;  // general_profile_idc 0
    EXPECT_EQ(Parse(nal).profile_level, "Main 10@2");
}

TEST(HevcVps, FrameRate) {
    double rate = 0;
    const Data vps = VpsNal(1, 30);
    EXPECT_EQ(kvx::ParseHevcVpsFrameRate(vps.data(), vps.size(), rate), 0);
    EXPECT_DOUBLE_EQ(rate, 30);
    const Data no_ticks = VpsNal(0, 30);
    EXPECT_EQ(kvx::ParseHevcVpsFrameRate(no_ticks.data(), no_ticks.size(), rate), 1);
    const Data sps = SpsNal(Sps{});
    EXPECT_EQ(kvx::ParseHevcVpsFrameRate(sps.data(), sps.size(), rate), 1);
}

// The decoder configuration record: the SPS found in its arrays whatever
// their order, the VPS's timing when the SPS holds none.
TEST(HevcConfig, FindsTheParameterSets) {
    auto record = [](const std::vector<std::pair<int, Data>>& arrays) {
        Data r = {1, 0x01, 0x60, 0, 0, 0, 0x90, 0, 0, 0, 0, 0, 60, 0xF0, 0, 0xFC, 0xFD, 0xF8, 0xF8, 0, 0, 0x0F};
        r.push_back(static_cast<uint8_t>(arrays.size()));
        for (const auto& [type, nal] : arrays) {
            r.insert(r.end(), {static_cast<uint8_t>(0x80 | type), 0, 1, static_cast<uint8_t>(nal.size() >> 8),
                               static_cast<uint8_t>(nal.size())});
            r.insert(r.end(), nal.begin(), nal.end());
        }
        return r;
    };
    const Data pps = {0x44, 0x01, 0xC1, 0x73, 0xD0, 0x89};
    HevcSpsInfo info;
    const Data r = record({{32, VpsNal(1, 50)}, {33, SpsNal(Sps{})}, {34, pps}});
    ASSERT_EQ(kvx::ParseHevcConfig(r.data(), r.size(), info), 0);
    EXPECT_EQ(kvx::HevcVideoText(info), "176x144 Unspecified Main@2 50.000fps 0.000kbps 8Bit 4:2:0 Progressive");

    Sps timed;
    timed.vui = true;
    timed.num_units = 1;
    timed.time_scale = 25;
    const Data reversed = record({{34, pps}, {33, SpsNal(timed)}, {32, VpsNal(1, 50)}});
    ASSERT_EQ(kvx::ParseHevcConfig(reversed.data(), reversed.size(), info = HevcSpsInfo{}), 0);
    EXPECT_DOUBLE_EQ(info.frame_rate, 25);

    // No SPS; an SPS cut by the record's end; arrays that announce more than there is.
    const Data no_sps = record({{32, VpsNal(1, 50)}, {34, pps}});
    EXPECT_EQ(kvx::ParseHevcConfig(no_sps.data(), no_sps.size(), info), 1);
    Data cut = record({{33, SpsNal(Sps{})}});
    cut.resize(23 + 5 + 10);
    EXPECT_EQ(kvx::ParseHevcConfig(cut.data(), cut.size(), info), 1);
    Data many = record({});
    many[22] = 200;
    many.insert(many.end(), {0xA1, 0xFF, 0xFF, 0x00});
    EXPECT_EQ(kvx::ParseHevcConfig(many.data(), many.size(), info), 1);
    EXPECT_EQ(kvx::ParseHevcConfig(r.data(), 22, info), 1);
}

// An Annex B stream: the SPS and VPS found among other NAL units.
TEST(HevcStream, ParameterSetsAmongOtherUnits) {
    Data stream = {0, 0, 0, 1, 0x46, 0x01, 0x50};  // access unit delimiter
    for (const Data& nal : {VpsNal(1, 24), SpsNal(Sps{}), Data{0x44, 0x01, 0xC1, 0x73}}) {
        stream.insert(stream.end(), {0, 0, 1});
        stream.insert(stream.end(), nal.begin(), nal.end());
    }
    HevcSpsInfo info;
    ASSERT_EQ(kvx::ParseHevcStream(stream.data(), stream.size(), info), 0);
    EXPECT_EQ(info.width, 176);
    EXPECT_DOUBLE_EQ(info.frame_rate, 24);
    EXPECT_EQ(kvx::ParseHevcStream(stream.data(), 40, info), 1);  // cut inside the VPS
}

// The SEI messages of a stored sample (length-prefixed NAL units): HEVC
// mastering display and light levels with an emulation prevention byte in
// the payload, AVC captions, a caption message cut by the end of the bytes,
// and nothing read past the first slice.
TEST(Hevc, SampleSeiMessages) {
    auto unit = [](std::vector<uint8_t> nal, int length_size = 4) {
        std::vector<uint8_t> out;
        for (int i = length_size - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(nal.size() >> (8 * i)));
        out.insert(out.end(), nal.begin(), nal.end());
        return out;
    };
    auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // 137: G(13250,34500) B(7500,3000) R(34000,16000) WP(15635,16450) L(10000000,50); the
    // minimum's 00 00 00 32 is stored escaped as 00 00 03 00 32.
    const std::vector<uint8_t> mastering = {0x4E, 0x01, 137, 24, 0x33, 0xC2, 0x86, 0xC4, 0x1D, 0x4C, 0x0B, 0xB8, 0x84, 0xD0,
                                            0x3E, 0x80, 0x3D, 0x13, 0x40, 0x42, 0x00, 0x98, 0x96, 0x80, 0x00, 0x00,
                                            0x03, 0x00, 0x32, 0x80};
    const std::vector<uint8_t> light = {0x4E, 0x01, 144, 4, 0x03, 0xE8, 0x01, 0x90, 0x80};
    const std::vector<uint8_t> slice = {0x26, 0x01, 0xAF};
    const std::vector<uint8_t> late_light = {0x4E, 0x01, 144, 4, 0x00, 0x10, 0x00, 0x10, 0x80};
    kvx::SeiFields hevc;
    const std::vector<uint8_t> sample = join({unit(mastering), unit(light), unit(slice), unit(late_light)});
    kvx::ReadSampleSei(sample.data(), sample.size(), 4, true, hevc);
    ASSERT_TRUE(hevc.mastering.has_value());
    EXPECT_NEAR((*hevc.mastering)[0], 0.265, 1e-6);
    EXPECT_NEAR((*hevc.mastering)[8], 1000, 1e-6);
    EXPECT_NEAR((*hevc.mastering)[9], 0.005, 1e-6);
    EXPECT_EQ(hevc.max_cll, 1000);  // the message after the slice is not read
    EXPECT_EQ(hevc.max_fall, 400);

    const std::vector<uint8_t> captions = {0x06, 0x04, 0x0B, 0xB5, 0x00, 0x31, 'G', 'A', '9', '4', 0x03, 0xC1, 0xFF, 0xFC, 0x80};
    for (const size_t cut : {captions.size(), size_t{11}}) {  // whole, and cut inside the payload
        const std::vector<uint8_t> avc = unit(std::vector<uint8_t>(captions.begin(), captions.begin() + static_cast<long>(cut)), 2);
        kvx::SeiFields s;
        kvx::ReadSampleSei(avc.data(), avc.size(), 2, false, s);
        EXPECT_TRUE(s.captions) << cut;
    }
    kvx::SeiFields none;
    const std::vector<uint8_t> avc_slice = unit({0x65, 0x88, 0x84}, 4);
    kvx::ReadSampleSei(avc_slice.data(), avc_slice.size(), 4, false, none);
    EXPECT_FALSE(none.captions || none.mastering || none.max_cll);
}
