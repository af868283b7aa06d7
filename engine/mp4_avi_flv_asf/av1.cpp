// SPDX-License-Identifier: MIT
// AV1 configuration records and sequence header OBUs, and their texts.
#include "av1.h"

#include <algorithm>

#include "bitreader.h"
#include "bytes.h"
#include "record.h"

namespace kvx {
namespace {

// The OBU type that ParseAv1Obus looks for; a header byte holds the type in bits 3 to 6.
constexpr int kObuSequenceHeader = 1;

// The colour configuration: bit depth and chroma subsampling.
void ReadColorConfig(BitReader& r, Av1Config& c) {
    // Profile 2 with high_bitdepth reads one more bit to choose between 12 and 10 bits. For
    // example, profile 2 with bits 1 then 1 gives 12. The other profiles give 10 or 8 from the
    // first bit alone.
    const bool high_bitdepth = r.U(1) != 0;
    if (c.profile == 2 && high_bitdepth) c.bit_depth = r.U(1) != 0 ? 12 : 10;
    else c.bit_depth = high_bitdepth ? 10 : 8;
    // Profile 1 never reads a monochrome bit and is never monochrome; the other profiles read it.
    c.monochrome = c.profile == 1 ? 0 : static_cast<int>(r.U(1));
    uint32_t primaries = 2, transfer = 2, matrix = 2;  // unspecified
    // The colour description present flag; without it, primaries, transfer and matrix all stay 2.
    if (r.U(1) != 0) {
        primaries = r.U(8);
        transfer = r.U(8);
        matrix = r.U(8);
    }
    c.colour.primaries = static_cast<int>(primaries);
    c.colour.transfer = static_cast<int>(transfer);
    c.colour.matrix = static_cast<int>(matrix);
    // A monochrome stream reads only the range bit after the description, and returns before the
    // sRGB test.
    if (c.monochrome != 0) {
        c.subsampling_x = c.subsampling_y = 1;
        c.colour.full_range = r.U(1) != 0;
        return;
    }
    // This case reads no range bit, so the reader stays aligned only because it returns here.
    if (primaries == 1 && transfer == 13 && matrix == 0) {  // sRGB: 4:4:4 by definition
        c.subsampling_x = c.subsampling_y = 0;
        c.colour.full_range = true;
        return;
    }
    c.colour.full_range = r.U(1) != 0;  // color_range
    // Profile 0 gives 4:2:0 and profile 1 gives 4:4:4. Profile 2 at 12 bits reads subsampling_x,
    // then reads subsampling_y only when x is set. Profile 2 at 8 or 10 bits is always 4:2:2.
    if (c.profile == 0) {
        c.subsampling_x = c.subsampling_y = 1;
    } else if (c.profile == 1) {
        c.subsampling_x = c.subsampling_y = 0;
    } else if (c.bit_depth == 12) {
        c.subsampling_x = static_cast<int>(r.U(1));
        c.subsampling_y = c.subsampling_x != 0 ? static_cast<int>(r.U(1)) : 0;
    } else {
        c.subsampling_x = 1;
        c.subsampling_y = 0;
    }
}

// A leb128 number of at most 8 bytes at `at`; false when it runs past `n`.
bool ReadLeb128(const uint8_t* b, size_t n, size_t& at, uint64_t& value) {
    // Seven bits come from each byte, low group first. For example, 0x96 0x01 gives 0x16 | 1 << 7
    // = 150. Eight bytes that all have the continuation bit set still return true, with 56 bits.
    value = 0;
    for (int i = 0; i < 8; ++i) {
        if (at >= n) return false;
        const uint8_t byte = b[at++];
        value |= uint64_t{byte & 0x7Fu} << (7 * i);
        if ((byte & 0x80) == 0) return true;
    }
    return true;
}

}  // namespace

// The header is parsed into a local copy, and `c` is replaced only when the reader has not run
// past `n`. On 1, `c` keeps what it held; on 0, every field comes from the header, so values set
// earlier by the record are replaced.
int ParseAv1SequenceHeader(const uint8_t* b, size_t n, Av1Config& c) {
    BitReader r(b, n);
    Av1Config s;
    s.profile = static_cast<int>(r.U(3));
    r.U(1);  // still_picture
    const bool reduced = r.U(1) != 0;
    // A reduced still picture header has no timing info or operating points, so it carries one
    // level and the tier keeps its default.
    if (reduced) {
        s.level_idx = static_cast<int>(r.U(5));
    } else {
        bool decoder_model_info = false;
        int buffer_delay_length = 0;
        if (r.U(1) != 0) {  // timing_info_present_flag
            r.U(32);        // num_units_in_display_tick
            r.U(32);        // time_scale
            if (r.U(1) != 0) {  // equal_picture_interval: num_ticks_per_picture_minus_1 (uvlc)
                // The leading zeros are counted; the loop's last U(1) takes the terminating 1, and
                // that many value bits are skipped. Thirty-two or more zeros skip nothing.
                int zeros = 0;
                while (!r.Over() && r.U(1) == 0) ++zeros;
                if (zeros < 32) r.Skip(static_cast<uint64_t>(zeros));
            }
            decoder_model_info = r.U(1) != 0;
            if (decoder_model_info) {
                buffer_delay_length = static_cast<int>(r.U(5)) + 1;
                r.U(32);  // num_units_in_decoding_tick
                r.U(10);  // buffer_removal_time_length_minus_1, frame_presentation_time_length_minus_1
            }
        }
        const bool initial_display_delay = r.U(1) != 0;
        // Every operating point is read to keep the reader aligned, but only the first one's level
        // and tier are kept. A tier bit is present only when the level is above 7.
        const int operating_points = static_cast<int>(r.U(5)) + 1;
        for (int i = 0; i < operating_points && !r.Over(); ++i) {
            r.U(12);  // operating_point_idc
            const int level = static_cast<int>(r.U(5));
            const int tier = level > 7 ? static_cast<int>(r.U(1)) : 0;
            if (i == 0) {
                s.level_idx = level;
                s.tier = tier;
            }
            // With a decoder model, this skips two delays of buffer_delay_length bits each plus
            // one flag: 2 x length + 1 bits.
            if (decoder_model_info && r.U(1) != 0) r.Skip(2 * static_cast<uint64_t>(buffer_delay_length) + 1);
            if (initial_display_delay && r.U(1) != 0) r.U(4);
        }
    }
    // Both the bit counts and the sizes are stored minus one. For example, 11 bits holding 1919
    // give a width of 1920.
    const int width_bits = static_cast<int>(r.U(4)) + 1;
    const int height_bits = static_cast<int>(r.U(4)) + 1;
    s.width = r.U(width_bits) + 1;
    s.height = r.U(height_bits) + 1;
    if (!reduced && r.U(1) != 0) r.U(7);  // frame id lengths
    r.U(3);  // use_128x128_superblock, enable_filter_intra, enable_intra_edge_filter
    if (!reduced) {
        r.U(4);  // interintra, masked compound, warped motion, dual filter
        const bool order_hint = r.U(1) != 0;
        if (order_hint) r.U(2);  // jnt_comp, ref_frame_mvs
        // When seq_choose_screen_content_tools is 1, the value is 2 and no force bit is read. An
        // integer mv bit follows only when the value is non-zero and the choose bit read next is
        // 0.
        const uint32_t force_screen_content_tools = r.U(1) != 0 ? 2 : r.U(1);
        if (force_screen_content_tools > 0 && r.U(1) == 0) r.U(1);  // integer mv
        if (order_hint) r.U(3);
    }
    r.U(3);  // superres, cdef, restoration
    ReadColorConfig(r, s);
    if (r.Over()) return 1;
    s.sequence_header = true;
    c = s;
    return 0;
}

// The walk reads each OBU's header byte: bit 2 adds an extension byte and bit 1 says a leb128 size
// follows. Without a size, the OBU runs to the end. The walk parses the first sequence header it
// finds and returns 1 when there is none or when a size runs past `n`.
int ParseAv1Obus(const uint8_t* b, size_t n, Av1Config& c) {
    size_t at = 0;
    while (at < n) {
        const uint8_t header = b[at++];
        const int type = header >> 3 & 0x0F;
        if ((header & 0x04) != 0) ++at;  // extension header
        uint64_t size = n > at ? n - at : 0;
        if ((header & 0x02) != 0 && !ReadLeb128(b, n, at, size)) return 1;
        if (at > n) return 1;
        // A sequence header whose size overruns is still parsed from the bytes left. Any other OBU
        // that overruns ends the walk just below.
        const size_t payload = static_cast<size_t>(size < n - at ? size : n - at);
        if (type == kObuSequenceHeader) return ParseAv1SequenceHeader(b + at, payload, c);
        if (size > n - at) return 1;
        at += payload;
    }
    return 1;
}

// Byte 1 holds the profile in its top 3 bits and the level in its low 5. Byte 2 holds tier,
// high_bitdepth, twelve_bit, monochrome and the two subsampling bits from the top down. For
// example, 0x4C gives tier 0, 10 bits and 4:2:0. The result is 0 even when no sequence header
// follows.
int ParseAv1Config(const uint8_t* b, size_t n, Av1Config& c) {
    if (n < 4 || b[0] != 0x81) return 1;  // marker bit and version 1
    c = Av1Config{};
    c.profile = b[1] >> 5;
    c.level_idx = b[1] & 0x1F;
    c.tier = b[2] >> 7;
    const bool high_bitdepth = (b[2] & 0x40) != 0, twelve_bit = (b[2] & 0x20) != 0;
    c.bit_depth = high_bitdepth ? (twelve_bit ? 12 : 10) : 8;
    c.monochrome = b[2] >> 4 & 1;
    c.subsampling_x = b[2] >> 3 & 1;
    c.subsampling_y = b[2] >> 2 & 1;
    ParseAv1Obus(b + 4, n - 4, c);  // the sequence header, when the record carries one
    return 0;
}

std::string Av1ProfileLevelText(const Av1Config& c) {
    if (c.profile < 0) return "";
    static const char* const kProfiles[3] = {"Main", "High", "Professional"};
    std::string text = c.profile < 3 ? kProfiles[c.profile] : Sprintf("UnknownProfile(%d)", c.profile);
    // Below 24, the level is 2 + idx / 4 and idx % 4. For example, level_idx 8 gives "@4.0".
    // Values 24 to 30 are shown as unknown, and a negative level adds nothing.
    if (c.level_idx == 31) text += "@Max";
    else if (c.level_idx >= 0 && c.level_idx < 24) text += Sprintf("@%d.%d", 2 + (c.level_idx >> 2), c.level_idx & 3);
    else if (c.level_idx >= 0) text += Sprintf("@UnknownLevel(%d)", c.level_idx);
    if (c.tier != 0) text += "(High)";
    return text;
}

std::string Av1ChromaText(const Av1Config& c) {
    // A bit depth of 0 means no configuration was read, so no chroma text is given.
    if (c.bit_depth == 0) return "";
    if (c.monochrome != 0) return "4:0:0";
    if (c.subsampling_x != 0) return c.subsampling_y != 0 ? "4:2:0" : "4:2:2";
    return c.subsampling_y != 0 ? "4:4:0" : "4:4:4";
}

std::string Av1Text(const Av1Config& c) {
    std::string text = "AV1";
    const std::string profile = Av1ProfileLevelText(c), chroma = Av1ChromaText(c);
    if (!profile.empty()) text += " " + profile;
    if (!chroma.empty()) text += " " + chroma;
    return text;
}

void ReadAv1Metadata(const uint8_t* b, size_t n, SeiFields& hdr) {
    constexpr int kObuMetadata = 5;
    size_t at = 0;
    // At most 64 OBUs are walked, and the first OBU whose size runs past `n` ends the walk. A
    // metadata OBU starts with a leb128 kind, and its body follows.
    for (int obus = 0; at < n && obus < 64; ++obus) {
        const uint8_t header = b[at++];
        const int type = header >> 3 & 0x0F;
        if ((header & 0x04) != 0) ++at;
        uint64_t size = n > at ? n - at : 0;
        if ((header & 0x02) != 0 && !ReadLeb128(b, n, at, size)) return;
        if (at > n || size > n - at) return;
        const uint8_t* p = b + at;
        size_t k = 0;
        uint64_t kind = 0;
        if (type == kObuMetadata && ReadLeb128(p, size, k, kind)) {
            const size_t left = size - k;
            p += k;
            if (kind == 1 && left >= 4) {  // content light level
                hdr.max_cll = ReadU16BE(p);
                hdr.max_fall = ReadU16BE(p + 2);
            } else if (kind == 2 && left >= 24) {  // mastering display: red, green, blue, white in 0.16
                MasteringDisplay m{};
                // The input gives red, green, then blue; `m` keeps green at 0, blue at 2 and red
                // at 4, each as x then y.
                static const int kOrder[3] = {4, 0, 2};  // red, green, blue into green, blue, red
                for (int i = 0; i < 3; ++i) {
                    m[kOrder[i]] = ReadU16BE(p + 4 * i) / 65536.0;
                    m[kOrder[i] + 1] = ReadU16BE(p + 4 * i + 2) / 65536.0;
                }
                m[6] = ReadU16BE(p + 12) / 65536.0;
                m[7] = ReadU16BE(p + 14) / 65536.0;
                // Maximum luminance has 8 fraction bits and minimum luminance has 14.
                m[8] = ReadU32BE(p + 16) / 256.0;
                m[9] = ReadU32BE(p + 20) / 16384.0;
                hdr.mastering = m;
            } else if (kind == 4 && left >= 6 && p[0] == 0xB5 && ReadU16BE(p + 1) == 0x003C &&
                       ReadU16BE(p + 3) == 0x0001 && p[5] == 4) {
                hdr.hdr10plus = true;
            }
        }
        // An OBU without a size field takes every byte left, so the walk ends after it.
        at += static_cast<size_t>(size);
    }
}

// Nothing is set without a profile. Width and height come only from a sequence header, since the
// record leaves them 0. Colour is taken only when a sequence header was parsed.
void Av1Fields(const Av1Config& c, StreamFields& f) {
    if (c.profile < 0) return;
    f.codec = "av1";
    static const char* const kProfiles[3] = {"Main", "High", "Professional"};
    if (c.profile < 3) f.profile = kProfiles[c.profile];
    if (c.level_idx >= 0 && c.level_idx < 24) f.level = Sprintf("%d.%d", 2 + (c.level_idx >> 2), c.level_idx & 3);
    if (c.width > 0 && c.height > 0) {
        f.width = static_cast<int>(std::min<uint32_t>(c.width, INT32_MAX));
        f.height = static_cast<int>(std::min<uint32_t>(c.height, INT32_MAX));
    }
    if (c.bit_depth > 0) f.bit_depth = c.bit_depth;
    f.chroma = Av1ChromaText(c);
    // Every AV1 stream is reported as progressive.
    f.interlaced = false;
    if (c.sequence_header) {
        f.colour = c.colour;
        SetHdrFromColour(f);
    }
}

}  // namespace kvx
