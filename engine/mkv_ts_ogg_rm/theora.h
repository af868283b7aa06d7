// SPDX-License-Identifier: MIT
// Theora video in Ogg: the identification header (picture size, frame rate,
// the granule position's key frame shift) and the frame count a granule
// position stands for.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvx {

struct TheoraHeader {
    int version = 0;                 // major << 16 | minor << 8 | revision
    uint32_t width = 0, height = 0;  // the picture region shown
    uint32_t rate_numerator = 0, rate_denominator = 0;
    int granule_shift = 0;
};

// The identification packet of `n` bytes (0x80 "theora" first): 0, or 1 when
// it is not one or is shorter than its 42 bytes.
int ParseTheoraHeader(const uint8_t* packet, size_t n, TheoraHeader& h);

// Frames per second; 0 when the header states none.
double TheoraFrameRate(const TheoraHeader& h);

// The frames up to and including the one a granule position marks: the key
// frame number above the shift plus the frames since it; streams of version
// 3.2.1 and later count the first frame as 1.
uint64_t TheoraFrameCount(const TheoraHeader& h, uint64_t granule);

}  // namespace kvx
