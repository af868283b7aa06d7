// SPDX-License-Identifier: MIT
// AVC sequence parameter sets built bit by bit, and the SPS of every real
// H.264 sample checked against what ffprobe says of it.
#include "mp4_avi_flv_asf/avc.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "test_support.h"

using kvx::AvcSpsInfo;
using kvx::ParseAvcSps;
using kvx::SpsParseState;
using kvxtest::BitWriter;
using kvxtest::Ue;

namespace {

// Signed Exp-Golomb through Ue: a positive v maps to 2v − 1 and the rest to −2v, so 3 becomes 5,
// −1 becomes 2 and 0 stays 0.
void Se(BitWriter& w, int v) { Ue(w, v > 0 ? 2 * v - 1 : -2 * v); }

// NAL HRD fields. With the defaults the first schedule's rate is (1999 + 1) << (6 + 0) = 128000
// bits per second, marked constant.
struct Hrd {
    int cpb_cnt_minus1 = 0, bit_rate_scale = 0, bit_rate_value_minus1 = 1999, cbr = 1;
};

// The fields of an SPS; the defaults make a 176x144 High@3 stream.
struct Sps {
    // Profile 100 is High and level 30 prints as 3. Chroma 1 is 4:2:0, and luma_minus8 also sets
    // the chroma depth.
    int profile = 100, level = 30, chroma = 1, luma_minus8 = 0;
    // Scaling lists when set: one entry per list, empty for a list not present.
    std::optional<std::vector<std::vector<int>>> scaling;
    // 0 writes the order count LSB length, 1 writes the offsets and the cycle, and any other value
    // writes nothing more.
    int poc_type = 0;
    std::vector<int> poc_cycle;
    // Width in macroblocks and height in map units. A map unit is one macroblock row when
    // frame_mbs_only is set and two rows otherwise, so 11 by 9 gives 176x144.
    int width_mbs = 11, height_units = 9, frame_mbs_only = 1;
    int crop[4] = {0, 0, 0, 0};  // left, right, top, bottom
    bool vui = false;
    // sar_w and sar_h matter only for aspect_idc 255, the extended SAR.
    int aspect_idc = -1, sar_w = 0, sar_h = 0;
    // A negative num_units leaves out timing info; time_scale is written only alongside it.
    int64_t num_units = -1, time_scale = 0;
    std::optional<Hrd> nal;
    bool restriction = false;
};

// The RBSP with its NAL header, not yet escaped.
std::vector<uint8_t> Rbsp(const Sps& s) {
    BitWriter w;
    // NAL header 0x67 (reference idc 3, type 7), profile, zero constraint flags, then level.
    w.Put(0x67, 8).Put(s.profile, 8).Put(0, 8).Put(s.level, 8);
    Ue(w, 0);
    // Only these profiles carry the chroma, depth and scaling fields. 118 is among them, although
    // its text is UnknownProfile(118).
    const bool high = s.profile == 100 || s.profile == 110 || s.profile == 122 || s.profile == 244 || s.profile == 118;
    if (high) {
        Ue(w, s.chroma);
        // separate_colour_plane_flag exists only for chroma 3.
        if (s.chroma == 3) w.Put(0, 1);
        Ue(w, s.luma_minus8);
        Ue(w, s.luma_minus8);
        // qpprime_y_zero_transform_bypass_flag, then seq_scaling_matrix_present_flag.
        w.Put(0, 1);
        w.Put(s.scaling ? 1 : 0, 1);
        if (s.scaling) {
            for (const std::vector<int>& list : *s.scaling) {
                w.Put(list.empty() ? 0 : 1, 1);
                // Deltas are written exactly as given, so each list must stop where the parser
                // stops. That is after 16 or 64 entries, or where the running scale, starting at
                // 8, reaches 0 mod 256.
                for (int delta : list) Se(w, delta);
            }
        }
    }
    // log2_max_frame_num_minus4, then the order count type.
    Ue(w, 0);
    Ue(w, s.poc_type);
    if (s.poc_type == 0) Ue(w, 2);
    if (s.poc_type == 1) {
        // delta_pic_order_always_zero_flag 0 and the two offsets −1 and 3, then the cycle length
        // and one signed offset per entry.
        w.Put(0, 1);
        Se(w, -1);
        Se(w, 3);
        Ue(w, static_cast<uint32_t>(s.poc_cycle.size()));
        for (int v : s.poc_cycle) Se(w, v);
    }
    // max_num_ref_frames 4, then gaps_in_frame_num_value_allowed_flag 0.
    Ue(w, 4);
    w.Put(0, 1);
    Ue(w, s.width_mbs - 1);
    Ue(w, s.height_units - 1);
    w.Put(s.frame_mbs_only, 1);
    // mb_adaptive_frame_field_flag is present only when field coding is allowed;
    // direct_8x8_inference_flag follows.
    if (!s.frame_mbs_only) w.Put(1, 1);
    w.Put(1, 1);
    // Crop offsets are written only when any is non-zero, in the order left, right, top, bottom.
    const bool crop = s.crop[0] || s.crop[1] || s.crop[2] || s.crop[3];
    w.Put(crop, 1);
    if (crop)
        for (int c : s.crop) Ue(w, c);
    w.Put(s.vui, 1);
    if (s.vui) {
        // The VUI fields that come before timing_info_present_flag, built from the aspect fields.
        kvxtest::PutVuiStart(w, s.aspect_idc, s.sar_w, s.sar_h, 0);
        w.Put(s.num_units >= 0, 1);
        // num_units_in_tick, time_scale and fixed_frame_rate_flag. The expected rate is time_scale
        // / (2 × num_units), so 60000 / 1001 / 2 ≈ 29.97.
        if (s.num_units >= 0) w.Put(static_cast<uint32_t>(s.num_units), 32).Put(static_cast<uint32_t>(s.time_scale), 32).Put(1, 1);
        w.Put(s.nal.has_value(), 1);
        if (s.nal) {
            Ue(w, s.nal->cpb_cnt_minus1);
            // bit_rate_scale, then cpb_size_scale 3.
            w.Put(s.nal->bit_rate_scale, 4).Put(3, 4);
            // At most 32 schedules are written whatever cpb_cnt_minus1 says. A count of 40
            // therefore writes 32 entries for the parser to flag.
            for (int i = 0; i <= std::min(s.nal->cpb_cnt_minus1, 31); ++i) {
                // Schedule i gets bit_rate_value_minus1 + i and a cpb size of 5000; only the first
                // may be constant rate.
                Ue(w, s.nal->bit_rate_value_minus1 + i);
                Ue(w, 5000);
                w.Put(i == 0 ? s.nal->cbr : 0, 1);
            }
            // The four HRD delay and offset lengths.
            w.Put(23, 5).Put(23, 5).Put(23, 5).Put(24, 5);
        }
        w.Put(0, 1);  // no VCL HRD
        // low_delay_hrd_flag exists only when an HRD is present.
        if (s.nal) w.Put(0, 1);
        w.Put(0, 1);  // pic_struct_present_flag
        w.Put(s.restriction, 1);
        if (s.restriction) {
            // motion_vectors_over_pic_boundaries_flag, then six ue fields ending with
            // max_dec_frame_buffering 4.
            w.Put(1, 1);
            for (int i = 0; i < 6; ++i) Ue(w, i == 5 ? 4 : 1);
        }
    }
    w.Put(1, 1);  // rbsp stop bit
    return w.Bytes();
}

struct Parsed {
    AvcSpsInfo info;
    SpsParseState state;
};

// The parser's return value is not checked; the tests read info and state instead.
Parsed Parse(const std::vector<uint8_t>& bytes) {
    Parsed p;
    ParseAvcSps(bytes.data(), bytes.size(), p.info, p.state);
    return p;
}

// Starts from the defaults and applies one change, so each case states only its differences.
Sps With(std::function<void(Sps&)> change) {
    Sps s;
    change(s);
    return s;
}

// A VUI with an explicit pixel ratio, timing and a NAL HRD.
Sps WithVuiAndHrd(int sar_w, int sar_h, int64_t num_units, int64_t time_scale) {
    return With([&](Sps& s) {
        s.vui = true;
        s.aspect_idc = 255;
        s.sar_w = sar_w;
        s.sar_h = sar_h;
        s.num_units = num_units;
        s.time_scale = time_scale;
        s.nal = Hrd{};
    });
}

}  // namespace

