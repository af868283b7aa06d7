// AC-3 bit stream information (the bsid 6 alternate syntax included), its
// audio line, the TrueHD form of that line, the E-AC-3 form of the header and
// line, and AC-3 elementary stream files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kvx.h"

namespace kvx {

struct Ac3Header {
    int32_t bitrate = 0;     // kbit/s, -1 invalid (E-AC-3: of this frame, rounded)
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

// The bsid of the frame at `b` (at least 6 bytes from the sync word): up to
// 8 AC-3, 11-16 E-AC-3.
inline int Ac3Bsid(const uint8_t* b) { return b[5] >> 3; }

// Decodes an E-AC-3 frame header (bsid 11-16) from the sync word on, reading
// no more than `n` bytes: 0, or 1 when refused.  The header of an independent
// substream gives the rate, the channels of its own coding mode, the frame's
// bit rate and, when the frame carries it, the service (else "CM").
int ParseEac3Header(const uint8_t* b, size_t n, Ac3Header& h);
std::string Eac3Text(const Ac3Header& h);    // "DD+ 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 384kbps"

// Parser of AC-3 elementary stream files.
int ParseAc3File(FileInfo* fi);

}  // namespace kvx
