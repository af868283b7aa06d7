// SPDX-License-Identifier: MIT
// EBML numbers, element headers and values over the bytes read.
#include "ebml.h"

#include <cmath>
#include <cstring>

#include "bytes.h"

namespace kvx {

int ReadVintLength(uint8_t first) {
    // The length is one plus the number of zero bits before the first set bit: 0x1A gives 4, 0x81
    // gives 1.
    for (int length = 1; length <= 8; ++length)
        if (first & (0x80 >> (length - 1))) return length;
    return 0;
}

bool ReadVint(ByteView head, uint64_t pos, uint64_t& value, int& length) {
    length = 0;
    if (pos >= head.size()) return false;
    const int n = ReadVintLength(head[pos]);
    if (n == 0 || head.size() - pos < static_cast<uint64_t>(n)) return false;
    // The mask 0xFF >> n clears the marker bit and the zeros before it. For n = 2, a first byte of
    // 0x41 leaves 0x01, and the next byte is then appended.
    uint64_t v = head[pos] & (0xFFu >> n);
    for (int i = 1; i < n; ++i) v = v << 8 | head[pos + i];
    value = v;
    length = n;
    return true;
}

uint32_t ReadElementId(ByteView head, uint64_t pos, int& length) {
    length = 0;
    if (pos >= head.size()) return 0;
    const int n = ReadVintLength(head[pos]);
    if (n == 0 || head.size() - pos < static_cast<uint64_t>(n)) return 0;
    length = n;
    if (n > 4) return 0;
    uint32_t id = 0;
    for (int i = 0; i < n; ++i) id = id << 8 | head[pos + i];
    return id;
}

bool ReadElementHeader(ByteView head, uint64_t pos, EbmlElement& e) {
    e = EbmlElement{};
    e.position = pos;
    e.value = ReadElementId(head, pos, e.id_length);
    if (e.id_length == 0) return false;
    if (!ReadVint(head, pos + e.id_length, e.size, e.size_length)) return false;
    // A size is unknown when all its value bits are set: with a 1-byte size field, the value 0x7F
    // (0xFF in the file) is unknown.
    e.unknown_size = e.size == (uint64_t{1} << (7 * e.size_length)) - 1;
    e.data = pos + e.id_length + e.size_length;
    // The first child ID is peeked only when it fits within the stated size; for an unknown size
    // it stays 0.
    if (e.size > 0 && !e.unknown_size) {
        int child_length = 0;
        uint32_t child = ReadElementId(head, e.data, child_length);
        if (child_length != 0 && static_cast<uint64_t>(child_length) <= e.size) e.child_id = child;
    }
    return true;
}

bool DataWithin(ByteView head, const EbmlElement& e) {
    // Comparing against head.size() - data keeps a huge stored size from wrapping the sum.
    return !e.unknown_size && e.data <= head.size() && e.size <= head.size() - e.data;
}

uint64_t ReadEbmlUnsigned64(ByteView head, const EbmlElement& e) {
    if (!DataWithin(head, e) || e.size > 8) return 0;
    uint64_t v = 0;
    // Big-endian: the two bytes 0x01 0x2C give 300.
    for (uint64_t i = 0; i < e.size; ++i) v = v << 8 | head[e.data + i];
    return v;
}

uint32_t ReadEbmlUnsigned(ByteView head, const EbmlElement& e) {
    const uint64_t v = ReadEbmlUnsigned64(head, e);
    return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

std::string CopyEbmlString(ByteView head, const EbmlElement& e, size_t capacity) {
    if (!DataWithin(head, e) || capacity == 0) return "";
    // With capacity 16, a 40-byte string keeps at most 15 bytes before the NUL cut.
    const size_t n = e.size < capacity - 1 ? static_cast<size_t>(e.size) : capacity - 1;
    return TextToNul(head.data() + e.data, n);
}

bool ReadEbmlFloat(ByteView head, const EbmlElement& e, double& value) {
    if (!DataWithin(head, e)) return false;
    if (e.size == 4) value = ReadFloat32BE(head.data() + e.data);
    else if (e.size == 8) value = ReadFloat64BE(head.data() + e.data);
    else return false;
    return true;
}

double ByteToDuration(ByteView head, const EbmlElement& e, uint32_t scale) {
    double value = 0;
    if (!ReadEbmlFloat(head, e, value)) return 0;
    // The scale is nanoseconds per tick, so 90000 ticks at a scale of 1000000 give 90 seconds. A
    // zero scale makes the divisor infinite and the result 0; NaN, infinite and negative results
    // also give 0.
    const double seconds = value / (1000000000.0 / scale);
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

}  // namespace kvx
