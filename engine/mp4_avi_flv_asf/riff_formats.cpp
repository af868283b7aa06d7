// SPDX-License-Identifier: MIT
// BITMAPINFOHEADER and WAVEFORMATEX fields and their codec names.
#include "riff_formats.h"

#include <cstring>

#include "bytes.h"
#include "codec.h"
#include "record.h"

namespace kvx {

// Reads exactly four bytes; because TextToNul cuts at the first NUL, a code padded with NULs gives
// fewer than four characters.
std::string FourccText(const uint8_t* p) {
    return TextToNul(p, 4);
}

// biBitCount sits at offset 14 and biCompression at offset 16, so the caller must hold at least 20
// bytes; no other field is read.
BitmapInfoHeader ReadBitmapInfoHeader(const uint8_t* d) {
    BitmapInfoHeader h;
    h.bit_count = ReadU16LE(d + 14);
    h.compression = FourccText(d + 16);
    return h;
}

WaveFormatEx ReadWaveFormatEx(const uint8_t* d) {
    WaveFormatEx w;
    w.format_tag = ReadU16LE(d);
    w.channels = ReadU16LE(d + 2);
    w.samplerate = ReadU32LE(d + 4);
    w.avg_bytes = ReadU32LE(d + 8);
    w.bits = ReadU16LE(d + 14);
    return w;
}

uint16_t SubFormatTag(const uint8_t* d, size_t n) {
    static const uint8_t kTagGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    // The 40-byte floor covers the 18-byte base, a cbSize (offset 16) of at least 22, and the
    // SubFormat GUID at offsets 24-39.
    if (n < 40 || ReadU16LE(d) != 0xFFFE || ReadU16LE(d + 16) < 22) return 0;
    // The GUID counts as a tag's own only when bytes 26-27 are zero and bytes 28-39 equal the
    // fixed tail; its first two bytes (offset 24) are then the tag.
    if (std::memcmp(d + 28, kTagGuidTail, sizeof kTagGuidTail) != 0 || ReadU16LE(d + 26) != 0) return 0;
    return ReadU16LE(d + 24);
}

// The tag is looked up as four upper-case hex digits, e.g. tag 0x55 as "0055".
std::string AudioFormatTagName(uint16_t format_tag) { return CodecName("[AVI-Audio]", Sprintf("%04X", format_tag)); }

}  // namespace kvx
