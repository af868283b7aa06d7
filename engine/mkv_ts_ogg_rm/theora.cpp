// SPDX-License-Identifier: MIT
// Theora identification headers and granule positions.
#include "theora.h"

#include <cstring>

#include "bytes.h"

namespace kvx {

int ParseTheoraHeader(const uint8_t* p, size_t n, TheoraHeader& h) {
    if (n < 42 || p[0] != 0x80 || std::memcmp(p + 1, "theora", 6) != 0) return 1;
    h.version = ReadU24BE(p + 7);
    h.width = ReadU24BE(p + 14);
    h.height = ReadU24BE(p + 17);
    h.rate_numerator = ReadU32BE(p + 22);
    h.rate_denominator = ReadU32BE(p + 26);
    // The shift's top two bits come from the low bits of byte 40 and its low three from the top of
    // byte 41: bytes 0x01 and 0x40 give 1 << 3 | 2 = 10.
    h.granule_shift = (p[40] & 3) << 3 | p[41] >> 5;  // five bits after the 6-bit quality
    return 0;
}

double TheoraFrameRate(const TheoraHeader& h) {
    return h.rate_denominator != 0 ? static_cast<double>(h.rate_numerator) / h.rate_denominator : 0;
}

uint64_t TheoraFrameCount(const TheoraHeader& h, uint64_t granule) {
    const int shift = h.granule_shift;
    // With shift 6, granule 133 splits into key frame 2 and 5 frames since, giving 7 (8 before
    // 3.2.1); shift 0 gives the granule itself. The guards keep a 64-bit shift by 64 or more from
    // occurring.
    const uint64_t key = shift < 64 ? granule >> shift : 0;
    const uint64_t since = shift < 64 ? granule & ((uint64_t{1} << shift) - 1) : granule;
    return key + since + (h.version < 0x030201 ? 1 : 0);
}

}  // namespace kvx
