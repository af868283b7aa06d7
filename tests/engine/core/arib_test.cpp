// SPDX-License-Identifier: MIT
// Japanese broadcast text: designations, shifts, the set tables, the
// additional symbols, cut-off input, undecodable bytes and capacity.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "arib.h"
#include "test_support.h"

namespace {

constexpr int ESC = 0x1B;

// Decoded into UTF-8, with what went to standard error.
struct Decoded {
    std::string text;
    std::string stderr_text;
};

Decoded Decode(const std::vector<uint8_t>& in, size_t capacity = 256) {
    testing::internal::CaptureStderr();
    std::string cp932 = kvx::AribText(in.data(), in.size(), capacity);
    Decoded d{kvxtest::Utf8(cp932), testing::internal::GetCapturedStderr()};
    return d;
}

// The UTF-8 text of the code points first..last.
std::string CodePoints(char32_t first, char32_t last) {
    std::string out;
    for (char32_t c = first; c <= last; ++c) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::vector<uint8_t> Codes(std::vector<uint8_t> prefix, int from, int to) {
    for (int c = from; c <= to; ++c) prefix.push_back(static_cast<uint8_t>(c));
    return prefix;
}

}  // namespace

TEST(AribText, DecodesSetsShiftsAndControls) {
    struct Case {
        const char* what;
        std::vector<uint8_t> in;
        const char* text;
    } cases[] = {
        {"empty", {}, ""},
        {"Kanji after ESC $ B", {ESC, 0x24, 0x42, 0x30, 0x21}, "亜"},
        {"Kanji of the initial G0", {0x30, 0x21, 0x46, 0x7C, 0x4B, 0x5C}, "亜日本"},
        {"hiragana through GR", {0xA2, 0xCB, 0xE3}, "あにゃ"},
        {"LS1: full-width alphanumerics", {0x0E, 0x41, 0x42}, "ＡＢ"},
        {"MSZ: half width", {0x0E, 0x89, 0x41, 0x42}, "AB"},
        {"NSZ restores full width", {0x0E, 0x89, 0x41, 0x8A, 0x42}, "AＢ"},
        {"space full and half", {0x20, 0x89, 0x20}, "　 "},
        {"full-width exceptions", {0x0E, 0x22, 0x27, 0x5C, 0x60, 0x7E}, "”’￥　￣"},
        {"half-width 0x60 is a space", {0x0E, 0x89, 0x5F, 0x60, 0x61}, "_ a"},
        {"SS3 takes one katakana, GL stays", {0x1D, 0x21, 0x30, 0x21}, "ァ亜"},
        {"SS2 takes one hiragana", {0x0E, 0x41, 0x19, 0x22, 0x42}, "ＡあＢ"},
        {"LS2 and LS3", {ESC, 0x6E, 0x22, ESC, 0x6F, 0x22, 0x79}, "あアー"},
        {"LS1R: Kanji through GR", {ESC, 0x24, 0x29, 0x42, ESC, 0x7E, 0xB0, 0xA1}, "亜"},
        {"LS3R: katakana through GR", {ESC, 0x7C, 0xA2, 0xF6}, "アヶ"},
        {"hiragana and katakana tails", {0xF4, 0xF7, 0xFA, 0xFE, ESC, 0x7C, 0xF7, 0xFB, 0xFC}, "　ゝ。・ヽ「」"},
        {"line ends", {0x0D, 0x0A, 0x0D, 0xA2, 0x0A}, "\r\n\nあ\n"},
        {"C1 controls are skipped alone", {0x80, 0x9B, 0xA0, 0xA2}, "あ"},
        {"ESC ( J: alphanumerics into G0", {ESC, 0x28, 0x4A, 0x89, 0x4E, 0x48, 0x4B}, "NHK"},
        {"one-byte DRCS form", {ESC, 0x28, 0x20, 0x4A, 0x41}, "Ａ"},
        {"two-byte DRCS form", {ESC, 0x24, 0x28, 0x20, 0x3B, 0x7A, 0x58}, "[デ]"},
        {"JIS compatible Kanji plane", {ESC, 0x24, 0x39, 0x30, 0x21}, "亜"},
        {"symbols: [HV] (1) <1> unlisted", {ESC, 0x28, 0x3B, 0x7A, 0x50, 0x7E, 0x61, 0x7B, 0x21}, "[HV]①〓"},
        {"symbols through GR", {ESC, 0x2A, 0x3B, 0xFA, 0xDD, 0xFA, 0xDF, 0xFE, 0xB1, 0xFE, 0xF1, 0xFE, 0xAB},
         "[SS][Ｎ](1)<1>ⅩⅠ"},
        {"symbols: names and signs", {ESC, 0x28, 0x3B, 0x7A, 0x74, 0x7D, 0x2D, 0x7E, 0x41, 0x7E, 0x7D, 0x7A, 0x67},
         "<ほか>No.(A)(31)_"},
    };
    for (const Case& c : cases) {
        Decoded d = Decode(c.in);
        EXPECT_EQ(d.text, c.text) << c.what;
        EXPECT_EQ(d.stderr_text, "") << c.what;
    }
}

// The input ends inside an escape sequence, a two-byte character or after a
// single shift: decoding stops there quietly with what came before.
TEST(AribText, CutOffInputDropsThePiece) {
    const std::vector<std::vector<uint8_t>> cases = {
        {0xA2, ESC},
        {0xA2, ESC, 0x24},
        {0xA2, ESC, 0x24, 0x29},
        {0xA2, ESC, 0x28},
        {0xA2, ESC, 0x28, 0x20},
        {0xA2, ESC, 0x24, 0x28, 0x20},
        {0xA2, 0x30},
        {0xA2, ESC, 0x24, 0x2A, 0x42, 0xB0},
        {0xA2, ESC, 0x28, 0x3B, 0x7A},
        {0xA2, 0x19},
        {0xA2, ESC, 0x24, 0x2B, 0x3B, 0x1D, 0x7A},
    };
    for (const auto& in : cases) {
        Decoded d = Decode(in);
        EXPECT_EQ(d.text, "あ") << testing::PrintToString(in);
        EXPECT_EQ(d.stderr_text, "") << testing::PrintToString(in);
    }
}

// Bytes that cannot be decoded end decoding with the message; the text
// decoded before them is kept.
TEST(AribText, UndecodableBytesKeepThePartialText) {
    const std::vector<std::vector<uint8_t>> cases = {
        {0xA2, 0x00, 0xA2},                     // 0x00 inside a name
        {0xA2, 0x0C},                           // another C0 control
        {0xA2, ESC, 0x41, 0x42},                // an unknown escape
        {0xA2, ESC, 0x28, 0x32, 0x21},          // mosaic A into G0
        {0xA2, ESC, 0x29, 0x49, 0x0E, 0x21},    // JIS X 0201 katakana into G1
        {0xA2, ESC, 0x2A, 0x42, 0x19, 0x30, 0x21},  // a single shift into a Kanji set
        {0xA2, ESC, 0x2B, 0x36, 0x1D, 0x21},    // a single shift into a proportional set
    };
    for (const auto& in : cases) {
        Decoded d = Decode(in);
        EXPECT_EQ(d.text, "あ") << testing::PrintToString(in);
        EXPECT_NE(d.stderr_text.find("文字処理中にエラー"), std::string::npos) << testing::PrintToString(in);
    }
}

TEST(AribText, NeverWritesPastTheCapacity) {
    const std::vector<uint8_t> in = {0x0E, 0x41, 0x42, 0x43};
    char out[8];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(kvx::AribTextToSjis(in.data(), in.size(), out, 0), 0u);
    EXPECT_EQ(out[0], 'x');
    EXPECT_EQ(kvx::AribTextToSjis(in.data(), in.size(), out, 1), 0u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(kvx::AribTextToSjis(in.data(), in.size(), out, 4), 2u);  // "Ａ" and the zero; "Ｂ" would not fit
    EXPECT_EQ(kvxtest::Utf8(out), "Ａ");
    EXPECT_EQ(out[4], 'x');
    EXPECT_EQ(kvx::AribTextToSjis(in.data(), in.size(), out, 7), 6u);
    EXPECT_EQ(kvxtest::Utf8(out), "ＡＢＣ");
    // A symbol text is written whole or not at all.
    const std::vector<uint8_t> sym = {ESC, 0x28, 0x3B, 0x7A, 0x72};  // "[PPV]"
    EXPECT_EQ(kvx::AribTextToSjis(sym.data(), sym.size(), out, 5), 0u);
    EXPECT_EQ(kvx::AribTextToSjis(sym.data(), sym.size(), out, 6), 5u);
    EXPECT_EQ(std::string(out), "[PPV]");
}

// The one-byte set tables, whole, against the characters they stand for.
TEST(AribText, OneByteSetTables) {
    EXPECT_EQ(Decode(Codes({0x0E}, 0x21, 0x7E)).text,
              "！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ"
              "ＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿　ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝￣");
    std::string half;
    for (int c = 0x21; c <= 0x7E; ++c) half += c == 0x60 ? ' ' : static_cast<char>(c);
    EXPECT_EQ(Decode(Codes({0x0E, 0x89}, 0x21, 0x7E)).text, half);
    EXPECT_EQ(Decode(Codes({ESC, 0x6E}, 0x21, 0x7E)).text, CodePoints(U'ぁ', U'ん') + "　　　ゝゞー。「」、・");
    EXPECT_EQ(Decode(Codes({ESC, 0x6F}, 0x21, 0x7E)).text, CodePoints(U'ァ', U'ヶ') + "ヽヾー。「」、・");
}

// The additional symbols: every listed code has its own text, and the Kanji
// give the code page 932 pairs of the compatibility forms.
TEST(AribText, AdditionalSymbolTable) {
    const std::string geta = kvxtest::Cp932("〓");
    const std::pair<int, int> ranges[] = {{0x7A50, 0x7A74}, {0x7D2D, 0x7D2D}, {0x7D48, 0x7D48}, {0x7D6E, 0x7D6F},
                                          {0x7E21, 0x7E7D}, {0x752F, 0x752F}, {0x753A, 0x753A}, {0x753F, 0x7541},
                                          {0x7544, 0x7545}, {0x756E, 0x756E}, {0x7642, 0x7642}, {0x7647, 0x7649},
                                          {0x762D, 0x762D}, {0x763D, 0x763D}, {0x7625, 0x7625}};
    int listed = 0;
    for (auto [first, last] : ranges)
        for (int c = first; c <= last; ++c, ++listed) {
            const std::string& t = kvx::AribSymbolText(static_cast<uint16_t>(c));
            EXPECT_NE(t, geta) << std::hex << c;
            if (c != 0x7D6F) {  // "!?" holds one
                EXPECT_EQ(t.find('?'), std::string::npos) << std::hex << c;
            }
        }
    EXPECT_EQ(listed, 37 + 1 + 1 + 2 + 93 + 15);
    EXPECT_EQ(kvx::AribSymbolText(0x7A4F), geta);
    EXPECT_EQ(kvx::AribSymbolText(0x7E7E), geta);
    const std::pair<int, const char*> kanji[] = {
        {0x752F, "\x8B\x67"}, {0x753A, "\xFA\x9C"}, {0x753F, "\xFA\xAA"}, {0x7540, "\xFA\xB1"},
        {0x7541, "\x9B\xBD"}, {0x7544, "\xFA\x67"}, {0x7545, "\xFA\xBA"}, {0x756E, "\x91\xF4"},
        {0x7642, "\xFA\x5E"}, {0x7647, "\xFB\xFC"}, {0x7648, "\x8E\x49"}, {0x7649, "\x89\xA8"},
        {0x762D, "\x8A\x8B"}, {0x763D, "\x93\x41"}, {0x7625, "\xE2\xD7"},
        {0x7E21, "\x87\x54"}, {0x7E2A, "\x87\x5D"}, {0x7E2C, "\x87\x5D\x87\x55"},
        {0x7E61, "\x87\x40"}, {0x7E70, "\x87\x4F"},
    };
    for (auto [code, bytes] : kanji) EXPECT_EQ(kvx::AribSymbolText(static_cast<uint16_t>(code)), bytes) << std::hex << code;
    EXPECT_EQ(kvxtest::Utf8(kvx::AribSymbolText(0x7E30)), "(20)");
    EXPECT_EQ(kvxtest::Utf8(kvx::AribSymbolText(0x7E3C)), "(12)");
    EXPECT_EQ(kvxtest::Utf8(kvx::AribSymbolText(0x7E60)), "(30)");
    EXPECT_EQ(kvxtest::Utf8(kvx::AribSymbolText(0x7E7C)), "<12>");
}
