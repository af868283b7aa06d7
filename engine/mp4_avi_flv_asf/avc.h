// SPDX-License-Identifier: MIT
// AVC/H.264 sequence parameter sets: frame size after cropping, bit depth,
// profile@level, sample aspect, VUI frame rate and HRD bit rate.  Every
// container that carries AVC video hands its SPS bytes to ParseAvcSps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fields.h"

namespace kvx {

struct AvcSpsInfo {
    int32_t width = 0;   // displayed size, crop applied
    int32_t height = 0;
    uint8_t bit_depth = 0;
    std::string codec;          // "AVC/H.264" once the picture size was read
    std::string profile_level;  // "High@4.1"
    std::string aspect;         // "Unspecified", "1:1", "4:3" ...
    double frame_rate = 0;      // from the VUI timing; 0 without it
    double bit_rate = 0;        // bit/s of the first NAL HRD schedule; 0 without it
    uint8_t fixed_frame_rate = 0;
    uint8_t cbr = 0;
    uint8_t frame_mbs_only = 0;  // 0: field or frame/field coding (interlaced)
    // The raw figures behind the texts, for the structured view.
    uint8_t profile_idc = 0, level_idc = 0, constraint_flags = 0;
    uint8_t chroma_format_idc = 1;
    uint16_t sar_width = 0, sar_height = 0;  // 0: not stated
    uint32_t num_units_in_tick = 0, time_scale = 0;
    ColourFields colour;
};

// Where the parse went, for the report's note (SpsNotesText).
struct SpsParseState {
    uint8_t overbuf = 0;        // a read ran past the end of the input
    uint32_t spslength = 0;     // input bits (8 x bytes, before unescaping)
    uint32_t lastpos = 0;       // bit position at which the parse stopped
    uint32_t before_vui = 0;
    uint32_t before_nal = 0;
    uint32_t before_vcl = 0;
    int32_t cpb_overflow = 0;   // a cpb_cnt_minus1 of 32 or more was met
};

// Parses the SPS NAL unit at `data` (its one-byte NAL header first); never
// reads beyond `length` bytes.  `info.codec` stays empty when the SPS ends
// before the picture size is complete.
void ParseAvcSps(const uint8_t* data, size_t length, AvcSpsInfo& info, SpsParseState& state);

// "%s@%s" with the profile name and the level: "High@4.1", "Baseline@3".
std::string AvcProfileLevelText(int profile_idc, int level_idc);

// The bytes of each NAL unit's length in the samples an avcC record of `n`
// bytes describes (4 when the record is too short to say).
inline int AvcConfigLengthSize(const uint8_t* d, size_t n) { return n >= 5 ? (d[4] & 3) + 1 : 4; }

// The sample aspect text of an aspect_ratio_idc (0 gives "Unspecified").
std::string AvcAspectText(int aspect_ratio_idc);
// The sample aspect of a VUI aspect_ratio_idc (Table E-1 of AVC and HEVC):
// the stated sar_width:sar_height for 255; unchanged for 0 and reserved codes.
void SampleAspectOfIdc(int idc, uint32_t sar_width, uint32_t sar_height, uint16_t& width, uint16_t& height);
// Size, display aspect, bit depth and chroma of an AVC or HEVC picture.
void PictureFields(int width, int height, uint16_t sar_width, uint16_t sar_height, int bit_depth, int chroma_format_idc,
                   StreamFields& f);

// The note a parse leaves for the report: a cpb count out of range, and
// "SPS lastpos/spslength" when the bytes ended first, joined by ","; empty
// when there is neither.
std::string SpsNotesText(const SpsParseState& state);

// The SPS's figures as stream fields (codec "h264").
void AvcFields(const AvcSpsInfo& info, StreamFields& f);

}  // namespace kvx
