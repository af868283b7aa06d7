// SPDX-License-Identifier: MIT
// MPEG-1/2 video and system-layer fields: the sequence header, the display
// size of the sequence display extension, aspect and frame-rate texts, the
// GOP time code, and the SCR and PTS clocks.
#pragma once

#include <cstdint>
#include <string>

#include "fields.h"

namespace kvx {

struct MpegSequenceHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t aspect_code = 0;
    uint8_t frame_rate_code = 0;
    uint32_t bitrate_value = 0;  // units of 400 bit/s; 0x3FFFF = variable
    uint32_t vbv_bytes = 0;
};

constexpr uint32_t kMpegVbrBitrate = 0x3FFFF;

// The 8 bytes after 00 00 01 B3: 0, or 1 when the bit reader fails.
int ParseSequenceHeader(const uint8_t* b, MpegSequenceHeader& h);

// Texts of the 4-bit codes; `version` 1 takes the MPEG-1 aspect column.
const char* MpegAspectText(int version, int code);
const char* MpegFrameRateText(int code);
const char* MpegFrameRateNote(int code);  // "(30000/1001)fps", "...fps" or ""

// display_horizontal_size and display_vertical_size of a sequence display
// extension, from its start code on (at least 12 bytes).
void SequenceDisplaySize(const uint8_t* b, bool colour_description, int& width, int& height);

// Whole seconds of a GOP time code (the 4 bytes after 00 00 01 B8); a picture
// count at the frame rate's threshold adds a second.  -1 when the bit reader
// fails, -2 when the marker bit is not set.
int GopTimeSeconds(const uint8_t* b, int frame_rate_code);

// The SCR base of a pack header (the 5 bytes after 00 00 01 BA), modulo 2^32.
// `version` (0 unknown, 1, 2) is decided here when unknown; a version that
// stays unknown gives the SCR 1.
uint32_t ParseScr(const uint8_t* b, int& version);

// A PES header's 5 PTS bytes, modulo 2^32.
uint32_t ParsePts(const uint8_t* b);

// The sequence header's figures as stream fields (codec "mpeg1video" for
// version 1, "mpeg2video" for 2).
void MpegSequenceFields(const MpegSequenceHeader& h, int version, StreamFields& f);
// True when the user data (`n` bytes after its start code 00 00 01 B2)
// carries closed captions: ATSC A/53 ("GA94", cc_data) or the DVD form
// ("CC" 01 F8).
bool Mpeg2UserDataCaptions(const uint8_t* p, size_t n);
// The sequence extension's profile (1-5) and level (4-10) by name, and its scan.
void Mpeg2ExtensionFields(int profile, int level, bool interlaced, StreamFields& f);

}  // namespace kvx
