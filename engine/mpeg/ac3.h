// SPDX-License-Identifier: MIT
// AC-3 bit stream information (the bsid 6 alternate syntax included), its
// audio line, the TrueHD form of that line, and the E-AC-3 form of the
// header and line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fields.h"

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
    // E-AC-3: whether the frame's additional bit stream information marks
    // joint object coding (flag_ec3_extension_type_a); unset when the frame
    // ends before it.
    std::optional<bool> joc;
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

// The bytes of the E-AC-3 frame at `b` (at least 5 bytes from the sync word):
// its frmsiz in 16-bit words, plus one; and the samples of each channel it
// holds: 256 for each of its audio blocks.
int Eac3FrameBytes(const uint8_t* b);
int Eac3FrameSamples(const uint8_t* b);
// Whether the E-AC-3 frame at `b` starts an access unit: an independent
// substream (strmtyp 0 or 2) of substream id 0.
inline bool Eac3StartsUnit(const uint8_t* b) { return (b[2] >> 6 & 1) == 0 && (b[2] >> 3 & 7) == 0; }

// Decodes an E-AC-3 frame header (bsid 11-16) from the sync word on, reading
// no more than `n` bytes: 0, or 1 when refused.  The header of an independent
// substream gives the rate, the channels of its own coding mode, the frame's
// bit rate and, when the frame carries it, the service (else "CM").
int ParseEac3Header(const uint8_t* b, size_t n, Ac3Header& h);
std::string Eac3Text(const Ac3Header& h);    // "DD+ 48000Hz [5.1Ch(3/2) L+C+R+SL+SR CM] 384kbps"

// The AC-3 specific box of an ISO file (dac3, `n` bytes of its data): the
// header facts of the stream it describes.  0, or 1 when refused.
int ParseDac3(const uint8_t* d, size_t n, Ac3Header& h);
// The E-AC-3 specific box (dec3): the stream's bit rate and its first
// independent substream's rate, coding mode, service and LFE; `joc` set
// when it signals the joint object coding extension (object audio carried
// in a 5.1 stream).  0, or 1 when refused.
int ParseDec3(const uint8_t* d, size_t n, Ac3Header& h, bool& joc);
// The E-AC-3 line of a stream with joint object coding: "DD+ Atmos(JOC) ...".
std::string Eac3JocText(const Ac3Header& h);

// The header's figures as stream fields: codec "ac3", "eac3" or "truehd".
void Ac3HeaderFields(const Ac3Header& h, const char* codec, StreamFields& f);

}  // namespace kvx
