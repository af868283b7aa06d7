// SPDX-License-Identifier: MIT
// Japanese broadcast (ARIB 8-unit) text into CP932: designations, shifts,
// the one-byte set tables, the additional symbols and JIS X 0208 Kanji.
#include "arib.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "cp932.h"
#include "record.h"
#include "trace.h"

namespace kvx {
namespace {

// Set codes held by G0-G3.
enum AribSet : uint8_t {
    kKanji = 0,
    kAlphanumeric = 1,
    kHiragana = 2,
    kKatakana = 3,
    // 4-7 mosaic A-D, 8-10 proportional sets, 11 JIS X 0201 katakana: not converted
    kJisKanji1 = 12,
    kJisKanji2 = 13,
    kSymbols = 14,
};

// The set a designation's final byte selects (DRCS final bytes included).
uint8_t SetOfFinal(int f) {
    switch (f) {
        case 0x4A: return kAlphanumeric;
        case 0x30: return kHiragana;
        case 0x31: return kKatakana;
        case 0x32: case 0x33: case 0x34: case 0x35: return static_cast<uint8_t>(f - 0x32 + 4);
        case 0x36: case 0x37: case 0x38: return static_cast<uint8_t>(f - 0x36 + 8);
        case 0x49: return 11;
        case 0x39: return kJisKanji1;
        case 0x3A: return kJisKanji2;
        case 0x3B: return kSymbols;
        default: return kKanji;
    }
}

// JIS X 0208 row and cell bytes into their Shift_JIS pair.
void JisToSjis(uint8_t j1, uint8_t j2, char out[2]) {
    out[0] = static_cast<char>((j1 - 0x21) / 2 + (j1 <= 0x5E ? 0x81 : 0xC1));
    out[1] = static_cast<char>(j1 & 1 ? j2 + (j2 < 0x60 ? 0x1F : 0x20) : j2 + 0x7E);
}

std::string Jis(uint8_t j1, uint8_t j2) {
    char pair[2] = {};
    JisToSjis(j1, j2, pair);
    return std::string(pair, 2);
}

// The CP932 characters of a UTF-8 text of two-byte characters, one by one.
std::vector<std::string> Pairs(const char* utf8) {
    const std::string cp932 = Utf8ToCp932(utf8);
    std::vector<std::string> out;
    for (size_t i = 0; i + 1 < cp932.size(); i += 2) out.push_back(cp932.substr(i, 2));
    return out;
}

// The 128-entry tables of the one-byte sets and the additional symbols, in
// CP932, made once from readable texts.
struct AribTables {
    std::string full[128];
    std::string half[128];
    std::string hiragana[128];
    std::string katakana[128];
    std::map<uint16_t, std::string> symbols;
    std::string geta;

