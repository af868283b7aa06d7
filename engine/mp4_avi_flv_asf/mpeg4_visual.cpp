// MPEG-4 Visual video object layer aspect and the profile@level texts.
#include "mpeg4_visual.h"

#include <algorithm>
#include <cstring>

#include "bytes.h"
#include "record.h"

namespace kvx {

void FindDivXAspect(const uint8_t* buffer, size_t length, Mpeg4VolAspect& vol) {
    if (buffer == nullptr || length < 5) return;
    // Backwards from the end: the last VOL of the buffer (offset 0 is not tested).
    size_t at = 0;
    for (size_t m = length - 4; m >= 1; --m) {
        if (ReadU32BE(buffer + m) == 0x00000120) {
            at = m;
            break;
        }
    }
    if (at == 0) return;
    vol.vol_found = 1;
    if (vol.aspect_done != 0) return;
    // At most the next 40 bytes; bits beyond the buffer read as 0.
    uint8_t fields[40] = {};
    std::memcpy(fields, buffer + at + 4, std::min<size_t>(sizeof fields, length - at - 4));
    BitCursor bits(fields, sizeof fields);
    bits.Skip(1);  // random_accessible_vol
    bits.Skip(8);  // video_object_type_indication
    if (bits.Read(1) != 0) {  // is_object_layer_identifier
        bits.Skip(4);         // video_object_layer_verid
        bits.Skip(3);         // video_object_layer_priority
    }
    vol.aspect_ratio_info = static_cast<int32_t>(bits.Read(4));
    if (vol.aspect_ratio_info == 15) {
        vol.par_width = static_cast<int32_t>(bits.Read(8));
        vol.par_height = static_cast<int32_t>(bits.Read(8));
    }
    vol.aspect_done = 1;
}

void Mpeg4AspectText(Mpeg4VolAspect& vol) {
    static const char* const kNames[6] = {"unknown(0)", "1:1", "4:3 PAL", "4:3 NTSC", "16:9 PAL", "16:9 NTSC"};
    const int v = vol.aspect_ratio_info;
    if (v >= 0 && v < 6) vol.aspect_text = kNames[v];
    else if (v >= 6 && v < 15) vol.aspect_text = Sprintf("unknown(%d)", v);
    else if (v == 15) vol.aspect_text = Sprintf("custom %d:%d", vol.par_width, vol.par_height);
}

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

}  // namespace kvx
