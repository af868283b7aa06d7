// SPDX-License-Identifier: MIT
// HEVC/H.265 parameter sets: the SPS (picture size after the conformance
// window, chroma format, bit depth, profile, tier and level, sample aspect,
// VUI timing and HRD bit rate), the VPS timing, and the decoder configuration
// record (hvcC, also Matroska's codec private data) that holds them.  Every
// container that carries HEVC video hands its parameter sets to these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fields.h"
#include "sei.h"

namespace kvx {

struct HevcSpsInfo {
    int32_t width = 0;   // displayed size, conformance window applied
    int32_t height = 0;
    uint8_t chroma_format_idc = 0;  // 0 4:0:0, 1 4:2:0, 2 4:2:2, 3 4:4:4
    uint8_t bit_depth = 0;          // luma
    uint8_t interlaced = 0;         // interlaced source, or fields coded as pictures
    uint8_t nal_length_size = 4;    // hvcC: the bytes of each NAL unit's length in a sample
    std::string codec;              // "HEVC/H.265" once the picture size was read
    std::string profile_level;      // "Main 10@5.1", "Main@4@High"
    std::string aspect;             // "Unspecified", "1:1", "4:3" ...
    double frame_rate = 0;          // from the VUI timing (or the VPS's); 0 without it
    double bit_rate = 0;            // bit/s of the first NAL HRD schedule; 0 without it
    // The raw figures behind the texts, for the structured view.
    uint8_t profile_idc = 0, tier = 0, level_idc = 0;
    uint16_t sar_width = 0, sar_height = 0;  // 0: not stated
    uint32_t num_units_in_tick = 0, time_scale = 0;  // VUI timing, else the VPS's
    ColourFields colour;
    SeiFields sei;  // from SEI in the configuration record or the stream
};

// Parses the SPS NAL unit at `data` (its two-byte NAL header first, escaped
// as in the stream); never reads beyond `length` bytes.  0, or 1 when it is
// no SPS or ends before the picture size is complete (`info` untouched).
// Fields after the size that the bytes do not reach stay as they were.
int ParseHevcSps(const uint8_t* data, size_t length, HevcSpsInfo& info);

// The frame rate of a VPS's timing information (its NAL header first): 0,
// or 1 when it is no VPS or holds no timing.
int ParseHevcVpsFrameRate(const uint8_t* data, size_t length, double& frame_rate);

// The SPS (and, for its frame rate, the VPS) of an HEVC decoder
// configuration record: 0, or 1 when the record holds no SPS that parses.
int ParseHevcConfig(const uint8_t* data, size_t length, HevcSpsInfo& info);

// The VPS, SPS or other parameter sets of an Annex B byte stream (start
// codes before each NAL unit) in `length` bytes: the SPS parsed, the VPS
// timing used when the SPS has none.  0, or 1 when no SPS parses.
int ParseHevcStream(const uint8_t* data, size_t length, HevcSpsInfo& info);

// "%s@%s" with the profile name and the level, "@High" after it for the high
// tier: "Main@3.1", "Main 4:2:2 10@5@High", "UnknownProfile(40)@UnknownLevel(7)".
// `constraints` are the 9 bits after the four source flags of the profile,
// tier and level (they tell the range-extension profiles apart).
std::string HevcProfileLevelText(int profile_idc, int tier, int level_idc, uint32_t constraints = 0);

// "4:0:0", "4:2:0", "4:2:2", "4:4:4".
const char* HevcChromaText(int chroma_format_idc);

// The codec detail a container's line gives after its HEVC name:
// "profile@level aspect" and the chroma format (the aspect is the caller's:
// a container's own box may stand before the SPS's).
std::string HevcCodecDetail(const HevcSpsInfo& info, const std::string& aspect);

// The part of a video line after the codec name, in the order of the AVC
// line: "%dx%d %s %s %.3ffps %.3fkbps %dBit" with the chroma format and
// "Progressive" or "interlace" after it.
std::string HevcVideoText(const HevcSpsInfo& info);

// The SPS's figures as stream fields (codec "hevc").
void HevcFields(const HevcSpsInfo& info, StreamFields& f);

}  // namespace kvx
