// SPDX-License-Identifier: MIT
// Numbers from byte buffers at unaligned positions ("BE": most significant
// byte first), and the bit readers the header decoders use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace kvx {

inline uint16_t ReadU16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint16_t ReadU16BE(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t ReadU24BE(const uint8_t* p) {
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}
inline uint32_t ReadU24LE(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
}
inline uint32_t ReadU32LE(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline uint32_t ReadU32BE(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline uint64_t ReadU64LE(const uint8_t* p) {
    return uint64_t{ReadU32LE(p)} | (uint64_t{ReadU32LE(p + 4)} << 32);
}
inline uint64_t ReadU64BE(const uint8_t* p) {
    return (uint64_t{ReadU32BE(p)} << 32) | ReadU32BE(p + 4);
}
inline float ReadFloat32BE(const uint8_t* p) {
    uint32_t u = ReadU32BE(p);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
inline double ReadFloat64BE(const uint8_t* p) {
    uint64_t u = ReadU64BE(p);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}
// 16.16 fixed point.
// The text at `p` up to its first NUL, of at most `max` bytes.
inline std::string TextToNul(const uint8_t* p, size_t max) {
    const char* text = reinterpret_cast<const char*>(p);
    return std::string(text, strnlen(text, max));
}

inline double ReadFixed16BE(const uint8_t* p) { return ReadU16BE(p) + ReadU16BE(p + 2) / 65536.0; }

// MPEG start codes (00 00 01) in a block of `n` bytes, tested sixteen
// positions at a time with vector compares where the compiler offers them.  FindStartCode: the first position >= `from`
// where one starts, or `n`.  FindLastStartCode: the last position below
// `before` where one starts with its next byte inside the block, or `n`.
// With a `min_id`, only codes whose next byte (inside the block) is at least
// that count: 0xB0 passes a video stream's picture and slice codes, which
// outnumber the headers and packets a container walk looks for many times.
size_t FindStartCode(const uint8_t* b, size_t n, size_t from, uint8_t min_id = 0);
size_t FindLastStartCode(const uint8_t* b, size_t n, size_t before, uint8_t min_id = 0);

// Four characters read as hexadecimal digits; letters beyond F count on
// (G = 16 ...) and any other character counts as its own code.
uint32_t HexText4(const char* text);

// Bit readers: a decoder keeps a small copy of the header, looks at the top
// bits of byte 0 and shifts the whole copy left, so that the next field always
// starts at bit 7 of byte 0.
uint8_t TopBitsMask(int n);
// 2 when len < 2, 1 when n == 0 (nothing done), 0 after shifting.
int ShiftBitsLeft(uint8_t* buf, size_t len, int n);
uint32_t PeekBits8(const uint8_t* buf, int n);   // n 1-8
uint32_t PeekBits16(const uint8_t* buf, int n);  // n 9-15
uint32_t PeekBits32(const uint8_t* buf, int n);  // n 1-24

// A header copy read field by field with the bit readers above.  A failed
// shift (a zero-bit skip, a copy under two bytes) sets `failed`.
class BitCursor {
public:
    BitCursor(const uint8_t* data, size_t len);
    uint32_t Read(int n);  // n 0-24; 0 reads nothing and fails, as a zero shift does
    void Skip(int n) { Read(n); }
    bool failed() const { return failed_; }

private:
    uint8_t buf_[32];
    size_t len_;
    bool failed_ = false;
};

}  // namespace kvx
