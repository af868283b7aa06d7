#include "bytes.h"

#include <algorithm>

namespace kvx {

size_t FindStartCode(const uint8_t* b, size_t n, size_t from) {
    if (from > n || n - from < 3) return n;
    for (size_t i = from + 2; i < n;) {
        const void* one = std::memchr(b + i, 1, n - i);
        if (one == nullptr) return n;
        i = static_cast<size_t>(static_cast<const uint8_t*>(one) - b);
        if (b[i - 1] == 0 && b[i - 2] == 0) return i - 2;
        ++i;
    }
    return n;
}

size_t FindLastStartCode(const uint8_t* b, size_t n, size_t before) {
    // The 0x01 of a code at i sits at i + 2, and i + 3 must be inside.
    if (n < 4) return n;
    size_t hi = std::min(before, n - 3) + 2;  // one past the last 0x01 position
    while (hi > 2) {
        const void* one = memrchr(b + 2, 1, hi - 2);
        if (one == nullptr) return n;
        size_t p = static_cast<size_t>(static_cast<const uint8_t*>(one) - b);
        if (b[p - 1] == 0 && b[p - 2] == 0) return p - 2;
        hi = p;
    }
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

uint32_t BitReader::Read(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t bit = 0;
        if (pos_ / 8 < len_) bit = data_[pos_ / 8] >> (7 - pos_ % 8) & 1;
        else over_ = true;
        v = v << 1 | bit;
        ++pos_;
    }
    return v;
}

void BitReader::Skip(uint64_t n) {
    const uint64_t total = uint64_t{len_} * 8;
    if (pos_ > total || n > total - pos_) {
        over_ = true;
        pos_ = total;
        return;
    }
    pos_ += n;
}

}  // namespace kvx
