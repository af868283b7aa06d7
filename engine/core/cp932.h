// SPDX-License-Identifier: MIT
// Text encodings of the system: CP932 for every 8-bit text, UTF-16 for paths,
// UTF-8 for the operating system and for program sources.
#pragma once

#include <string>
#include <string_view>

namespace kvx {

// Converts UTF-8 into CP932.  Characters CP932 cannot express become '?'.
std::string Utf8ToCp932(std::string_view utf8);

// Converts CP932 into UTF-8.  A byte sequence that is not CP932 becomes U+FFFD,
// so texts taken from damaged files still print.
std::string Cp932ToUtf8(std::string_view cp932);

// Converts text of an iconv character set into UTF-8; bytes that do not
// convert become U+FFFD.  `charset` must live as long as the thread (a
// literal): the opened converter is kept with it.  False when the set is
// not available.
bool CharsetToUtf8(std::string_view bytes, const char* charset, std::string& out);

// Strict conversions between UTF-8 and UTF-16: false when the input is not
// well formed (invalid bytes, lone surrogates).
bool Utf8ToUtf16(std::string_view utf8, std::u16string& out);
bool Utf16ToUtf8(std::u16string_view utf16, std::string& out);
// The text with A-Z lowered, every other unit as it is (file extensions).
std::u16string LowerAscii(std::u16string_view text);

}  // namespace kvx

// The CP932 form of a UTF-8 literal, converted once per use site.  Japanese
// texts stay readable in the source and reach the record in CP932.
#define SJIS(literal)                                                           \
    ([]() -> const char* {                                                      \
        static const std::string converted = ::kvx::Utf8ToCp932(literal);      \
        return converted.c_str();                                               \
    }())
