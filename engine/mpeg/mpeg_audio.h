// SPDX-License-Identifier: MIT
// MPEG-1/2/2.5 Layer I/II/III audio: frame headers, the VBR information of
// the first frame (Xing, Info, VBRI, LAME, GOGO) and the audio line.  Every
// container that carries MPEG audio uses these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fields.h"

namespace kvx {

struct MpegAudioHeader {
    uint8_t version = 0;  // 10 MPEG-1, 20 MPEG-2, 25 MPEG-2.5, 255 reserved
    uint8_t layer = 0;    // 1, 2, 3; 255 reserved
    uint8_t bitrate_index = 0;
    uint8_t samplerate_index = 0;
    uint8_t padding = 0;
    uint8_t mode = 0;
    uint16_t bitrate = 0;          // kbit/s from the table
    double average_bitrate = 0;    // kbit/s from the VBR information
    uint32_t samplerate = 0;       // Hz
    std::string mode_text;
    std::string modeext_text;
    uint32_t frame_length = 0;     // bytes
    uint8_t rate_kind = 0;         // 1 CBR, 2 VBR
    uint32_t frame_count = 0;      // frames announced by the VBR information
    std::string vbr_method;
    std::string encoder;
    std::string vbr_label;         // "Xing" or "VBRI"
    std::string extra;             // "[encoder]" or "[GOGO]"
    bool info = false;             // the first frame holds an "Info" header (a CBR stream)
};

// 0 when the two bytes hold the 11-bit sync (MPEG-2.5 included); 1 otherwise.
int CheckMpegAudioSync(const uint8_t* b);
// 0 for a 12-bit sync with a layer (byte 1 from F0, not FF, layer not 00).
int CheckMpegAudioSync12(const uint8_t* b);

enum {
    kMpegAudioOk = 0,
    kMpegAudioReserved = 11,     // reserved version or layer
    kMpegAudioNoBitrate = 13,    // free format, index 15, or frame length 0
    kMpegAudioReservedRate = 14  // sampling-rate index 3
};
// Decodes a 4-byte header (the sync is checked by the caller).
int ParseMpegAudioHeader(const uint8_t* b, MpegAudioHeader& h);

// Samples in one frame of the decoded layer and version.
int MpegAudioSamplesPerFrame(const MpegAudioHeader& h);

// Reads the VBR information of the first frame (`len` bytes of it).  0, or 1
// when the information announces no frames.
int ParseXingVbri(const uint8_t* d, size_t len, MpegAudioHeader& h);

// The audio line: "MPEG1-LayerIII 44100Hz [VBR Xing Joint Stereo /MS] ...".
std::string MpegAudioText(const MpegAudioHeader& h);

// The header's figures as stream fields: codec "mp1", "mp2" or "mp3".
void MpegAudioFields(const MpegAudioHeader& h, StreamFields& f);

// True when a valid frame header starts at `b` (sync and a decodable header).
inline bool IsMpegAudioFrame(const uint8_t* b, MpegAudioHeader& h) {
    if (CheckMpegAudioSync(b) != 0) return false;  // `h` is only meaningful on success
    // The codes no frame holds (version 1, layer 0, free or bad bit rate,
    // reserved sample rate), refused before the header is decoded: a search
    // of a file of sync-like bytes tries this at every byte.
    const int version = b[1] >> 3 & 3, layer = b[1] >> 1 & 3, bitrate = b[2] >> 4, rate = b[2] >> 2 & 3;
    if (version == 1 || layer == 0 || bitrate == 0 || bitrate == 15 || rate == 3) return false;
    h = MpegAudioHeader{};
    return ParseMpegAudioHeader(b, h) == kMpegAudioOk;
}

}  // namespace kvx
