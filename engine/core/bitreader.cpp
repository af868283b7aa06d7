// SPDX-License-Identifier: MIT
// The bit reader of long headers and the NAL unescaping.
#include "bitreader.h"

#include <cstring>

#include "buffer.h"

namespace kvx {

uint32_t BitReader::U(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++pos_) {
        uint32_t bit = 0;
        if (pos_ < bits_ && pos_ / 8 < size_) bit = data_[pos_ / 8] >> (7 - pos_ % 8) & 1;
        v = v << 1 | bit;
    }
    return v;
}

uint32_t BitReader::Ue() {
    int zeros = 0;
    while (U(1) == 0) {
        if (pos_ >= bits_ || ++zeros > 32) {
            pos_ = bits_ + 1;
            return UINT32_MAX;
        }
    }
    const uint64_t v = (uint64_t{1} << zeros) - 1 + U(zeros);
    return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

int64_t BitReader::Se() {
    const uint64_t k = Ue();
    return (k & 1) != 0 ? static_cast<int64_t>((k + 1) / 2) : -static_cast<int64_t>(k / 2);
}

std::vector<uint8_t> UnescapeNal(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    if (!TryReserve(out, size)) return out;
    // Runs without a zero pair are copied whole; a zero pair ends the unit
    // (the next start code) or is followed by an emulation prevention byte.
    size_t i = 0, run = 0;
    while (i + 2 < size) {
        const void* zero = std::memchr(data + i, 0, size - 2 - i);
        if (zero == nullptr) break;
        i = static_cast<size_t>(static_cast<const uint8_t*>(zero) - data);
        if (data[i + 1] != 0) {
            ++i;
            continue;
        }
        if (data[i + 2] <= 1) {
            out.insert(out.end(), data + run, data + i);
            return out;
        }
        if (data[i + 2] == 3) {
            out.insert(out.end(), data + run, data + i + 2);
            run = i += 3;
            continue;
        }
        i += 2;
    }
    out.insert(out.end(), data + run, data + size);
    return out;
}

}  // namespace kvx
