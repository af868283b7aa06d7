// SPDX-License-Identifier: MIT
// One-bit (DSD) audio files: DSDIFF ("FRM8"), DSF ("DSD ") and WSD ("1bit").
// The DSDIFF and DSF readers also report a DSD header stored inside a WavPack
// file.
#pragma once

#include <cstdint>
#include <string>

#include "audio_head.h"
#include "kvx.h"

namespace kvx {

// Channel texts: "2ch(L+R)", "5.1ch(L+R+C+LFE+SL+SR)".
std::string DsdiffChannelText(const uint8_t* ids, int count);  // 4-byte identifiers
std::string DsfChannelTypeText(uint32_t channel_type);          // "stereo", "5.1 channel(...)"
std::string WsdChannelText(uint32_t mask);                      // bit 0 = the top bit

// Read a DSDIFF or DSF header that starts at offset 0 of `data`: write
// audio_line 0 (without raising the count), playtime and, for DSF with
// metadata, the extra line "ID3V2".
void ReadDsdiffHeader(FileInfo* fi, const HeadBytes& data);
void ReadDsfHeader(FileInfo* fi, const HeadBytes& data);

// Parser of DSDIFF, DSF and WSD files.
int ParseDsdFile(FileInfo* fi);

}  // namespace kvx
