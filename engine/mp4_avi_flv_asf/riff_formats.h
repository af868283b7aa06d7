// SPDX-License-Identifier: MIT
// The Windows format records that AVI streams carry and that Matroska's
// V_MS/VFW/FOURCC and A_MS/ACM tracks keep as codec private data:
// BITMAPINFOHEADER and WAVEFORMATEX, with their codes as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvx {

struct BitmapInfoHeader {
    uint16_t bit_count = 0;   // biBitCount
    std::string compression;  // biCompression as text
};

struct WaveFormatEx {
    uint16_t format_tag = 0;
    uint16_t channels = 0;
    uint32_t samplerate = 0;  // nSamplesPerSec
    uint32_t avg_bytes = 0;   // nAvgBytesPerSec
    uint16_t bits = 0;        // wBitsPerSample
};

// A four-character code as text, cut at its first NUL.
std::string FourccText(const uint8_t* p);

// The fields of a BITMAPINFOHEADER from its first 20 bytes.
BitmapInfoHeader ReadBitmapInfoHeader(const uint8_t* d);

// The fields of a WAVEFORMATEX from its first 16 bytes.
WaveFormatEx ReadWaveFormatEx(const uint8_t* d);

// The format tag a WAVE_FORMAT_EXTENSIBLE record (`n` bytes at `d`, tag
// 0xFFFE) names by its SubFormat GUID, when that GUID is a tag's own
// ({0000XXXX-0000-0010-8000-00AA00389B71}: 0x2000 AC-3, 0x0001 PCM ...);
// 0 for any other record or GUID.
uint16_t SubFormatTag(const uint8_t* d, size_t n);

// The codec table's name of a format tag ("[AVI-Audio]", four upper-case
// hexadecimal digits), or its not-found form.
std::string AudioFormatTagName(uint16_t format_tag);

}  // namespace kvx
