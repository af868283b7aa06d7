// SPDX-License-Identifier: MIT
// DVB text fields: every character table selector, the text's control codes,
// characters the record's code page lacks, and the cut at the capacity.
#include <gtest/gtest.h>

#include "dvb_text.h"
#include "test_support.h"

using Data = std::vector<uint8_t>;

namespace {

std::string Decode(const Data& in, size_t capacity = 128) {
    return kvxtest::Utf8(kvx::DvbText(in.data(), in.size(), capacity));
}

Data Text(Data prefix, const std::string& bytes) {
    prefix.insert(prefix.end(), bytes.begin(), bytes.end());
    return prefix;
}

}  // namespace

TEST(DvbText, CharacterTables) {
    struct Case {
        Data in;
        const char* text;
    } cases[] = {
        {Text({}, "Service01"), "Service01"},
        // The default table: a diacritic before its letter; CP932 has no é.
        {Text({}, "T\xC2" "el\xC2" "e 5"), "T?l? 5"},
        {Text({}, "\xD3 R\xA4 \xB1\xB4\xB0\xA7"), "? R? ±×°§"},
        // ISO 8859-5 by its one-byte selector and by 0x10 0x00 0x05: Cyrillic.
        {Text({0x01}, "\xBA\xD0\xDD\xD0\xDB 1"), "Канал 1"},
        {Text({0x10, 0x00, 0x05}, "\xBA\xD0\xDD\xD0\xDB 1"), "Канал 1"},
        {Text({0x10, 0x00, 0x01}, "Z\xFCrich \xB1"), "Z?rich ±"},
        {Text({0x03}, "\xC1\xE8\xE1"), "Αθα"},  // ISO 8859-7
        {Text({0x15}, "Радио 1 \xE6\x97\xA5\xE6\x9C\xAC"), "Радио 1 日本"},
        {Text({0x11}, std::string("\x04\x20\x00\x31\x65\xE5", 6)), "Р1日"},
        {Text({0x14}, std::string("\x00\x41\xD8\x00\x00\x42", 6)), "A?B"},  // a lone surrogate
        {Text({0x13}, "\xC8\xD5\xB1\xBE"), "日本"},                          // GB 2312
        {Text({0x12}, "\xEC\xED\xDC\xE2"), "日本"},                          // KS X 1001
        // Reserved tables, a table number that is none, compressed text, nothing after the selector.
        {Text({0x0C}, "abc"), ""},
        {Text({0x08}, "abc"), ""},
        {Text({0x10, 0x00, 0x0C}, "abc"), ""},
        {Text({0x10, 0x00}, ""), ""},
        {Text({0x1F, 0x01}, "abc"), ""},
        {Data{0x15}, ""},
        {Data{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.in), c.text) << c.text;
}

// Emphasis on and off are dropped, the line break becomes a space, in the
// one-byte tables and as their private-use forms in the wide ones; other
// control characters never reach the record.
TEST(DvbText, ControlCodes) {
    EXPECT_EQ(Decode(Text({}, "\x86News\x87\x8Atoday\x0D\x0A!")), "News today !");
    EXPECT_EQ(Decode(Text({0x05}, "A\x86\x8A" "B\x1B")), "A B");
    EXPECT_EQ(Decode(Text({0x15}, "A\xEE\x82\x86" "B\xEE\x82\x8A" "C\t\x7F\xC2\x85")), "AB C");
    EXPECT_EQ(Decode(Text({0x11}, std::string("\xE0\x86\x00\x41\xE0\x8A\x00\x42", 8))), "A B");
}

// The cut leaves whole characters: at most capacity - 1 bytes of CP932.
TEST(DvbText, CutAtTheCapacity) {
    const Data name = Text({0x15}, "ABC日本語");
    EXPECT_EQ(Decode(name, 128), "ABC日本語");
    EXPECT_EQ(kvx::DvbText(name.data(), name.size(), 8).size(), 7u);
    EXPECT_EQ(Decode(name, 8), "ABC日本");
    EXPECT_EQ(Decode(name, 7), "ABC日");
    EXPECT_EQ(Decode(name, 6), "ABC日");
    EXPECT_EQ(Decode(name, 1), "");
    EXPECT_EQ(kvx::DvbText(name.data(), name.size(), 0), "");
}
