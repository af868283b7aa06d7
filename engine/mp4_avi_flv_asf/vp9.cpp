// SPDX-License-Identifier: MIT
// VP9 configuration records, Matroska codec features, key frame headers and
// their texts.
#include "vp9.h"

#include <algorithm>

#include "bitreader.h"
#include "bytes.h"
#include "record.h"

namespace kvx {
namespace {

// The chroma subsampling code of vpcC and of the Matroska features: 0 and 1
// are 4:2:0 (vertical and colocated siting), 2 is 4:2:2, 3 is 4:4:4.
void SetChroma(Vp9Config& c, uint32_t code) {
    // A code above 3 leaves both values as they were (-1 when not set before); e.g. code 2 gives x
    // 1 and y 0, which is 4:2:2.
    if (code <= 1) c.subsampling_x = c.subsampling_y = 1;
    else if (code == 2) c.subsampling_x = 1, c.subsampling_y = 0;
    else if (code == 3) c.subsampling_x = c.subsampling_y = 0;
}

}  // namespace

// Layout: version at byte 0, flags at 1-3, profile at 4, level at 5, bit depth, chroma code and
// full-range flag packed into byte 6, then primaries, transfer and matrix at 7-9.
int ParseVp9Config(const uint8_t* b, size_t n, Vp9Config& c) {
    if (n < 7) return 1;
    const int version = b[0];
    c.profile = b[4];
    c.level = b[5];
    // Example: byte 6 = 0x82 gives bit depth 8, chroma code 1 (4:2:0) and a full-range flag of 0.
    c.bit_depth = b[6] >> 4;
    if (version >= 1) SetChroma(c, b[6] >> 1 & 7);
    // A version-1 record shorter than ten bytes leaves the colour fields as they were.
    if (version >= 1 && n >= 10) {
        c.colour.full_range = (b[6] & 1) != 0;
        c.colour.primaries = b[7];
        c.colour.transfer = b[8];
        c.colour.matrix = b[9];
    }
    return 0;
}

int ParseVp9CodecPrivate(const uint8_t* b, size_t n, Vp9Config& c) {
    // Each feature is an ID byte, a length byte and that many value bytes; the check stops at a
    // header or value running past n, keeping the features already set.
    for (size_t at = 0; at < n;) {
        if (n - at < 2 || b[at + 1] > n - at - 2) return 1;
        const uint8_t id = b[at], length = b[at + 1];
        const uint8_t value = length >= 1 ? b[at + 2] : 0;
        // Only one-byte values are used; other lengths and unknown IDs are skipped whole. Example:
        // 01 01 00 02 01 1F sets profile 0 and level 31.
        if (length == 1) {
            if (id == 1) c.profile = value;
            else if (id == 2) c.level = value;
            else if (id == 3) c.bit_depth = value;
            else if (id == 4) SetChroma(c, value);
        }
        at += 2 + size_t{length};
    }
    return 0;
}

int ParseVp9FrameHeader(const uint8_t* b, size_t n, Vp9Config& c) {
    BitReader r(b, n);
    if (r.U(2) != 2) return 1;  // frame_marker
    const int low = static_cast<int>(r.U(1));
    // The low profile bit comes first, so bits 1 then 0 give profile 1.
    const int profile = static_cast<int>(r.U(1)) << 1 | low;
    // Profile 3 carries an extra reserved bit here that is skipped.
    if (profile == 3) r.U(1);
    if (r.U(1) != 0) return 1;  // show_existing_frame
    if (r.U(1) != 0) return 1;  // frame_type: not a key frame
    r.U(2);                     // show_frame, error_resilient_mode
    // The 24-bit sync code of a key frame; any other value is not taken as a VP9 key frame header.
    if (r.U(24) != 0x498342) return 1;
    int bit_depth = 8;
    // Profiles 2 and 3 carry one bit for the depth (1 means 12-bit, 0 means 10-bit); profiles 0
    // and 1 are 8-bit.
    if (profile >= 2) bit_depth = r.U(1) != 0 ? 12 : 10;
    int sub_x = 1, sub_y = 1;
    const uint32_t color_space = r.U(3);
    if (color_space != 7) {  // not RGB
        r.U(1);           // color_range
        // Only profiles 1 and 3 state subsampling, followed by one reserved bit; profiles 0 and 2
        // stay 4:2:0.
        if (profile == 1 || profile == 3) {
            sub_x = static_cast<int>(r.U(1));
            sub_y = static_cast<int>(r.U(1));
            r.U(1);
        }
    } else {
        // RGB is 4:4:4.
        sub_x = sub_y = 0;
        if (profile == 1 || profile == 3) r.U(1);
    }
    // Sizes are stored minus one: a stored 0x077F gives 1920.
    const uint32_t width = r.U(16) + 1, height = r.U(16) + 1;
    // Over is checked once after all the reads, so a short buffer is caught before anything in c
    // changes.
    if (r.Over()) return 1;
    // Values already known from vpcC or CodecPrivate win over the frame header, while width and
    // height are always overwritten.
    if (c.profile < 0) c.profile = profile;
    if (c.bit_depth == 0) c.bit_depth = bit_depth;
    if (c.subsampling_x < 0 || c.subsampling_y < 0) {
        c.subsampling_x = sub_x;
        c.subsampling_y = sub_y;
    }
    c.width = width;
    c.height = height;
    return 0;
}

std::string Vp9ProfileLevelText(const Vp9Config& c) {
    if (c.profile < 0) return "";
    std::string text = Sprintf("Profile %d", c.profile);
    switch (c.level) {
        case 0: break;
        case 10: case 20: case 30: case 40: case 50: case 60:
            text += Sprintf("@%d", c.level / 10);
            break;
        case 11: case 21: case 31: case 41: case 51: case 52: case 61: case 62:
            text += Sprintf("@%d.%d", c.level / 10, c.level % 10);
            break;
        default:
            text += Sprintf("@UnknownLevel(%d)", c.level);
            break;
    }
    return text;
}

std::string Vp9ChromaText(const Vp9Config& c) {
    if (c.subsampling_x < 0 || c.subsampling_y < 0) return "";
    // x 1 with y 0 gives "4:2:2"; x 0 with y 1 gives "4:4:0".
    if (c.subsampling_x != 0) return c.subsampling_y != 0 ? "4:2:0" : "4:2:2";
    return c.subsampling_y != 0 ? "4:4:0" : "4:4:4";
}

std::string Vp9Text(const Vp9Config& c) {
    std::string text = "VP9";
    const std::string profile = Vp9ProfileLevelText(c), chroma = Vp9ChromaText(c);
    if (!profile.empty()) text += " " + profile;
    if (!chroma.empty()) text += " " + chroma;
    return text;
}

void Vp9Fields(const Vp9Config& c, StreamFields& f) {
    // Without a known profile, f is left untouched.
    if (c.profile < 0) return;
    f.codec = "vp9";
    f.profile = Sprintf("Profile %d", c.profile);
    // Unlike the text form, the level always has a decimal: 20 gives "2.0", 21 gives "2.1".
    if (c.level > 0) f.level = Sprintf("%d.%d", c.level / 10, c.level % 10);
    if (c.width > 0 && c.height > 0) {
        // Each size is capped at INT32_MAX so a large uint32 still converts to a positive int.
        f.width = static_cast<int>(std::min<uint32_t>(c.width, INT32_MAX));
        f.height = static_cast<int>(std::min<uint32_t>(c.height, INT32_MAX));
    }
    if (c.bit_depth > 0) f.bit_depth = c.bit_depth;
    // Set even while the subsampling is unknown, giving an empty string.
    f.chroma = Vp9ChromaText(c);
    f.interlaced = false;
    f.colour = c.colour;
    SetHdrFromColour(f);
}

}  // namespace kvx
