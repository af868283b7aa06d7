// SPDX-License-Identifier: MIT
// AV1 video: the AV1 codec configuration record (av1C, the CodecPrivate of
// Matroska's V_AV1) and the sequence header OBU it carries or a stream
// starts with: profile, level and tier, bit depth, chroma format and size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fields.h"
#include "sei.h"

namespace kvx {

struct Av1Config {
    int profile = -1;     // seq_profile: 0 Main, 1 High, 2 Professional; -1 unknown
    int level_idx = -1;   // seq_level_idx of the first operating point; 31 = no level
    int tier = 0;         // seq_tier (high tier above level 4.0)
    int bit_depth = 0;    // 8, 10 or 12
    int monochrome = 0;
    int subsampling_x = 0, subsampling_y = 0;
    uint32_t width = 0, height = 0;  // the sequence's largest frame; 0 without a sequence header
    bool sequence_header = false;    // the fields came from a sequence header OBU
    ColourFields colour;             // the sequence header's colour description and range
};

// The av1C record of `n` bytes: its own fields, then those of the sequence
// header among its OBUs.  0, or 1 when it is not an av1C record (marker,
// version) or shorter than its 4 fixed bytes.
int ParseAv1Config(const uint8_t* b, size_t n, Av1Config& c);

// The first sequence header OBU among the OBUs of `n` bytes (each with its
// size field, as av1C and the stream's temporal units hold them): 0 and the
// fields filled, or 1 when there is none or it is cut short.
int ParseAv1Obus(const uint8_t* b, size_t n, Av1Config& c);

// A sequence header OBU's payload: 0, or 1 when it ends before the colour
// configuration.
int ParseAv1SequenceHeader(const uint8_t* b, size_t n, Av1Config& c);

// "Main@2.0", "Professional@5.1(High)", "High@Max"; empty while unknown.
std::string Av1ProfileLevelText(const Av1Config& c);

// "4:2:0", "4:2:2", "4:4:4", "4:0:0"; empty while unknown.
std::string Av1ChromaText(const Av1Config& c);

// "AV1 Main@2.0 4:2:0": the name the containers print in their codec field.
std::string Av1Text(const Av1Config& c);

// The HDR metadata OBUs (content light level, mastering display, HDR10+)
// among the OBUs of `b`.
void ReadAv1Metadata(const uint8_t* b, size_t n, SeiFields& hdr);

// The configuration's figures as stream fields (codec "av1").
void Av1Fields(const Av1Config& c, StreamFields& f);

}  // namespace kvx
