// SPDX-License-Identifier: MIT
#include "bytes.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvx {

namespace {

// True when a code 00 00 01 starts at i, its fourth byte at least `min_id`
// (not looked at when `min_id` is 0).
bool CodeAt(const uint8_t* b, size_t i, uint8_t min_id) {
    return b[i + 2] == 1 && b[i + 1] == 0 && b[i] == 0 && (min_id == 0 || b[i + 3] >= min_id);
}

// The positions i of such codes with i in [from, to), by plain comparison.
size_t ScanStartCode(const uint8_t* b, size_t from, size_t to, uint8_t min_id) {
    for (size_t i = from; i < to; ++i)
        if (CodeAt(b, i, min_id)) return i;
    return SIZE_MAX;
}

#if defined(__SSE2__)
__m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// A bit for each of the sixteen positions from `p` at which 00 00 01
// starts: the byte two on must be 01 and the two before it 00, and with a
// `min_id` the byte after it at least that.  The 01, the 00 before it and
// the next byte are tested together before any branch: a lone 01 comes
// every 256 bytes of payload and a slice code every few hundred, and
// branching on either mispredicts far more often than a block holds a code.
int StartCodeHits16(const uint8_t* p, uint8_t min_id) {
    const __m128i zero = _mm_setzero_si128();
    __m128i candidates = _mm_and_si128(_mm_cmpeq_epi8(Load16(p + 2), _mm_set1_epi8(1)), _mm_cmpeq_epi8(Load16(p + 1), zero));
    if (min_id != 0) {
        const __m128i id = Load16(p + 3);
        candidates = _mm_and_si128(candidates,
                                   _mm_cmpeq_epi8(_mm_max_epu8(id, _mm_set1_epi8(static_cast<char>(min_id))), id));
    }
    const int mask = _mm_movemask_epi8(candidates);
    if (mask == 0) return 0;
    return mask & _mm_movemask_epi8(_mm_cmpeq_epi8(Load16(p), zero));
}
#endif

}  // namespace

size_t FindStartCode(const uint8_t* b, size_t n, size_t from, uint8_t min_id) {
    const size_t length = min_id == 0 ? 3 : 4;  // the bytes a found code has inside the block
    if (from > n || n - from < length) return n;
    const size_t last = n - length + 1;  // one past the last position a code can start at
    size_t i = from;
#if defined(__SSE2__)
    // Sixteen candidate positions at a time.
    for (; i + 16 <= last; i += 16) {
        const int hits = StartCodeHits16(b + i, min_id);
        if (hits != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#else
    // Without vector compares: the 01 bytes, found with memchr.
    for (; i < last;) {
        const void* one = std::memchr(b + i + 2, 1, n - i - 2);
        if (one == nullptr) return n;
        const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(one) - b) - 2;
        if (at < last && CodeAt(b, at, min_id)) return at;
        i = at + 1;
    }
#endif
    const size_t at = ScanStartCode(b, i, last, min_id);
    return at == SIZE_MAX ? n : at;
}

size_t FindLastStartCode(const uint8_t* b, size_t n, size_t before, uint8_t min_id) {
    // A code at i needs its next byte, i + 3, inside the block.
    if (n < 4) return n;
    size_t end = std::min(before, n - 3);  // candidates are [0, end)
#if defined(__SSE2__)
    while (end >= 16) {
        const size_t i = end - 16;
        const int hits = StartCodeHits16(b + i, min_id);
        if (hits != 0) return i + 31 - static_cast<size_t>(__builtin_clz(static_cast<unsigned>(hits)));
        end = i;
    }
#else
    while (end > 0) {
        const void* one = memrchr(b + 2, 1, end);
        if (one == nullptr) return n;
        const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(one) - b) - 2;
        if (CodeAt(b, at, min_id)) return at;
        end = at;
    }
#endif
    for (size_t i = end; i-- > 0;)
        if (CodeAt(b, i, min_id)) return i;
    return n;
}

uint32_t HexText4(const char* text) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'Z') d = 10u + (c - 'A');
        else if (c >= 'a' && c <= 'z') d = 10u + (c - 'a');
        else d = c;
        value = value * 16 + d;
    }
    return value;
}

uint8_t TopBitsMask(int n) {
    if (n <= 0) return 0;
    if (n >= 8) return 0xFF;
    return static_cast<uint8_t>(0xFF << (8 - n));
}

int ShiftBitsLeft(uint8_t* buf, size_t len, int n) {
    if (len < 2) return 2;
    if (n == 0) return 1;
    size_t bytes = static_cast<size_t>(n) / 8;
    int bits = n % 8;
    if (bytes >= len) {
        std::fill(buf, buf + len, 0);
        return 0;
    }
    if (bytes > 0) {
        std::copy(buf + bytes, buf + len, buf);
        std::fill(buf + len - bytes, buf + len, 0);
    }
    if (bits > 0) {
        for (size_t i = 0; i + 1 < len; ++i)
            buf[i] = static_cast<uint8_t>((buf[i] << bits) | (buf[i + 1] >> (8 - bits)));
        buf[len - 1] = static_cast<uint8_t>(buf[len - 1] << bits);
    }
    return 0;
}

uint32_t PeekBits8(const uint8_t* buf, int n) { return uint32_t{buf[0]} >> (8 - n); }

uint32_t PeekBits16(const uint8_t* buf, int n) { return uint32_t{ReadU16BE(buf)} >> (16 - n); }

uint32_t PeekBits32(const uint8_t* buf, int n) {
    uint32_t value = 0;
    int whole = n / 8;
    for (int i = 0; i < whole; ++i) value = (value << 8) | buf[i];
    int rest = n % 8;
    if (rest > 0) value = (value << rest) | (uint32_t{buf[whole]} >> (8 - rest));
    return value;
}

BitCursor::BitCursor(const uint8_t* data, size_t len) : len_(std::min(len, sizeof buf_)) {
    std::fill(buf_, buf_ + sizeof buf_, 0);
    std::copy(data, data + len_, buf_);
}

uint32_t BitCursor::Read(int n) {
    uint32_t value = n <= 0 ? 0 : n <= 8 ? PeekBits8(buf_, n) : PeekBits32(buf_, std::min(n, 24));
    if (ShiftBitsLeft(buf_, len_, n) != 0) failed_ = true;
    return value;
}

}  // namespace kvx
