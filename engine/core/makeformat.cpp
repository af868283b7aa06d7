// SPDX-License-Identifier: MIT
#include "makeformat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace kvx {
namespace {

// The first three decimals of `fraction` printed with six ("%f"), as a
// number 0-999.  Six-decimal rounding may carry into them; a fraction that
// rounds up to 1 reads 000.
int MillisecondsOf(double fraction) {
    // Reading the digits from the printed text gives the same cut the text shows: 0.1239996 prints
    // as 0.124000 and reads 124.
    char text[64];
    std::snprintf(text, sizeof text, "%f", fraction);
    const char* point = std::strchr(text, '.');
    if (point == nullptr) return 0;
    int ms = 0;
    for (int i = 1; i <= 3; ++i) {
        char c = point[i];
        ms = ms * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    }
    return ms;
}

}  // namespace

int timeformat(double seconds, std::string& out) {
    // The negated test also returns 1 for NaN.
    if (!(seconds >= 0)) return 1;
    // Seconds at or past 2^32 are held at 0xFFFFFFFF.
    uint32_t s = seconds < 4294967296.0 ? static_cast<uint32_t>(seconds) : 0xFFFFFFFFu;
    // Example: 3725.5 gives h 1, r 125, m 2, c 5 and a fraction of 0.5, printed as "1:02:05.500".
    uint32_t h = s / 3600, r = s % 3600, m = r / 60, c = r % 60;
    double fraction = seconds - (static_cast<double>(h) * 3600 + m * 60 + c);
    char text[64];
    std::snprintf(text, sizeof text, "%d:%.2d:%.2d.%.3d", static_cast<int>(h), static_cast<int>(m),
                  static_cast<int>(c), MillisecondsOf(fraction));
    out = text;
    return 0;
}

double reform_msec(double seconds) {
    double whole = std::floor(seconds);
    // Example: 2.3456 gives 2 + 345/1000 = 2.345.
    return whole + MillisecondsOf(seconds - whole) / 1000.0;
}

std::string FormatThousands(int64_t value) {
    // Negating in unsigned arithmetic keeps INT64_MIN in range.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    // The digits left over from groups of three come first: 1234567 has seven digits, so "1" leads
    // and ",234" and ",567" follow.
    size_t lead = digits.size() % 3;
    if (lead == 0) lead = 3;
    out.append(digits, 0, lead);
    for (size_t i = lead; i < digits.size(); i += 3) {
        out.push_back(',');
        out.append(digits, i, 3);
    }
    return value < 0 ? "-" + out : out;
}

std::string Mpeg2ProfileLevelText(int profile, int level) {
    // Main-profile level codes 4, 6, 8 and 10 have names; any other level falls through to the
    // numeric text.
    if (profile != 4) return {};
    switch (level) {
        case 4: return "MP@HL";
        case 6: return "MP@HL1440";
        case 8: return "MP@ML";
        case 10: return "MP@LL";
    }
    char text[64];
    std::snprintf(text, sizeof text, "profile:%d level:%d", profile, level);
    return text;
}

void AppendText(std::string& text, const std::string& piece, int kind) {
    // An empty text takes the piece with no separator, and kJoinNone never adds one.
    if (!text.empty()) {
        if (kind == kJoinComma) text += ',';
        else if (kind == kJoinSpace) text += ' ';
    }
    text += piece;
}

int FindText(const std::string& text, const std::string& piece) {
    size_t at = text.find(piece);
    // The position is shifted by one so that a match at the start reads 1; an empty piece
    // therefore returns 1.
    return at == std::string::npos ? -1 : static_cast<int>(at) + 1;
}

}  // namespace kvx
