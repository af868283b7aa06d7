// SPDX-License-Identifier: MIT
// AV1 sequence headers and configuration records, and VP9 configuration
// records, Matroska codec features and key frame headers, built bit by bit;
// and the AV1 and VP9 samples checked against what ffprobe says of them.
#include <gtest/gtest.h>

#include <regex>

#include "mp4_avi_flv_asf/av1.h"
#include "mp4_avi_flv_asf/vp9.h"
#include "record.h"
#include "test_support.h"

using kvx::Av1Config;
using kvx::Vp9Config;
using kvxtest::BitWriter;
using Data = std::vector<uint8_t>;

namespace {

// One operating point: its 5-bit level index and the tier bit. The tier bit is written only for a
// level index above 7. The default index 8 is what Av1Text reports as 4.0.
struct OperatingPoint {
    int level = 8, tier = 0;
};

// The fields of an AV1 sequence header; the defaults make Main@4.0 4:2:0 8-bit 1920x1080.
struct SequenceHeader {
    int profile = 0;
    bool reduced_still_picture = false;
    bool timing = false, decoder_model = false, initial_display_delay = false;
    // One operating point with the defaults. A reduced still picture header writes only the first
    // point's level, and the two-point case shows that the text takes the first point's level.
    std::vector<OperatingPoint> points = {{}};
    int width = 1920, height = 1080;
    bool frame_ids = false, order_hint = true;
    bool high_bitdepth = false, twelve_bit = false, monochrome = false;
    int primaries = -1, transfer = 2, matrix = 2;  // -1: no colour description
    int subsampling_x = 1, subsampling_y = 0;      // written for 12-bit Professional only
};

// Writes the fields of an AV1 sequence header OBU payload in bitstream order, without the OBU
// header, and uses constant values for everything SequenceHeader leaves out. The result is either
// fed straight to ParseAv1SequenceHeader or wrapped by Obu.
Data SequenceHeaderPayload(const SequenceHeader& h) {
    BitWriter w;
    // seq_profile in 3 bits, still_picture 0, then reduced_still_picture_header. That last flag
    // replaces all the timing and operating point fields with a single 5-bit level.
    w.Put(h.profile, 3).Put(0, 1).Put(h.reduced_still_picture, 1);
    if (h.reduced_still_picture) {
        w.Put(h.points[0].level, 5);
    } else {
        w.Put(h.timing, 1);
        if (h.timing) {
            // Timing info: 1001 ticks of a 60000 Hz clock and equal_picture_interval set, followed
            // by one uvlc code in five bits.
            w.Put(1001, 32).Put(60000, 32).Put(1, 1).Put(0b00101, 5);  // equal interval: uvlc 3
            w.Put(h.decoder_model, 1);
            // decoder_model_info gives a buffer delay length of 23 + 1 = 24 bits, which is why
            // each operating point below writes its two delays in 24 bits. The parser must carry
            // these lengths to stay in step.
            if (h.decoder_model) w.Put(23, 5).Put(90000, 32).Put(31, 5).Put(31, 5);
        }
        w.Put(h.initial_display_delay, 1);
        // operating_points_cnt_minus_1: one point is written as 0, two as 1.
        w.Put(static_cast<uint32_t>(h.points.size() - 1), 5);
        for (const OperatingPoint& p : h.points) {
            // A fixed operating_point_idc, then seq_level_idx. The tier bit follows only above
            // level index 7, so the case with level 13 and tier 1 reads as 5.1(High).
            w.Put(0x103, 12).Put(p.level, 5);
            if (p.level > 7) w.Put(p.tier, 1);
            // Per-point decoder model: the present flag, encoder and decoder buffer delays in the
            // 24 bits set above, and the low delay flag. The optional 4-bit initial display delay
            // comes after.
            if (h.decoder_model) w.Put(1, 1).Put(0xABCDE, 24).Put(0x12345, 24).Put(1, 1);
            if (h.initial_display_delay) w.Put(1, 1).Put(9, 4);
        }
    }
    // Width and height each take 15 + 1 = 16 bits and are stored minus one, so 1920 is written as
    // 1919.
    w.Put(15, 4).Put(15, 4).Put(h.width - 1, 16).Put(h.height - 1, 16);
    if (!h.reduced_still_picture) {
        w.Put(h.frame_ids, 1);
        // Frame id lengths: 7 more bits the parser has to skip before the superblock flags.
        if (h.frame_ids) w.Put(12, 4).Put(5, 3);
    }
    w.Put(0b011, 3);
    if (!h.reduced_still_picture) {
        // Four inter tool flags, then enable_order_hint. The jnt_comp and ref_frame_mvs bits and
        // the 3-bit order hint length exist only when order hints are on; the reserved level case
        // turns them off.
        w.Put(0b1111, 4).Put(h.order_hint, 1);
        if (h.order_hint) w.Put(0b11, 2);
        w.Put(1, 1).Put(1, 1);  // screen content tools and integer mv chosen per frame
        if (h.order_hint) w.Put(6, 3);
    }
    w.Put(0b011, 3);
    // Colour configuration.
    w.Put(h.high_bitdepth, 1);
    // twelve_bit exists only for profile 2 with high_bitdepth, so only profile 2 can reach 12
    // bits.
    if (h.profile == 2 && h.high_bitdepth) w.Put(h.twelve_bit, 1);
    // Profile 1 has no mono_chrome bit, as the High profile case checks; every other profile
    // writes it.
    if (h.profile != 1) w.Put(h.monochrome, 1);
    // color_description_present_flag. A primaries value below zero leaves out all three codes.
    w.Put(h.primaries >= 0, 1);
    if (h.primaries >= 0) w.Put(h.primaries, 8).Put(h.transfer, 8).Put(h.matrix, 8);
    // Primaries 1, transfer 13 and matrix 0 together skip color_range and the subsampling bits.
    // The parser must then assume 4:4:4 on its own, as the sRGB case expects.
    const bool srgb = h.primaries == 1 && h.transfer == 13 && h.matrix == 0;
    // Monochrome writes only color_range and nothing about chroma. Its case sets primaries 1 so
    // that a colour description precedes it.
    if (h.monochrome) {
        w.Put(0, 1);
    } else if (!srgb) {
        w.Put(1, 1);  // color_range
        // Only 12-bit Professional states its subsampling. Otherwise the profile fixes it, as the
        // cases show: 4:2:0 for profile 0, 4:4:4 for profile 1, and 4:2:2 for profile 2 at 10
        // bits.
        if (h.profile == 2 && h.twelve_bit) {
            w.Put(h.subsampling_x, 1);
            // subsampling_y is written only when subsampling_x is 1, so x = 0 means 4:4:4.
            if (h.subsampling_x) w.Put(h.subsampling_y, 1);
        }
        w.Put(0, 2).Put(0, 1);  // chroma_sample_position, separate_uv_delta_q
    }
    w.Put(0, 1).Put(1, 1);  // film grain, trailing bit
    return w.Bytes();
}

// An OBU with its size field; `extension` adds the extension byte.
Data Obu(int type, const Data& payload, bool extension = false) {
    // OBU header: type in bits 6 to 3, extension flag 0x04 and has_size_field 0x02. Type 1 with a
    // size field gives 0x0A.
    Data b = {static_cast<uint8_t>(type << 3 | (extension ? 4 : 0) | 2)};
    // A fixed extension byte, which the parser must step over before it reaches the size field.
    if (extension) b.push_back(0x08);
    size_t size = payload.size();
    // LEB128 takes 7 bits a byte, low group first, with the high bit set while more follow. For
    // example, 300 gives 0xAC 0x02, and the do loop still writes a single 0x00 for an empty
    // payload.
    do {  // leb128
        uint8_t byte = size & 0x7F;
        size >>= 7;
        b.push_back(static_cast<uint8_t>(byte | (size != 0 ? 0x80 : 0)));
    } while (size != 0);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// An av1C record: its four fixed bytes, then the OBUs.
Data Av1C(int profile, int level, int tier, int bits, bool mono, int sub_x, int sub_y, const Data& obus = {}) {
    // 0x81 is the marker bit plus version 1. Byte 1 is the profile then the 5-bit level (profile
    // 2, level 5 gives 0x45). Byte 2 packs tier, high_bitdepth, twelve_bit (12 sets both),
    // monochrome and the two subsampling bits, leaving chroma sample position 0.
    Data b = {0x81, static_cast<uint8_t>(profile << 5 | level),
              static_cast<uint8_t>(tier << 7 | (bits > 8) << 6 | (bits == 12) << 5 | mono << 4 | sub_x << 3 | sub_y << 2),
              0x00};
    b.insert(b.end(), obus.begin(), obus.end());
    return b;
}

// Pairs ParseAv1SequenceHeader's return, which every case expects to be 0, with the configuration
// it filled.
struct Av1Result {
    int status;
    Av1Config config;
};

// Parses the bare payload, with no OBU header or size field before it.
Av1Result Header(const SequenceHeader& h) {
    Av1Result r;
    const Data payload = SequenceHeaderPayload(h);
    r.status = kvx::ParseAv1SequenceHeader(payload.data(), payload.size(), r.config);
    return r;
}

}  // namespace

TEST(Av1, SequenceHeaders) {
    struct Case {
        const char* what;
        SequenceHeader header;
        const char* text;
        int bit_depth;
    };
    // Starts from the defaults and applies one lambda, so each case states only what it changes.
    auto with = [](auto change) {
        SequenceHeader h;
        change(h);
        return h;
    };
    const Case cases[] = {
        {"Main 4:2:0", {}, "AV1 Main@4.0 4:2:0", 8},
        {"10-bit, high tier", with([](SequenceHeader& h) { h.high_bitdepth = true; h.points = {{13, 1}}; }),
         "AV1 Main@5.1(High) 4:2:0", 10},
        {"timing, decoder model, display delay, two operating points",
         with([](SequenceHeader& h) {
             // Timing, a decoder model and display delays on both points put many variable fields
             // before the size, which must still read as 1920x1080. The text takes the first
             // point's level index 9, which is 4.1.
             h.timing = h.decoder_model = h.initial_display_delay = true;
             h.points = {{9, 0}, {4, 0}};
             h.frame_ids = true;
         }),
         "AV1 Main@4.1 4:2:0", 8},
        {"High profile: 4:4:4, no monochrome bit", with([](SequenceHeader& h) { h.profile = 1; h.high_bitdepth = true; }),
         "AV1 High@4.0 4:4:4", 10},
        {"Professional 12-bit 4:2:2", with([](SequenceHeader& h) {
             // 12-bit Professional is the only form that writes subsampling bits; x 1, y 0 gives
             // 4:2:2.
             h.profile = 2;
             h.high_bitdepth = h.twelve_bit = true;
             h.subsampling_x = 1;
             h.subsampling_y = 0;
         }),
         "AV1 Professional@4.0 4:2:2", 12},
        {"Professional 12-bit 4:4:4", with([](SequenceHeader& h) {
             h.profile = 2;
             h.high_bitdepth = h.twelve_bit = true;
             // With subsampling_x 0 the y bit is not written, giving 4:4:4.
             h.subsampling_x = 0;
         }),
         "AV1 Professional@4.0 4:4:4", 12},
        {"Professional 10-bit is 4:2:2", with([](SequenceHeader& h) { h.profile = 2; h.high_bitdepth = true; }),
         "AV1 Professional@4.0 4:2:2", 10},
        {"monochrome", with([](SequenceHeader& h) { h.monochrome = true; h.primaries = 1; }), "AV1 Main@4.0 4:0:0", 8},
        {"sRGB is 4:4:4", with([](SequenceHeader& h) { h.profile = 1; h.primaries = 1; h.transfer = 13; h.matrix = 0; }),
         "AV1 High@4.0 4:4:4", 8},
        {"reduced still picture, no level", with([](SequenceHeader& h) { h.reduced_still_picture = true; h.points = {{31, 0}}; }),
         "AV1 Main@Max 4:2:0", 8},
        {"reserved level", with([](SequenceHeader& h) { h.points = {{24, 0}}; h.order_hint = false; }),
         "AV1 Main@UnknownLevel(24) 4:2:0", 8},
    };
    // No case changes the size, so 1920x1080 checks that the parser stays in step through each
    // case's differing fields.
    for (const Case& c : cases) {
        const Av1Result r = Header(c.header);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(kvx::Av1Text(r.config), c.text) << c.what;
        EXPECT_EQ(r.config.bit_depth, c.bit_depth) << c.what;
        EXPECT_EQ(r.config.width, 1920u) << c.what;
        EXPECT_EQ(r.config.height, 1080u) << c.what;
        EXPECT_TRUE(r.config.sequence_header) << c.what;
    }
}

// The record's four bytes stand on their own; a sequence header among its
// OBUs (after a temporal delimiter, with an extension byte) replaces them.
TEST(Av1, ConfigurationRecords) {
    SequenceHeader h;
    h.width = 3840;
    h.height = 2160;
    h.points = {{12, 0}};
    const Data header = SequenceHeaderPayload(h);
    Av1Config c;
    // The record and the header agree on profile 0, level index 12 (5.0) and 8-bit 4:2:0. Only the
    // header gives the 3840 width.
    const Data full = Av1C(0, 12, 0, 8, false, 1, 1, Obu(1, header));
    ASSERT_EQ(kvx::ParseAv1Config(full.data(), full.size(), c), 0);
    EXPECT_EQ(kvx::Av1Text(c), "AV1 Main@5.0 4:2:0");
    EXPECT_EQ(c.width, 3840u);
    EXPECT_TRUE(c.sequence_header);

    // No OBUs: profile 2, level index 5 (3.1), 12-bit, with x 1 and y 0 for 4:2:2, and no size.
    const Data bare = Av1C(2, 5, 0, 12, false, 1, 0);
    ASSERT_EQ(kvx::ParseAv1Config(bare.data(), bare.size(), c), 0);
    EXPECT_EQ(kvx::Av1Text(c), "AV1 Professional@3.1 4:2:2");
    EXPECT_EQ(c.bit_depth, 12);
    EXPECT_EQ(c.width, 0u);
    EXPECT_FALSE(c.sequence_header);

    // A sequence header cut short leaves the record's own fields.
    const Data obu = Obu(1, header);
    // The first 6 bytes are the OBU header, a one-byte size and 4 payload bytes, which stop before
    // the frame size. The record's profile 1, level 9, 10-bit 4:4:4 stands, and c, reused from
    // above, loses its sequence_header flag.
    const Data cut = Av1C(1, 9, 0, 10, false, 0, 0, Data(obu.begin(), obu.begin() + 6));
    ASSERT_EQ(kvx::ParseAv1Config(cut.data(), cut.size(), c), 0);
    EXPECT_EQ(kvx::Av1Text(c), "AV1 High@4.1 4:4:4");
    EXPECT_FALSE(c.sequence_header);

    // Not a record: no marker, or shorter than its fixed bytes.
    Data wrong = full;
    // Clears the marker bit.
    wrong[0] = 0x01;
    EXPECT_EQ(kvx::ParseAv1Config(wrong.data(), wrong.size(), c), 1);
    EXPECT_EQ(kvx::ParseAv1Config(full.data(), 3, c), 1);

    // A temporal unit: delimiter, then the sequence header with an extension
    // byte; and a last OBU without a size field.
    Data unit = Obu(2, {});
    const Data with_extension = Obu(1, header, true);
    unit.insert(unit.end(), with_extension.begin(), with_extension.end());
    Av1Config u;
    ASSERT_EQ(kvx::ParseAv1Obus(unit.data(), unit.size(), u), 0);
    EXPECT_EQ(kvx::Av1Text(u), "AV1 Main@5.0 4:2:0");
    Data unsized = Obu(2, {});
    // Type 1 without has_size_field, so its payload runs to the end of the bytes.
    unsized.push_back(1 << 3);
    unsized.insert(unsized.end(), header.begin(), header.end());
    Av1Config v;
    ASSERT_EQ(kvx::ParseAv1Obus(unsized.data(), unsized.size(), v), 0);
    EXPECT_EQ(v.height, 2160u);

    // No sequence header, an OBU whose size runs past the bytes, a size field cut off.
    Av1Config none;
    const Data frame_only = Obu(6, Data(40, 0x11));
    EXPECT_EQ(kvx::ParseAv1Obus(frame_only.data(), frame_only.size(), none), 1);
    // The size says 40, but only 18 payload bytes remain.
    EXPECT_EQ(kvx::ParseAv1Obus(frame_only.data(), 20, none), 1);
    // Type 6 with a size field whose LEB128 bytes all carry the continuation bit and never end.
    const Data endless = {0x32, 0x80, 0x80};
    EXPECT_EQ(kvx::ParseAv1Obus(endless.data(), endless.size(), none), 1);
    EXPECT_EQ(kvx::Av1Text(none), "AV1");
}

TEST(Vp9, CodecFeaturesAndConfigurationRecords) {
    Vp9Config c;
    // Matroska features as ID, length, value: profile 2; level 41; an ID 9 of two bytes that is
    // passed over; bit depth 10; chroma 2 for 4:2:2.
    const Data features = {1, 1, 2, 2, 1, 41, 9, 2, 0xAA, 0xBB, 3, 1, 10, 4, 1, 2};
    ASSERT_EQ(kvx::ParseVp9CodecPrivate(features.data(), features.size(), c), 0);
    EXPECT_EQ(kvx::Vp9Text(c), "VP9 Profile 2@4.1 4:2:2");
    EXPECT_EQ(c.bit_depth, 10);

    // A feature that runs past the bytes: those before it are kept.
    Vp9Config cut;
    // Profile 1 is read, then ID 3 claims 4 bytes where only one remains.
    const Data short_features = {1, 1, 1, 3, 4, 10};
    EXPECT_EQ(kvx::ParseVp9CodecPrivate(short_features.data(), short_features.size(), cut), 1);
    EXPECT_EQ(kvx::Vp9Text(cut), "VP9 Profile 1");

    // vpcC version 1: 4:2:0 colocated; version 0 states no chroma.
    Vp9Config v1, v0;
    // vpcC: version, three flag bytes, profile, level 31, then depth 8 in the high nibble with
    // chroma 1 shifted past the full-range bit. Three colour codes and a zero initialization size
    // follow.
    const Data record1 = {1, 0, 0, 0, 0, 31, 8 << 4 | 1 << 1, 1, 1, 1, 0, 0};
    ASSERT_EQ(kvx::ParseVp9Config(record1.data(), record1.size(), v1), 0);
    EXPECT_EQ(kvx::Vp9Text(v1), "VP9 Profile 0@3.1 4:2:0");
    // Version 0 with profile 3, level 62 and 12 bits; its chroma code 3 does not appear in the
    // text.
    const Data record0 = {0, 0, 0, 0, 3, 62, 12 << 4 | 3 << 1, 0, 0, 0};
    ASSERT_EQ(kvx::ParseVp9Config(record0.data(), record0.size(), v0), 0);
    EXPECT_EQ(kvx::Vp9Text(v0), "VP9 Profile 3@6.2");
    EXPECT_EQ(v0.bit_depth, 12);
    // Six bytes stop before the depth byte.
    EXPECT_EQ(kvx::ParseVp9Config(record1.data(), 6, v0), 1);

    Vp9Config levels;
    levels.profile = 0;
    // Level 0 prints no level and a multiple of ten prints no decimal. Level 15 is not a VP9
    // level.
    const std::pair<int, const char*> texts[] = {{0, "Profile 0"}, {10, "Profile 0@1"}, {52, "Profile 0@5.2"},
                                                 {60, "Profile 0@6"}, {15, "Profile 0@UnknownLevel(15)"}};
    for (const auto& [level, text] : texts) {
        levels.level = level;
        EXPECT_EQ(kvx::Vp9ProfileLevelText(levels), text) << level;
    }
}

namespace {

// The uncompressed header of a frame; profile 1 and 3 state their subsampling.
Data Vp9Frame(int profile, bool key, int color_space = 1, int sub_x = 1, int sub_y = 1, bool twelve = false) {
    BitWriter w;
    // frame_marker 2, then the profile's low bit before its high bit; profile 3 adds a reserved
    // zero.
    w.Put(2, 2).Put(profile & 1, 1).Put(profile >> 1, 1);
    if (profile == 3) w.Put(0, 1);
    // show_existing_frame 0, frame_type (0 for a key frame), show_frame 1, error_resilient_mode 0.
    // For profiles 0 to 2 these first eight bits fill byte 0.
    w.Put(0, 1).Put(key ? 0 : 1, 1).Put(1, 1).Put(0, 1);
    if (key) {
        // The key frame sync code, which the parser checks before it reads the colour config.
        w.Put(0x498342, 24);
        // ten_or_twelve_bit for profiles 2 and 3: 0 gives 10 bits, 1 gives 12.
        if (profile >= 2) w.Put(twelve, 1);
        w.Put(color_space, 3);
        // Colour space 7 is RGB. It has no color_range bit, and profiles 1 and 3 then write only a
        // reserved zero; the case expects 4:4:4.
        if (color_space != 7) {
            w.Put(0, 1);
            // color_range, then x, y and a reserved bit for profiles 1 and 3. Profiles 0 and 2
            // state no subsampling and read as 4:2:0.
            if (profile == 1 || profile == 3) w.Put(sub_x, 1).Put(sub_y, 1).Put(0, 1);
        } else if (profile == 1 || profile == 3) {
            w.Put(0, 1);
        }
        // Width and height minus one, 16 bits each: 1280x720.
        w.Put(1279, 16).Put(719, 16);
    }
    return w.Bytes(32);
}

// Takes the config by value so a caller can hand in fields already stated. Any non-zero return
// prints "(refused)".
std::string FrameText(const Data& frame, Vp9Config c = {}) {
    if (kvx::ParseVp9FrameHeader(frame.data(), frame.size(), c) != 0) return "(refused)";
    return kvx::Vp9Text(c) + kvx::Sprintf(" %d-bit %ux%u", c.bit_depth, c.width, c.height);
}

}  // namespace

TEST(Vp9, KeyFrameHeaders) {
    EXPECT_EQ(FrameText(Vp9Frame(0, true)), "VP9 Profile 0 4:2:0 8-bit 1280x720");
    EXPECT_EQ(FrameText(Vp9Frame(1, true, 1, 0, 0)), "VP9 Profile 1 4:4:4 8-bit 1280x720");
    // Colour space 2 with x 0 and y 1 reads as 4:4:0.
    EXPECT_EQ(FrameText(Vp9Frame(1, true, 2, 0, 1)), "VP9 Profile 1 4:4:0 8-bit 1280x720");
    // RGB ignores the default x 1, y 1 and gives 4:4:4.
    EXPECT_EQ(FrameText(Vp9Frame(1, true, 7)), "VP9 Profile 1 4:4:4 8-bit 1280x720");
    EXPECT_EQ(FrameText(Vp9Frame(2, true)), "VP9 Profile 2 4:2:0 10-bit 1280x720");
    // Profile 3 with the twelve bit and x 1, y 0 gives 12-bit 4:2:2.
    EXPECT_EQ(FrameText(Vp9Frame(3, true, 1, 1, 0, true)), "VP9 Profile 3 4:2:2 12-bit 1280x720");
    // What the codec features state is kept; the frame fills the rest.
    Vp9Config stated;
    stated.profile = 0;
    stated.level = 31;
    // The stated level 3.1 survives the parse, which adds chroma, depth and size.
    EXPECT_EQ(FrameText(Vp9Frame(0, true), stated), "VP9 Profile 0@3.1 4:2:0 8-bit 1280x720");
    // Not a key frame, a bad sync code, a cut header.
    EXPECT_EQ(FrameText(Vp9Frame(0, false)), "(refused)");
    Data bad = Vp9Frame(0, true);
    // For profile 0, byte 1 is the first byte of the sync code, so flipping one bit breaks it.
    bad[1] ^= 0x10;
    EXPECT_EQ(FrameText(bad), "(refused)");
    const Data full = Vp9Frame(0, true);
    // Six bytes end partway through the width, after 32 header and sync bits and 4 colour bits.
    EXPECT_EQ(FrameText(Data(full.begin(), full.begin() + 6)), "(refused)");
    EXPECT_EQ(FrameText({}), "(refused)");
}

// Profile, level, chroma format and depth of every AV1 and VP9 sample as
// ffprobe gave them (ffprobe -show_entries stream=profile,level,pix_fmt:
// level 0 is 2.0 for AV1; VP9 states none), through the Matroska report.
TEST(Av1Vp9, RealSamplesAgreeWithFfprobe) {
    struct Probe {
        const char* sample;
        const char* profile_level;
        const char* pix_fmt;
    };
    const Probe probes[] = {
        {"webm_av1_opus.webm", "AV1 Main@2.0", "yuv420p"},
        {"mkv_av1_svt_10bit_opus.mkv", "AV1 Main@2.0", "yuv420p10le"},
        {"mkv_gst_av1_444.mkv", "AV1 High@2.0", "yuv444p"},
        {"webm_vp9_opus_mkvmerge.webm", "VP9 Profile 0", "yuv420p"},
        {"webm_vp9_10bit.webm", "VP9 Profile 2", "yuv420p10le"},
        {"mkv_vp9_444_mkvmerge.mkv", "VP9 Profile 1", "yuv444p"},
        {"mkv_gst_vp9_vorbis.mkv", "VP9 Profile 0", "yuv420p"},
    };
    // ffprobe's pixel format: chroma and depth.
    auto format_of = [](const std::string& chroma, int bits) {
        // Maps the report's chroma to ffprobe's name. Any other chroma gives "?", which matches no
        // probe.
        std::string f = chroma == "4:2:0" ? "yuv420p" : chroma == "4:2:2" ? "yuv422p" : chroma == "4:4:4" ? "yuv444p" : "?";
        // Deeper formats append the depth and "le": 4:2:0 at 10 bits becomes yuv420p10le.
        return bits == 8 ? f : f + std::to_string(bits) + "le";
    };
    for (const Probe& p : probes) {
        const FileInfo fi = kvxtest::Analyze(kvxtest::SamplePath(p.sample));
        // Each sample has one video stream, and its report line carries profile, level, chroma and
        // depth.
        ASSERT_EQ(fi.video_count, 1) << p.sample;
        const std::string line = kvxtest::Utf8(fi.video_line[0]);
        std::smatch m;
        // Group 1 is the bracket text before the chroma, group 2 the chroma, and group 3 the
        // digits before "Bit". The line must end in Progressive.
        ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(^\[(.*) (4:\d:\d)\] \S+ (\d+)Bit .* Progressive$)"))) << line;
        EXPECT_EQ(m[1].str(), p.profile_level) << p.sample;
        EXPECT_EQ(format_of(m[2].str(), std::stoi(m[3].str())), p.pix_fmt) << p.sample;
    }
}
