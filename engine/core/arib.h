// SPDX-License-Identifier: MIT
// Japanese broadcast text (the ARIB 8-unit code: four designated sets G0-G3
// invoked by locking and single shifts) decoded into CP932 for the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvx {

// Decodes `length` bytes of `source` into `destination` (`capacity` bytes) as
// a zero-terminated CP932 text and returns the bytes written before the zero.
// Every call starts from the initial designations (G0 Kanji, G1 alphanumeric,
// G2 hiragana, G3 katakana; GL = G0, GR = G2).  Decoding ends:
// - at the end of the input, or where an escape sequence or a two-byte
//   character is cut off by it (the cut piece is dropped, nothing past
//   `length` is read);
// - where the next character would not fit before the closing zero;
// - at a byte it cannot decode (an unknown control, a mosaic, proportional
//   or JIS X 0201 character): a message goes to the trace when it is on,
//   else to standard error, and the text decoded so far is kept.
// With `capacity` 0 nothing is written.
size_t AribTextToSjis(const uint8_t* source, size_t length, char* destination, size_t capacity);

// The same into a string of at most `capacity` - 1 bytes.
std::string AribText(const uint8_t* source, size_t length, size_t capacity);

// The CP932 text of a character of the additional-symbol set, by its code
// ((first byte & 0x7F) * 256 + (second byte & 0x7F)); "〓" for a code
// outside the table.
const std::string& AribSymbolText(uint16_t code);

}  // namespace kvx