    AribTables() {
        const std::string space = Utf8ToCp932("　");
        const std::vector<std::string> wide = Pairs(
            "！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯ"
            "ＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿　ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝￣");
        const std::vector<std::string> hiragana_tail = Pairs("ゝゞー。「」、・");
        const std::vector<std::string> katakana_tail = Pairs("ヽヾー。「」、・");
        for (int c = 0; c < 128; ++c) {
            full[c] = hiragana[c] = katakana[c] = space;
            half[c] = " ";
            if (c >= 0x21 && c <= 0x7E) {
                full[c] = wide[c - 0x21];
                half[c] = c == 0x60 ? " " : std::string(1, static_cast<char>(c));
                hiragana[c] = c <= 0x73 ? Jis(0x24, static_cast<uint8_t>(c)) : c <= 0x76 ? space : hiragana_tail[c - 0x77];
                katakana[c] = c <= 0x76 ? Jis(0x25, static_cast<uint8_t>(c)) : katakana_tail[c - 0x77];
            }
        }
        half[0x7F] = std::string(1, '\0');

        auto range = [&](uint16_t first, const std::vector<std::string>& utf8) {
            for (size_t i = 0; i < utf8.size(); ++i) symbols.emplace(first + i, Utf8ToCp932(utf8[i]));
        };
        auto numbered = [](const char* format, int from, int to) {
            std::vector<std::string> texts;
            for (int n = from; n <= to; ++n) texts.push_back(Sprintf(format, n));
            return texts;
        };
        range(0x7A50, {"[HV]", "[SD]", "[Ｐ]", "[Ｗ]", "[MV]", "[手]", "[字]", "[双]", "[デ]", "[Ｓ]",
                       "[二]", "[多]", "[解]", "[SS]", "[Ｂ]", "[Ｎ]", "■", "●", "[天]", "[交]",
                       "[映]", "[無]", "[料]", "_", "[前]", "[後]", "[再]", "[新]", "[初]", "[終]",
                       "[生]", "[販]", "[声]", "[吹]", "[PPV]", "(秘)", "<ほか>"});
        range(0x7D2D, {"No."});
        range(0x7D48, {"kg"});
        range(0x7D6E, {"!!", "!?"});
        range(0x7E21, {"Ⅰ", "Ⅱ", "Ⅲ", "Ⅳ", "Ⅴ", "Ⅵ", "Ⅶ", "Ⅷ", "Ⅸ", "Ⅹ", "ⅩⅠ", "ⅩⅡ"});
        range(0x7E2D, numbered("(%d)", 17, 20));
        range(0x7E31, numbered("(%d)", 1, 12));
        range(0x7E3D, numbered("(%d)", 21, 24));
        std::vector<std::string> letters;
        for (char c = 'A'; c <= 'Z'; ++c) letters.push_back(std::string("(") + c + ")");
        range(0x7E41, letters);
        range(0x7E5B, numbered("(%d)", 25, 30));
        range(0x7E61, {"①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧", "⑨", "⑩", "⑪", "⑫", "⑬", "⑭", "⑮", "⑯"});
        range(0x7E71, numbered("<%d>", 1, 12));
        range(0x7E7D, {"(31)"});
        // Kanji of names outside JIS X 0208 (the 塚 here is the compatibility form).
        range(0x752F, {"吉"});
        range(0x753A, {"塚"});
        range(0x753F, {"寬", "﨑", "嵜"});
        range(0x7544, {"彅", "德"});
        range(0x756E, {"琢"});
        range(0x7642, {"鍈"});
        range(0x7647, {"髙", "鯖", "鴎"});
        range(0x762D, {"葛"});
        range(0x763D, {"鄭"});
        range(0x7625, {"籏"});
        geta = Utf8ToCp932("〓");
    }
};

const AribTables& Tables() {
    static const AribTables tables;
    return tables;
}

// A byte the decoder cannot go on from: the library shows no windows, so the
// message goes to the trace when it is on, else to standard error.
void ReportUndecodable(size_t position, uint8_t byte) {
    if (TraceEnabled()) Trace("ARIB text: 文字処理中にエラー (byte 0x%02X at %zu)", byte, position);
    else std::fprintf(stderr, "kvx: 文字処理中にエラー (ARIB text, byte 0x%02X at %zu)\n", byte, position);
}

struct Decoder {
    const uint8_t* s;
    size_t length;
    uint8_t g[4] = {kKanji, kAlphanumeric, kHiragana, kKatakana};
    int gl = 0;
    int gr = 2;
    bool half = false;
    bool cut = false;  // the input ended inside an escape sequence or a character
    char pair[2] = {};

    int At(size_t k) const { return k < length ? s[k] : -1; }

    // An escape sequence at `pos`: its length, 0 when it is none of the known
    // forms (or cut off, with `cut` set).
    size_t Escape(size_t pos) {
        const int i = At(pos + 1);
        if (i < 0) {
            cut = true;
            return 0;
        }
        switch (i) {
            case 0x6E: gl = 2; return 2;  // LS2
            case 0x6F: gl = 3; return 2;  // LS3
            case 0x7E: gr = 1; return 2;  // LS1R
            case 0x7D: gr = 2; return 2;  // LS2R
            case 0x7C: gr = 3; return 2;  // LS3R
        }
        const int p1 = At(pos + 2), p2 = At(pos + 3), p3 = At(pos + 4);
        size_t len = 0;
        int target = 0, final_byte = 0;
        // The designation forms, a later match overriding an earlier one.
        if (i >= 0x28 && i <= 0x2B) target = i - 0x28, final_byte = p1, len = 3;
        if (i == 0x24) {
            if (p1 >= 0x29 && p1 <= 0x2B) target = p1 - 0x28, final_byte = p2, len = 4;
            else target = 0, final_byte = p1, len = 3;
        }
        if (p1 == 0x20 && i >= 0x28 && i <= 0x2B) target = i - 0x28, final_byte = p2, len = 4;  // one-byte DRCS
        if (i == 0x24 && p2 == 0x20 && p1 >= 0x28 && p1 <= 0x2B) target = p1 - 0x28, final_byte = p3, len = 5;
        if (len == 0) return 0;
        if (pos + len > length) {
            cut = true;
            return 0;
        }
        g[target] = SetOfFinal(final_byte);
        return len;
    }

