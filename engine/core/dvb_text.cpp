// SPDX-License-Identifier: MIT
// DVB text fields: the character table selector, the conversion through
// iconv, the control codes, and the cut at the record's size.
#include "dvb_text.h"

#include <string_view>

#include "cp932.h"

namespace kvx {
namespace {

// The two-byte ISO 10646 tables, read here unit by unit so that a damaged
// unit costs one character, not the alignment of the rest.
constexpr const char* kUcs2 = "UCS-2";

std::string Ucs2ToUtf8(const uint8_t* b, size_t n) {
    std::string out;
    for (size_t i = 0; i + 1 < n; i += 2) {
        uint32_t c = static_cast<uint32_t>(b[i] << 8 | b[i + 1]);
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The iconv name of a table and where its text starts; nullptr for a table
// that cannot be read.
const char* TableOf(const uint8_t* b, size_t n, size_t& start) {
    static const char* const kIso8859[16] = {nullptr,       "ISO-8859-1",  "ISO-8859-2",  "ISO-8859-3",
                                             "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-6",  "ISO-8859-7",
                                             "ISO-8859-8",  "ISO-8859-9",  "ISO-8859-10", "ISO-8859-11",
                                             nullptr,       "ISO-8859-13", "ISO-8859-14", "ISO-8859-15"};
    start = 0;
    if (b[0] >= 0x20) return "ISO_6937";
    start = 1;
    switch (b[0]) {
        case 0x10:
            start = 3;
            return n >= 3 && b[1] == 0 && b[2] < 16 ? kIso8859[b[2]] : nullptr;
        case 0x11: case 0x14: return kUcs2;
        case 0x12: return "EUC-KR";
        case 0x13: return "GB2312";
        case 0x15: return "UTF-8";
        default:
            // 0x01-0x0B: ISO 8859-5 to -15 (-12 was never published).
            return b[0] >= 0x01 && b[0] <= 0x0B ? kIso8859[b[0] + 4] : nullptr;
    }
}

// The CP932 text of UTF-8 without its control codes: line breaks become
// spaces, the other controls are dropped, and each character CP932 lacks
// becomes one '?'.  A character's code point is that of its lead byte alone
// for four-byte and cut forms.
std::string ToCp932WithoutControls(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const std::string_view ch = utf8.substr(i, len);
        i += len;
        uint32_t code = c;
        if (len == 2 && ch.size() == 2) code = (c & 0x1F) << 6 | (ch[1] & 0x3F);
        if (len == 3 && ch.size() == 3) code = (c & 0x0F) << 12 | (ch[1] & 0x3F) << 6 | (ch[2] & 0x3F);
        const uint32_t control = code >= 0xE080 && code <= 0xE09F ? code - 0xE000 : code;
        if (control == 0x8A || control == '\n') {
            out += ' ';
        } else if (control < 0x20 || control == 0x7F || (control >= 0x80 && control <= 0x9F)) {
            // dropped
        } else if (static_cast<unsigned char>(ch[0]) < 0x80) {
            out += ch[0];
        } else {
            const std::string converted = Utf8ToCp932(ch);
            out += converted.find('?') == std::string::npos ? converted : "?";
        }
    }
    return out;
}

}  // namespace

std::string DvbText(const uint8_t* source, size_t length, size_t capacity) {
    if (source == nullptr || length == 0 || capacity == 0) return {};
    size_t start = 0;
    const char* table = TableOf(source, length, start);
    if (table == nullptr || start >= length) return {};
    std::string utf8;
    if (table == kUcs2)
        utf8 = Ucs2ToUtf8(source + start, length - start);
    else if (!CharsetToUtf8(std::string_view(reinterpret_cast<const char*>(source) + start, length - start), table, utf8))
        return {};
    std::string text = ToCp932WithoutControls(utf8);
    // Cut between characters: a CP932 lead byte takes the byte after it.
    size_t keep = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t len = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
        if (i + len > capacity - 1 || i + len > text.size()) break;
        i += len;
        keep = i;
    }
    text.resize(keep);
    return text;
}

}  // namespace kvx