TEST(AvcSps, FieldsOfBuiltParameterSets) {
    struct Case {
        const char* what;
        Sps sps;
        int width, height, bit_depth;
        const char* profile_level;
        const char* aspect;
        double frame_rate;
        int frame_mbs_only;
    };
    // A 4:2:0 crop unit is 2 pixels across and 2 lines down, doubled down for fields. So 68 rows
    // (1088) less 4 units gives 1080, and 34 field map units give 1088 less 2 × 4 lines. 4:4:4
    // crops by single lines, 4:2:2 by 2 across and 1 down (272 − 2 = 270), and monochrome by one
    // pixel each way (176 − 3, 144 − 1).
    const Case cases[] = {
        {"baseline reads no chroma fields", With([](Sps& s) { s.profile = 66; s.level = 30; s.width_mbs = 20; s.height_units = 15; }),
         320, 240, 8, "Baseline@3", "Unspecified", 0, 1},
        {"high 10 keeps its luma depth", With([](Sps& s) { s.profile = 110; s.level = 41; s.luma_minus8 = 2; }),
         176, 144, 10, "High 10@4.1", "Unspecified", 0, 1},
        {"1080p: 68 rows, bottom crop 4", With([](Sps& s) { s.width_mbs = 120; s.height_units = 68; s.crop[3] = 4; s.level = 40; }),
         1920, 1080, 8, "High@4", "Unspecified", 0, 1},
        {"1080i: 34 map units, bottom crop 2", With([](Sps& s) { s.width_mbs = 120; s.height_units = 34; s.frame_mbs_only = 0; s.crop[3] = 2; }),
         1920, 1080, 8, "High@3", "Unspecified", 0, 0},
        {"side crop, progressive", With([](Sps& s) { s.crop[0] = 1; s.crop[1] = 2; }), 170, 144, 8, "High@3", "Unspecified", 0, 1},
        // Crop offsets count in chroma samples of the stream's own format.
        {"4:4:4 1080p: bottom crop 8 lines", With([](Sps& s) { s.profile = 244; s.chroma = 3; s.width_mbs = 120; s.height_units = 68; s.crop[3] = 8; }),
         1920, 1080, 8, "High 4:4:4@3", "Unspecified", 0, 1},
        {"4:2:2 480x270: bottom crop 2 lines", With([](Sps& s) { s.profile = 122; s.chroma = 2; s.width_mbs = 30; s.height_units = 17; s.crop[3] = 2; }),
         480, 270, 8, "High 4:2:2@3", "Unspecified", 0, 1},
        {"4:2:2 interlaced: two lines a unit", With([](Sps& s) { s.profile = 122; s.chroma = 2; s.width_mbs = 120; s.height_units = 34; s.frame_mbs_only = 0; s.crop[0] = 1; s.crop[3] = 4; }),
         1918, 1080, 8, "High 4:2:2@3", "Unspecified", 0, 0},
        {"monochrome: one pixel a unit", With([](Sps& s) { s.chroma = 0; s.crop[1] = 3; s.crop[3] = 1; }),
         173, 143, 8, "High@3", "Unspecified", 0, 1},
        {"side crop, interlaced", With([](Sps& s) { s.crop[0] = 1; s.crop[1] = 2; s.frame_mbs_only = 0; s.height_units = 5; }),
         170, 160, 8, "High@3", "Unspecified", 0, 0},
        {"29.97 fps", With([](Sps& s) { s.vui = true; s.num_units = 1001; s.time_scale = 60000; }),
         176, 144, 8, "High@3", "Unspecified", 60000 / 1001.0 / 2, 1},
        {"25 fps and a square pixel", With([](Sps& s) { s.vui = true; s.aspect_idc = 1; s.num_units = 1; s.time_scale = 50; }),
         176, 144, 8, "High@3", "1:1", 25, 1},
        {"no ticks, no rate", With([](Sps& s) { s.vui = true; s.num_units = 0; s.time_scale = 50; }),
         176, 144, 8, "High@3", "Unspecified", 0, 1},
        {"extended SAR", With([](Sps& s) { s.vui = true; s.aspect_idc = 255; s.sar_w = 4; s.sar_h = 3; }),
         176, 144, 8, "High@3", "4:3", 0, 1},
        {"aspect idc 17", With([](Sps& s) { s.vui = true; s.aspect_idc = 17; s.restriction = true; }),
         176, 144, 8, "High@3", "Unknown(17)", 0, 1},
        {"unknown level", With([](Sps& s) { s.level = 9; }), 176, 144, 8, "High@UnknownLevel(9)", "Unspecified", 0, 1},
        {"profile 118 is parsed with the high fields", With([](Sps& s) { s.profile = 118; s.chroma = 3; s.luma_minus8 = 1; }),
         176, 144, 9, "UnknownProfile(118)@3", "Unspecified", 0, 1},
        {"picture order type 1 with its cycle", With([](Sps& s) { s.poc_type = 1; s.poc_cycle = {2, -2, 7}; }),
         176, 144, 8, "High@3", "Unspecified", 0, 1},
        {"scaling lists, some ending early", With([](Sps& s) {
             // Eight lists for 4:2:0. {-8} ends at once (8 − 8 = 0), {0, -8} after two, and {4, 4,
             // -16} after three (12, 16, 0). The 16 and 64 entries fill list 2, a 4x4 list, and
             // list 6, an 8x8 list.
             s.scaling = std::vector<std::vector<int>>{{-8}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
                                                       {0, -8}, {}, {}, std::vector<int>(64, 1), {4, 4, -16}};
         }),
         176, 144, 8, "High@3", "Unspecified", 0, 1},
        {"4:4:4 with twelve scaling lists", With([](Sps& s) {
             // Chroma 3 has twelve lists, six of them 8x8; the last is written in full with 64
             // entries.
             s.profile = 244;
             s.chroma = 3;
             s.scaling = std::vector<std::vector<int>>(12, std::vector<int>{-8});
             (*s.scaling)[11] = std::vector<int>(64, 1);
         }),
         176, 144, 8, "High 4:4:4@3", "Unspecified", 0, 1},
    };
    // Frame rate is time_scale / (2 × num_units), so 50 / 2 = 25; a zero tick count gives rate 0.
    for (const Case& c : cases) {
        Parsed p = Parse(kvxtest::EscapeNal(Rbsp(c.sps)));
        EXPECT_EQ(p.info.codec, "AVC/H.264") << c.what;
        EXPECT_EQ(p.info.width, c.width) << c.what;
        EXPECT_EQ(p.info.height, c.height) << c.what;
        EXPECT_EQ(p.info.bit_depth, c.bit_depth) << c.what;
        EXPECT_EQ(p.info.profile_level, c.profile_level) << c.what;
        EXPECT_EQ(p.info.aspect, c.aspect) << c.what;
        EXPECT_DOUBLE_EQ(p.info.frame_rate, c.frame_rate) << c.what;
        EXPECT_EQ(p.info.frame_mbs_only, c.frame_mbs_only) << c.what;
        // overbuf stays 0 when the parse ends within the given bytes.
        EXPECT_EQ(p.state.overbuf, 0) << c.what;
    }
}

