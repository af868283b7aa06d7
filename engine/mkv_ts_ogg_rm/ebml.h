// SPDX-License-Identifier: MIT
// EBML, the element syntax of Matroska and WebM: variable-length numbers,
// element headers and element values, every read checked against the bytes
// that were read from the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "buffer.h"

namespace kvx {

// One element header.  Positions are offsets into the bytes read.
struct EbmlElement {
    uint32_t value = 0;        // the ID with its marker bits (Segment 0x18538067); 0 when longer than 4 bytes
    int id_length = 0;
    int size_length = 0;
    uint64_t size = 0;         // data bytes as stored (all ones when unknown_size)
    bool unknown_size = false;
    uint32_t child_id = 0;     // the ID that starts the data; 0 when the data is empty or not read
    uint64_t position = 0;     // first ID byte
    uint64_t data = 0;         // first data byte

    uint64_t end() const { return data + size; }
};

// Length 1-8 of the variable-length number whose first byte is `first`, from
// its first set bit; 0 for a zero byte.
int ReadVintLength(uint8_t first);

// The number at `pos` without its length marker.  False when it does not lie
// wholly within `head` or its first byte is zero.
bool ReadVint(ByteView head, uint64_t pos, uint64_t& value, int& length);

// The 1-4 byte ID at `pos` with its marker bits; 0 for a longer ID (its length
// is still given, so that it can be passed over).  `length` is 0 when the ID
// does not lie wholly within `head`.
uint32_t ReadElementId(ByteView head, uint64_t pos, int& length);

// Reads the header at `pos`; false when the ID or the size field does not lie
// wholly within `head`.  A size whose value bits are all ones is unknown.
bool ReadElementHeader(ByteView head, uint64_t pos, EbmlElement& e);

// True when the element's data lies wholly within `head`.
bool DataWithin(ByteView head, const EbmlElement& e);

// Values, read only when the data lies wholly within `head` (else 0 / empty).
// An unsigned value of up to 8 bytes, kept to 32 bits (larger values give
// 0xFFFFFFFF).
uint32_t ReadEbmlUnsigned(ByteView head, const EbmlElement& e);
uint64_t ReadEbmlUnsigned64(ByteView head, const EbmlElement& e);  // not clamped
// The text, cut at its first NUL and to `capacity` - 1 bytes.
std::string CopyEbmlString(ByteView head, const EbmlElement& e, size_t capacity);
// A big-endian IEEE float of 4 or 8 bytes; false for any other size.
bool ReadEbmlFloat(ByteView head, const EbmlElement& e, double& value);

// Seconds of a Duration element (a float of 4 or 8 bytes, in units of the
// timecode scale in nanoseconds); 0 for any other size.
double ByteToDuration(ByteView head, const EbmlElement& e, uint32_t scale);

}  // namespace kvx
