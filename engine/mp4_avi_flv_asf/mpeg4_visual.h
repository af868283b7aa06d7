// MPEG-4 Visual (Part 2) video: the aspect ratio of the last video object
// layer header in a buffer, and the aspect and profile@level texts.  AVI,
// OGM, Matroska and MP4 video share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvx {

// The aspect of a video object layer, read once per record.
struct Mpeg4VolAspect {
    uint8_t vol_found = 0;      // a VOL start code was found
    uint8_t aspect_done = 0;    // the aspect fields have been read
    int32_t aspect_ratio_info = 0;
    int32_t par_width = 0;      // with aspect_ratio_info 15
    int32_t par_height = 0;
    std::string aspect_text;    // "1:1", "4:3 PAL", "custom 12:11" ...
};

// Finds the last VOL start code (00 00 01 20) in `length` bytes and, unless
// done before, reads its aspect fields; never reads beyond the buffer.
void FindDivXAspect(const uint8_t* buffer, size_t length, Mpeg4VolAspect& vol);

// Sets `aspect_text` from the aspect fields; a value above 15 leaves it.
void Mpeg4AspectText(Mpeg4VolAspect& vol);

// Text of a profile_and_level_indication: "Simple@L1", "Adv Simple@L5",
// "UnknownProfile(%d)".
std::string Mpeg4ProfileLevelText(int value);

}  // namespace kvx