TEST(AvcSps, HrdBitRateAndScheduleOverflow) {
    Sps s;
    s.vui = true;
    s.num_units = 1;
    s.time_scale = 60;
    s.nal = Hrd{};
    Parsed p = Parse(kvxtest::EscapeNal(Rbsp(s)));
    // The rate is (1999 + 1) << 6 with scale 0, and the frame rate is 60 / (2 × 1).
    EXPECT_DOUBLE_EQ(p.info.bit_rate, 64.0 * 2000);
    EXPECT_EQ(p.info.cbr, 1);
    EXPECT_DOUBLE_EQ(p.info.frame_rate, 30);
    EXPECT_NE(p.state.before_nal, 0u);

    s.nal = Hrd{40, 2, 999, 0};  // 41 schedules: more than H.264 allows
    p = Parse(kvxtest::EscapeNal(Rbsp(s)));
    // The writer stops at 32 schedules, but the parser flags the stated count. The bit rate comes
    // from the first schedule: (999 + 1) << (6 + 2).
    EXPECT_EQ(p.state.cpb_overflow, 1);
    EXPECT_DOUBLE_EQ(p.info.bit_rate, 256.0 * 1000);
    // The overflow does not keep the codec from being filled in.
    EXPECT_EQ(p.info.codec, "AVC/H.264");
}

