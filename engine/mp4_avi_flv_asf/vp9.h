// SPDX-License-Identifier: MIT
// VP9 video: the VP codec configuration record (vpcC), the codec feature
// list that Matroska's V_VP9 CodecPrivate holds, and the uncompressed header
// of a key frame: profile, level, bit depth, chroma format and frame size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fields.h"

namespace kvx {

struct Vp9Config {
    int profile = -1;  // 0-3; -1 unknown
    int level = 0;     // 10 = level 1, 21 = level 2.1 ...; 0 unknown
    int bit_depth = 0;
    int subsampling_x = -1, subsampling_y = -1;  // -1 unknown
    uint32_t width = 0, height = 0;              // from a key frame
    ColourFields colour;  // vpcC version 1, or the key frame's colour space and range
};

// The vpcC box's data from its version byte on: 0, or 1 when it is shorter
// than its fields.  Version 1 states the chroma subsampling, version 0 only
// profile, level and bit depth.
int ParseVp9Config(const uint8_t* b, size_t n, Vp9Config& c);

// Matroska's codec features (ID, length, value): profile (1), level (2), bit
// depth (3), chroma subsampling (4).  0, or 1 when a feature runs past `n`
// (the features before it are kept).
int ParseVp9CodecPrivate(const uint8_t* b, size_t n, Vp9Config& c);

// The uncompressed header of a frame: for a key frame, fills the size and
// whatever of profile, bit depth and subsampling `c` does not know yet.  0,
// or 1 when the frame is not a key frame or is cut short.
int ParseVp9FrameHeader(const uint8_t* b, size_t n, Vp9Config& c);

// "Profile 0@2.1", "Profile 2" (no level stated); empty while unknown.
std::string Vp9ProfileLevelText(const Vp9Config& c);

// "4:2:0", "4:2:2", "4:4:0", "4:4:4"; empty while unknown.
std::string Vp9ChromaText(const Vp9Config& c);

// "VP9 Profile 0@2.1 4:2:0": the name the containers print in their codec field.
std::string Vp9Text(const Vp9Config& c);

// The configuration's figures as stream fields (codec "vp9").
void Vp9Fields(const Vp9Config& c, StreamFields& f);

}  // namespace kvx
