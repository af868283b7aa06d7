// AC-3 bit stream information (the bsid 6 alternate syntax included), its
// audio line, the TrueHD form of that line, and AC-3 elementary stream files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kvx.h"

namespace kvx {

struct Ac3Header {
    int32_t bitrate = 0;     // kbit/s, -1 invalid
    int32_t samplerate = 0;  // Hz, -1 reserved
    int32_t frame_size = 0;  // bytes per sync frame
    int16_t channels = 0;    // from acmod, LFE not counted
    std::string service_text;
    std::string channel_text;
    std::string surround_text;
    std::string surround_ex_text;
    std::string lfe_text;
};

// Bytes in a sync frame for a sample-rate code (0 48 kHz, 1 44.1 kHz,
// 2 32 kHz) and a frame size code (0-37); 0 for a reserved code.
int Ac3FrameBytes(int fscod, int frmsizecod);

// Decodes at least 24 bytes from the sync word on: 0, or 1 when refused.
int ParseAc3Header(const uint8_t* b, Ac3Header& h);

std::string Ac3Text(const Ac3Header& h);     // "AC3 48000Hz [5.1Ch(3/2) ... CM] 448kbps"
std::string TrueHdText(const Ac3Header& h);  // "Dolby TrueHD 48000Hz [..."

// Parser of AC-3 elementary stream files.
int ParseAc3File(FileInfo* fi);

}  // namespace kvx