// 00 00 03 inside the SPS is dropped before fields are read: the timing
// fields 00000001 and 00000032 need it.
TEST(AvcSps, EmulationPreventionBytes) {
    std::vector<uint8_t> rbsp = Rbsp(WithVuiAndHrd(0, 0, 1, 50));
    std::vector<uint8_t> escaped = kvxtest::EscapeNal(rbsp);
    // At least two escape bytes must have been inserted, or their removal would go untested.
    ASSERT_GE(escaped.size(), rbsp.size() + 2);
    Parsed p = Parse(escaped);
    // aspect_idc 255 with 0:0 is reported as written.
    EXPECT_EQ(p.info.aspect, "0:0");
    EXPECT_DOUBLE_EQ(p.info.frame_rate, 25);
    EXPECT_DOUBLE_EQ(p.info.bit_rate, 128000);
    EXPECT_EQ(p.state.overbuf, 0);

    // A further NAL unit's start code ends the SPS.
    escaped.insert(escaped.end(), {0, 0, 1, 0x68, 0xFF, 0xFF});
    EXPECT_DOUBLE_EQ(Parse(escaped).info.bit_rate, 128000);
}

TEST(AvcSps, TruncatedParameterSets) {
    // 16:11, 1001/48000 and an HRD. Timing comes after the aspect, so a cut can land between them.
    std::vector<uint8_t> full = kvxtest::EscapeNal(Rbsp(WithVuiAndHrd(16, 11, 1001, 48000)));

    // Cut inside the timing fields: size and profile stand, the aspect read
    // before stands, the rate is dropped.
    Parsed p = Parse(std::vector<uint8_t>(full.begin(), full.begin() + 22));
    EXPECT_EQ(p.state.overbuf, 1);
    EXPECT_EQ(p.info.codec, "AVC/H.264");
    EXPECT_EQ(p.info.width, 176);
    EXPECT_EQ(p.info.height, 144);
    EXPECT_EQ(p.info.profile_level, "High@3");
    EXPECT_EQ(p.info.aspect, "16:11");
    EXPECT_EQ(p.info.frame_rate, 0);
    EXPECT_GT(p.state.before_vui, 0u);

    // Cut inside the aspect: "Unspecified".
    p = Parse(std::vector<uint8_t>(full.begin(), full.begin() + 9));
    EXPECT_EQ(p.info.codec, "AVC/H.264");
    EXPECT_EQ(p.info.aspect, "Unspecified");

    // Cut before the picture size is complete: nothing is filled in.
    for (size_t cut : {size_t{1}, size_t{4}, size_t{6}, size_t{8}}) {
        // lastpos is a bit position beyond the 8 × cut bits given, since the read ran past the
        // end.
        p = Parse(std::vector<uint8_t>(full.begin(), full.begin() + cut));
        EXPECT_EQ(p.state.overbuf, 1) << cut;
        EXPECT_EQ(p.info.codec, "") << cut;
        EXPECT_EQ(p.info.width, 0) << cut;
        EXPECT_GT(p.state.lastpos, 8 * cut) << cut;
    }

    // Empty input touches neither record.
    p = Parse({});
    EXPECT_EQ(p.state.spslength, 0u);
    EXPECT_EQ(p.info.codec, "");

    // Counts far beyond what the input holds end at its end.
    BitWriter w;
    // Baseline has no high fields, so the order count type comes sooner: sps id 0, frame num
    // length 0, then type 1.
    w.Put(0x67, 8).Put(66, 8).Put(0, 8).Put(30, 8);
    Ue(w, 0);
    Ue(w, 0);
    Ue(w, 1);  // picture order type 1
    w.Put(0, 1);
    Se(w, 0);
    Se(w, 0);
    Ue(w, 0x7FFFFFF0);  // cycle length
    // Only 16 bits follow a cycle of 0x7FFFFFF0 entries. The parser must stop at the end of the
    // bytes rather than run the full count.
    w.Put(0xFFFF, 16);
    p = Parse(w.Bytes());
    EXPECT_EQ(p.state.overbuf, 1);
    EXPECT_EQ(p.info.codec, "");
    p = Parse(std::vector<uint8_t>(64, 0));  // a ue whose zeros run to the end
    EXPECT_EQ(p.state.overbuf, 1);
    EXPECT_EQ(p.info.codec, "");
}

