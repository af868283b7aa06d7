// SPDX-License-Identifier: MIT
// FLAC files ("fLaC"): the stream information and the metadata blocks they carry.
#pragma once

#include <cstdint>

#include "fields.h"
#include "kvx.h"

namespace kvx {

// The fields of a STREAMINFO block that the lines use: FLAC files, FLAC in
// Ogg and in ISO files ('dfLa') carry the same block.
struct FlacStreamInfo {
    uint32_t rate = 0;
    int channels = 0;
    int bits = 0;
    uint64_t samples = 0;  // 0: unknown
};
// Decodes the block's first 18 bytes (after its 4-byte block header).
FlacStreamInfo ReadFlacStreamInfo(const uint8_t* b);

// STREAMINFO's figures as stream fields (codec "flac").
void FlacFields(const FlacStreamInfo& info, StreamFields& f);

int ParseFlacFile(FileInfo* fi);

}  // namespace kvx
