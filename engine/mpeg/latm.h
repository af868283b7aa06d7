// SPDX-License-Identifier: MIT
// AAC in LATM with the LOAS sync layer (transport streams of DVB-T2 and
// ISDB-Tb): the StreamMuxConfig of the first frame that carries one, its
// AudioSpecificConfig through the shared AAC configuration decoder, and the
// audio line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "aac.h"

namespace kvx {

struct LatmConfig {
    AacConfig aac;               // the first program's first layer
    uint32_t frame_bytes = 0;    // the LOAS frame that held it, sync layer included
};

// The bytes of the LOAS frame at `b` (at least 3 bytes), its sync layer
// included: 0 without the sync word.
int LoasFrameBytes(const uint8_t* b);

// Walks the LOAS frames (sync 0x2B7, 13-bit length) from the first sync in
// `n` bytes to the first one whose AudioMuxElement carries a StreamMuxConfig,
// and decodes it: 0, or 1 when none is found or it cannot be read.
int FindLatmConfig(const uint8_t* b, size_t n, LatmConfig& config);

// "[LATM AAC LC] 48000Hz stereo(L,R) 64.000kbps 171Byte": the configuration's
// name, rate and channels, the bit rate of the frame and its size.
std::string LatmText(LatmConfig& config);

}  // namespace kvx