// The note the MP4 and transport stream reports carry for a parse cut by
// the end of its bytes or with too many HRD schedules.
TEST(AvcSps, NotesText) {
    SpsParseState state;
    EXPECT_EQ(kvx::SpsNotesText(state), "");
    state.overbuf = 1;
    state.lastpos = 180;
    state.spslength = 176;
    // The note reads lastpos/spslength.
    EXPECT_EQ(kvx::SpsNotesText(state), "SPS 180/176");
    state.cpb_overflow = 1;
    // The cpb_cnt_minus1 note comes first, then a comma and the size note.
    EXPECT_EQ(kvxtest::Utf8(kvx::SpsNotesText(state)), "SPS解析でcpb_cnt_minus1に異常あり,SPS 180/176");
    state.overbuf = 0;
    EXPECT_EQ(kvxtest::Utf8(kvx::SpsNotesText(state)), "SPS解析でcpb_cnt_minus1に異常あり");
}

TEST(AvcSps, ProfileLevelAndAspectTexts) {
    // Levels divide by ten with no decimal for a whole number: 41 is 4.1, 50 is 5.
    EXPECT_EQ(kvx::AvcProfileLevelText(100, 41), "High@4.1");
    EXPECT_EQ(kvx::AvcProfileLevelText(77, 50), "Main@5");
    EXPECT_EQ(kvx::AvcProfileLevelText(88, 13), "Extended@1.3");
    EXPECT_EQ(kvx::AvcProfileLevelText(122, 52), "High 4:2:2@5.2");
    EXPECT_EQ(kvx::AvcProfileLevelText(100, 60), "High@6");
    EXPECT_EQ(kvx::AvcProfileLevelText(100, 61), "High@6.1");
    EXPECT_EQ(kvx::AvcProfileLevelText(100, 62), "High@6.2");
    // 63 and 14 are not H.264 levels, whichever profile is given.
    EXPECT_EQ(kvx::AvcProfileLevelText(100, 63), "High@UnknownLevel(63)");
    EXPECT_EQ(kvx::AvcProfileLevelText(244, 14), "High 4:4:4@UnknownLevel(14)");
    EXPECT_EQ(kvx::AvcProfileLevelText(0, 10), "UnknownProfile(0)@1");
    // aspect_ratio_idc 0 is Unspecified, 13 is the last known ratio, and 14 is unknown.
    EXPECT_EQ(kvx::AvcAspectText(0), "Unspecified");
    EXPECT_EQ(kvx::AvcAspectText(13), "160:99");
    EXPECT_EQ(kvx::AvcAspectText(14), "Unknown(14)");
}