    // A character of set `set` at `pos`: its length (0 for a set that is not
    // converted) and its bytes in `out`.
    size_t Character(uint8_t set, uint8_t offset, size_t pos, std::string_view& out) {
        const AribTables& t = Tables();
        const uint8_t b1 = s[pos];
        switch (set) {
            case kKanji:
            case kJisKanji1:
            case kJisKanji2:
                if (b1 == 0x20) {
                    out = half ? std::string_view(" ") : std::string_view(t.full[0x20]);
                    return 1;
                }
                if (pos + 1 >= length) break;
                JisToSjis(static_cast<uint8_t>(b1 - offset), static_cast<uint8_t>(s[pos + 1] - offset), pair);
                out = std::string_view(pair, 2);
                return 2;
            case kAlphanumeric: {
                const int c = (b1 - offset) & 0x7F;
                out = half ? t.half[c] : t.full[c];
                return 1;
            }
            case kHiragana: out = t.hiragana[(b1 - offset) & 0x7F]; return 1;
            case kKatakana: out = t.katakana[(b1 - offset) & 0x7F]; return 1;
            case kSymbols:
                if (pos + 1 >= length) break;
                out = AribSymbolText(static_cast<uint16_t>((b1 & 0x7F) << 8 | (s[pos + 1] & 0x7F)));
                return 2;
            default: return 0;  // mosaic, proportional, JIS X 0201 katakana
        }
        cut = true;  // the second byte lies past the input
        return 0;
    }
};

}  // namespace

const std::string& AribSymbolText(uint16_t code) {
    const AribTables& t = Tables();
    auto it = t.symbols.find(code);
    return it != t.symbols.end() ? it->second : t.geta;
}

size_t AribTextToSjis(const uint8_t* source, size_t length, char* destination, size_t capacity) {
    if (capacity == 0) return 0;
    if (source == nullptr) length = 0;
    Decoder d{source, length};
    const AribTables& t = Tables();
    size_t pos = 0, out = 0;
    while (pos < length) {
        const uint8_t b = source[pos];
        size_t control = 0, character = 0;
        std::string_view bytes;
        uint8_t single = 0;  // the set of a pending single shift
        if (b < 0x20) {
            switch (b) {
                case 0x0F: d.gl = 0; control = 1; break;  // LS0
                case 0x0E: d.gl = 1; control = 1; break;  // LS1
                case 0x1B: control = d.Escape(pos); break;
                case 0x19: single = d.g[2]; break;        // SS2
                case 0x1D: single = d.g[3]; break;        // SS3
                case 0x0D:                                // APR
                    if (pos + 1 < length && source[pos + 1] == 0x0A) {
                        bytes = "\r\n";
                        control = 2;
                        break;
                    }
                    [[fallthrough]];
                case 0x0A: bytes = "\n"; control = 1; break;
            }
        } else if (b == 0x20) {
            bytes = d.half ? std::string_view(" ") : std::string_view(t.full[0x20]);
            character = 1;
        } else if (b <= 0x7E) {
            character = d.Character(d.g[d.gl], 0, pos, bytes);
        } else if (b <= 0xA0) {
            if (b == 0x89) d.half = true;        // MSZ
            else if (b == 0x8A) d.half = false;  // NSZ
            control = 1;
        } else {
            character = d.Character(d.g[d.gr], 0x80, pos, bytes);
        }
        // A single shift into the Kanji set (code 0) is no shift at all.
        if (single != kKanji) {
            ++pos;  // the shift byte
            if (pos >= length) break;
            character = d.Character(single, 0, pos, bytes);
        }
        if (d.cut) break;
        if (control + character == 0) {
            ReportUndecodable(pos, source[pos]);
            break;
        }
        if (out + bytes.size() + 1 > capacity) break;
        if (!bytes.empty()) std::memcpy(destination + out, bytes.data(), bytes.size());
        out += bytes.size();
        pos += control + character;
    }
    destination[out] = 0;
    return out;
}

std::string AribText(const uint8_t* source, size_t length, size_t capacity) {
    std::vector<char> buffer(capacity > 0 ? capacity : 1);
    const size_t n = AribTextToSjis(source, length, buffer.data(), buffer.size());
    return std::string(buffer.data(), n);
}

}  // namespace kvx
