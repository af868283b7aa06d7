// SPDX-License-Identifier: MIT
// MPEG-4 Visual video object layer aspect and picture facts, and the
// profile@level texts.
#include "mpeg4_visual.h"

#include <algorithm>
#include <cstring>

#include "bitreader.h"
#include "bytes.h"
#include "record.h"

namespace kvx {

// Finds the last video object layer start code in the buffer by searching backwards and marks it
// found. It decodes the aspect fields only while aspect_done is still 0, so the first call that
// reaches a layer fixes the aspect and later calls only refresh vol_found.
void FindDivXAspect(const uint8_t* buffer, size_t length, Mpeg4VolAspect& vol) {
    if (buffer == nullptr || length < 5) return;
    // Backwards from the end: the last VOL of the buffer (offset 0 is not tested).
    size_t at = 0;
    // Each match whose fourth byte is not 0x20 moves the search limit back to that match. A result
    // at or past length, or at offset 0, ends the search with nothing found.
    for (size_t before = length - 3;;) {
        const size_t k = FindLastStartCode(buffer, length, before, 0x20);
        if (k >= length || k == 0) break;
        if (buffer[k + 3] == 0x20) {
            at = k;
            break;
        }
        before = k;
    }
    if (at == 0) return;
    vol.vol_found = 1;
    if (vol.aspect_done != 0) return;
    // At most the next 40 bytes; bits beyond the buffer read as 0.
    uint8_t fields[40] = {};
    // Copies the bytes after the 4-byte start code into a zeroed 40-byte block, so a short tail
    // reads as zero bits instead of past the buffer.
    std::memcpy(fields, buffer + at + 4, std::min<size_t>(sizeof fields, length - at - 4));
    BitCursor bits(fields, sizeof fields);
    bits.Skip(1);  // random_accessible_vol
    bits.Skip(8);  // video_object_type_indication
    if (bits.Read(1) != 0) {  // is_object_layer_identifier
        bits.Skip(4);         // video_object_layer_verid
        bits.Skip(3);         // video_object_layer_priority
    }
    vol.aspect_ratio_info = static_cast<int32_t>(bits.Read(4));
    // A value of 15 means an explicit pixel aspect follows as two 8-bit fields, for example 16 and
    // 11 for a 16:11 pixel shape.
    if (vol.aspect_ratio_info == 15) {
        vol.par_width = static_cast<int32_t>(bits.Read(8));
        vol.par_height = static_cast<int32_t>(bits.Read(8));
    }
    vol.aspect_done = 1;
}

// Returns 0 after filling vol, or 1 when there is no layer start code (0x20 to 0x2F), the shape is
// not rectangular, or the reader ran out before the interlaced flag. The profile byte is taken
// from the last 0xB0 start code seen before the layer, or stays -1.
int ParseMpeg4Vol(const uint8_t* b, size_t n, Mpeg4Vol& vol) {
    size_t at = n;
    int profile = -1;
    for (size_t k = FindStartCode(b, n, 0); k + 4 < n; k = FindStartCode(b, n, k + 3)) {
        if (b[k + 3] == 0xB0) profile = b[k + 4];
        if ((b[k + 3] & 0xF0) == 0x20) {
            at = k + 4;
            break;
        }
    }
    if (at >= n) return 1;
    BitReader bits(b + at, n - at);
    bits.Skip(1 + 8);  // random_accessible_vol, video_object_type_indication
    uint32_t verid = 1;
    if (bits.Flag()) {  // is_object_layer_identifier
        verid = bits.U(4);
        bits.Skip(3);
    }
    // The aspect is built locally and reaches vol only on the success path, so a failed parse
    // leaves vol untouched.
    Mpeg4VolAspect aspect;
    aspect.vol_found = 1;
    aspect.aspect_ratio_info = static_cast<int32_t>(bits.U(4));
    if (aspect.aspect_ratio_info == 15) {
        aspect.par_width = static_cast<int32_t>(bits.U(8));
        aspect.par_height = static_cast<int32_t>(bits.U(8));
    }
    aspect.aspect_done = 1;
    double bit_rate = 0;
    if (bits.Flag()) {  // vol_control_parameters
        bits.Skip(3);   // chroma_format, low_delay
        if (bits.Flag()) {  // vbv_parameters
            const uint32_t high = bits.U(15);
            bits.Skip(1);
            const uint32_t low = bits.U(15);
            bits.Skip(1 + 15 + 1 + 3 + 11 + 1 + 15 + 1);  // buffer size and occupancy
            // Joins the two 15-bit halves into one 30-bit value counted in units of 400 bit/s. For
            // example, high 0 and low 2500 give 1,000,000 bit/s.
            bit_rate = (uint64_t{high} << 15 | low) * 400.0;
        }
    }
    const uint32_t shape = bits.U(2);
    if (shape == 3 && verid != 1) bits.Skip(4);  // video_object_layer_shape_extension
    bits.Skip(1);
    const uint32_t resolution = bits.U(16);
    bits.Skip(1);
    double frame_rate = 0;
    if (bits.Flag()) {  // fixed_vop_rate
        int width = 1;
        while (width < 16 && (1u << width) < resolution) ++width;
        const uint32_t increment = bits.U(width);
        if (increment != 0) frame_rate = static_cast<double>(resolution) / increment;
    }
    if (shape != 0) return 1;  // only a rectangular layer has a size
    bits.Skip(1);
    const int32_t width = static_cast<int32_t>(bits.U(13));
    bits.Skip(1);
    const int32_t height = static_cast<int32_t>(bits.U(13));
    bits.Skip(1);
    const uint8_t interlaced = static_cast<uint8_t>(bits.U(1));
    // Checks for overrun before the size and interlace values are trusted.
    if (bits.Over()) return 1;
    bits.Skip(1);  // obmc_disable
    // sprite_enable is 1 bit for verid 1 and 2 bits otherwise.
    const uint32_t sprite = bits.U(verid == 1 ? 1 : 2);
    if (sprite == 1 || sprite == 2) {   // static sprites, global motion compensation
        // Skips four 13-bit fields, each followed by a marker bit, for 56 bits in all.
        if (sprite != 2) bits.Skip(4 * 14);  // sprite size and position with markers
        // Skips the warping point count, warping accuracy and brightness change fields. A static
        // sprite also has a low-latency bit.
        bits.Skip(6 + 2 + 1);
        if (sprite != 2) bits.Skip(1);
    }
    uint8_t bit_depth = 8;
    if (bits.Flag()) {  // not_8_bit
        bits.Skip(4);   // quant_precision
        bit_depth = static_cast<uint8_t>(bits.U(4));
    }
    vol.width = width;
    vol.height = height;
    vol.aspect = aspect;
    Mpeg4AspectText(vol.aspect);
    vol.frame_rate = frame_rate;
    vol.bit_rate = bit_rate;
    // An overrun after the size fields only resets the bit depth to 8, and the other values are
    // still stored.
    vol.bit_depth = bits.Over() ? 8 : bit_depth;
    vol.interlaced = interlaced;
    vol.profile_level = profile;
    return 0;
}

// Leaves aspect_text unchanged for values below 0 or above 15. Values 6 to 14 are shown as unknown
// with their number.
void Mpeg4AspectText(Mpeg4VolAspect& vol) {
    static const char* const kNames[6] = {"unknown(0)", "1:1", "4:3 PAL", "4:3 NTSC", "16:9 PAL", "16:9 NTSC"};
    const int v = vol.aspect_ratio_info;
    if (v >= 0 && v < 6) vol.aspect_text = kNames[v];
    else if (v >= 6 && v < 15) vol.aspect_text = Sprintf("unknown(%d)", v);
    else if (v == 15) vol.aspect_text = Sprintf("custom %d:%d", vol.par_width, vol.par_height);
}

// Looks up the range that holds the value and numbers the level from that range's first level. For
// example, 242 falls in 240 to 245 with first level 0, so it gives "Adv Simple@L2". The value 247
// is matched before the table is searched.
std::string Mpeg4ProfileLevelText(int value) {
    // Values first..last name the levels first_level, first_level + 1 ...
    struct Range {
        int first, last;
        const char* profile;
        int first_level;
    };
    static constexpr Range kRanges[] = {
        {1, 3, "Simple", 1},
        {8, 8, "Simple", 0},
        {17, 18, "Simple Scalable", 1},
        {33, 34, "Core", 1},
        {50, 52, "Main", 2},
        {66, 66, "N-bit", 2},
        {81, 81, "Scalable Texture", 1},
        {97, 98, "Simple Face Anim", 1},
        {99, 100, "Simple FBA", 1},
        {113, 114, "Basic Anim Text", 1},
        {129, 130, "Hybrid", 1},
        {145, 148, "Adv RT Simple", 1},
        {161, 163, "Core Scalable", 1},
        {177, 180, "Adv Coding Efficieny", 1},
        {193, 194, "Adv Core Profile", 1},
        {209, 211, "Adv Scalable Texture", 1},
        {225, 228, "Simple Studio", 1},
        {229, 232, "Core Studio", 1},
        {240, 245, "Adv Simple", 0},
        {248, 253, "FGS", 0},
    };
    if (value == 247) return "Adv Simple@L3b";
    for (const Range& r : kRanges)
        if (value >= r.first && value <= r.last) return Sprintf("%s@L%d", r.profile, r.first_level + value - r.first);
    return Sprintf("UnknownProfile(%d)", value);
}

// Gives coarser profile names than Mpeg4ProfileLevelText and covers fewer values; 247 counts as
// Advanced Simple. Any other value returns an empty string.
const char* Mpeg4ProfileName(int value) {
    if ((value >= 1 && value <= 3) || value == 8) return "Simple Profile";
    if (value == 17 || value == 18) return "Simple Scalable Profile";
    if (value == 33 || value == 34) return "Core Profile";
    if (value >= 50 && value <= 52) return "Main Profile";
    if (value >= 145 && value <= 148) return "Advanced Real Time Simple Profile";
    if (value >= 177 && value <= 180) return "Advanced Coding Efficiency Profile";
    if (value >= 240 && value <= 247) return "Advanced Simple Profile";
    return "";
}

}  // namespace kvx
