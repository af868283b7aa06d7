// SPDX-License-Identifier: MIT
// DTS core frame headers in their four word forms, DVD and Blu-ray LPCM
// headers, their audio lines, and bare DTS files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fields.h"

#include "kvx.h"

namespace kvx {

struct DtsHeader {
    int32_t bitrate = 0;     // bit/s, -1 open / variable / lossless
    int32_t samplerate = 0;  // Hz, -1 invalid
    int32_t channels = 0;    // -1 user defined
    std::string channel_text;
    std::string ext_text;
    std::string lfe_text;
    std::string pcmr_text;
    uint8_t bits = 0;        // 16, 20, 24; 255 invalid
    int32_t word_form = 0;   // 0-4, the DtsSyncKind that found it
};

struct LpcmHeader {
    int32_t samplerate = 0;
    uint8_t channels = 0;
    uint8_t bits = 0;
    int32_t byte_rate = 0;   // bits / 8 * samplerate * channels
    std::string layout_text;
};

// 1 16-bit BE, 2 16-bit LE, 3 14-bit BE, 4 14-bit LE, 0 none (6 bytes).
int DtsSyncKind(const uint8_t* b);
// Rewrites the first 16 bytes into the 16-bit big-endian form.
void DtsToBigEndian16(uint8_t* b, int form);
// Decodes at least 15 bytes in 16-bit big-endian form: 0, or 1.
int ParseDtsHeader(const uint8_t* b, DtsHeader& h);
// The frame header at `b` (16 bytes, left as they are) in any of the four word
// forms, with `h.word_form` set to the form: false when no sync word stands
// there or the header does not decode.
bool DecodeDtsFrame(const uint8_t* b, DtsHeader& h);
std::string DtsText(DtsHeader h);

// The header's figures as stream fields (codec "dts").
void DtsFields(const DtsHeader& h, StreamFields& f);

int ParseDvdLpcmHeader(uint8_t b, LpcmHeader& h);
std::string DvdLpcmText(const LpcmHeader& h);
int ParseBdLpcmHeader(const uint8_t* b, LpcmHeader& h);
std::string BdLpcmText(const LpcmHeader& h);

// Parser of DTS files in 16-bit big-endian words.
int ParseDtsFile(FileInfo* fi);

}  // namespace kvx
