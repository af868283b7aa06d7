// SPDX-License-Identifier: MIT
// MPEG-4 Visual (Part 2) video: the aspect ratio of the last video object
// layer header in a buffer, the picture facts of a video object layer, and
// the aspect and profile@level texts.  AVI, OGM, Matroska, MP4 and transport
// stream video share them.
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

// What a video object layer header tells of the picture, with the profile of
// the visual object sequence header before it.
struct Mpeg4Vol {
    int32_t width = 0;
    int32_t height = 0;
    Mpeg4VolAspect aspect;   // aspect fields and text
    double frame_rate = 0;   // with a fixed VOP rate; 0 otherwise
    double bit_rate = 0;     // bit/s of the VBV parameters; 0 without them
    uint8_t bit_depth = 8;   // bits_per_pixel when not_8_bit is set
    uint8_t interlaced = 0;
    int32_t profile_level = -1;  // profile_and_level_indication, -1 without a VOS header
};

// Decodes the first video object layer header (00 00 01 20-2F) in `n`
// bytes, with the visual object sequence header (00 00 01 B0) before it:
// 0, or 1 when there is none or it ends before a rectangular picture's size.
int ParseMpeg4Vol(const uint8_t* b, size_t n, Mpeg4Vol& vol);

// Text of a profile_and_level_indication: "Simple@L1", "Adv Simple@L5",
// "UnknownProfile(%d)".
std::string Mpeg4ProfileLevelText(int value);

// The profile of a profile_and_level_indication by its full name ("Simple
// Profile", "Advanced Simple Profile"); "" for a value without one.
const char* Mpeg4ProfileName(int value);

}  // namespace kvx
