// SPDX-License-Identifier: MIT
// A bit reader for headers longer than a few bytes (parameter sets, LATM
// configurations): fields of up to 32 bits, Exp-Golomb codes, and the
// unescaping of a NAL unit's payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvx {

// Reads most significant bit first.  Bits past the end read as 0 and the
// position runs on, so a caller tests Over() after a group of fields instead
// of after each one.  Every header decoder reads cut data by this one rule.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size), bits_(uint64_t{size} * 8) {}
    // Over() from `limit_bits` on rather than from the end of the bytes
    // (a parameter set unescaped from more bytes than it holds now: the
    // bits past the copy read as 0 up to the input's length).
    BitReader(const uint8_t* data, size_t size, uint64_t limit_bits) : data_(data), size_(size), bits_(limit_bits) {}

    uint32_t U(int n);  // n 0-32
    bool Flag() { return U(1) != 0; }
    void Skip(uint64_t n) { pos_ = n > UINT64_MAX - pos_ ? UINT64_MAX : pos_ + n; }
    // ue(v); leading zeros that run to the end, or more than 32 of them, leave
    // the reader past its end and give UINT32_MAX.
    uint32_t Ue();
    int64_t Se();

    bool Over() const { return pos_ > bits_; }
    uint64_t pos() const { return pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    uint64_t bits_;
    uint64_t pos_ = 0;
};

// The payload of the NAL unit at `data` with the 03 of every 00 00 03
// dropped, up to the next start code (00 00 01, or 00 00 00) or `size`.
std::vector<uint8_t> UnescapeNal(const uint8_t* data, size_t size);

}  // namespace kvx