// The first SPS of a file: in an avcC record (MP4, Matroska) or after a
// start code (AVI, transport streams).
std::vector<uint8_t> FirstSps(const std::vector<uint8_t>& d) {
    // avcC pattern: version 1, 0xFF for 4-byte lengths, 0xE1 for one SPS, a 16-bit length, a type
    // 7 header, and an SPS profile equal to the record's profile byte. The NAL unit is returned
    // from its header on.
    for (size_t i = 0; i + 9 < d.size(); ++i) {
        if (d[i] == 1 && d[i + 4] == 0xFF && d[i + 5] == 0xE1 && (d[i + 8] & 0x1F) == 7 && d[i + 9] == d[i + 1]) {
            size_t len = size_t{d[i + 6]} << 8 | d[i + 7];
            // The stated length must fit within the file, or the search goes on.
            if (i + 8 + len <= d.size()) return {d.begin() + i + 8, d.begin() + i + 8 + len};
        }
    }
    // Otherwise a 00 00 01 start code before a type 7 header. Up to 256 bytes are taken, since the
    // parser stops at the next start code.
    for (size_t i = 0; i + 4 < d.size(); ++i)
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1 && (d[i + 3] & 0x1F) == 7)
            return {d.begin() + i + 3, d.begin() + std::min(d.size(), i + 3 + 256)};
    // Empty when neither form is found, which fails the assertion in the test.
    return {};
}

// Size, profile and level of every H.264 sample as ffprobe gave them
// (ffprobe -show_entries stream=profile,level,width,height).
TEST(AvcSps, RealSamplesAgreeWithFfprobe) {
    struct Probe {
        const char* sample;
        int width, height;
        const char* profile_level;  // ffprobe's profile and level 11
    };
    const Probe probes[] = {
        {"avi_h264_mp3vbr.avi", 176, 144, "High@1.1"},
        {"avi_gst_h264_pcm.avi", 176, 144, "High 4:4:4@1.1"},  // "High 4:4:4 Predictive"
        {"m2ts_h264_ac3.m2ts", 176, 144, "High@1.1"},
        {"mkv_h264_ac3_mkvmerge.mkv", 176, 144, "High@1.1"},
        {"mp4_fragmented.mp4", 176, 144, "High@1.1"},
        {"mp4_h264_aac.mp4", 176, 144, "High@1.1"},
    };
    for (const Probe& probe : probes) {
        std::vector<uint8_t> sps = FirstSps(kvxtest::ReadFile(kvxtest::SamplePath(probe.sample)));
        ASSERT_FALSE(sps.empty()) << probe.sample;
        // The bytes go to the parser as found in the file, escapes still in place.
        Parsed p = Parse(sps);
        EXPECT_EQ(p.info.width, probe.width) << probe.sample;
        EXPECT_EQ(p.info.height, probe.height) << probe.sample;
        EXPECT_EQ(p.info.profile_level, probe.profile_level) << probe.sample;
        EXPECT_EQ(p.state.overbuf, 0) << probe.sample;
    }
}
