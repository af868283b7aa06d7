// SPDX-License-Identifier: MIT
// Text fields of DVB service information (service and provider names): the
// character table their first bytes select, decoded into CP932 for the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvx {

// Decodes `length` bytes of a DVB text: a first byte from 0x20 on starts
// text of the default table (the ISO 6937 Latin table); 0x01-0x0B select ISO
// 8859-5 to -15, 0x10 0x00 0xNN ISO 8859-NN, 0x11 and 0x14 two-byte
// ISO 10646 (big-endian), 0x12 KS X 1001, 0x13 GB 2312, 0x15 UTF-8.  The
// text's control codes (0x80-0x9F, or U+E080-U+E09F in the wide tables) are
// dropped, its line break (0x8A) becomes a space; characters CP932 lacks
// become '?'.  The result is cut to at most `capacity` - 1 bytes without
// splitting a character.  Compressed or reserved tables give "".
std::string DvbText(const uint8_t* source, size_t length, size_t capacity);

}  // namespace kvx
