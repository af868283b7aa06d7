// SPDX-License-Identifier: MIT
// Text helpers shared by every parser: play times, grouped numbers, the
// MPEG-2 profile@level text and two joiners.  They produce ASCII only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace kvx {

// "%d:%.2d:%.2d.%.3d" (hours, minutes, seconds, milliseconds cut, not rounded)
// into `out`; returns 0.  A negative value writes nothing and returns 1.
int timeformat(double seconds, std::string& out);

// The value cut to whole milliseconds.
double reform_msec(double seconds);

// Decimal digits grouped by three with commas: 1234567 -> "1,234,567".
std::string FormatThousands(int64_t value);

// Main-profile level names ("MP@ML"...), "profile:%d level:%d" for other
// levels; empty for any profile but Main (4).
std::string Mpeg2ProfileLevelText(int profile, int level);

// Appends `piece`; a non-empty text first gets "," (kind 1) or " " (kind 2).
enum AppendKind { kJoinNone = 0, kJoinComma = 1, kJoinSpace = 2 };
void AppendText(std::string& text, const std::string& piece, int kind);

// 1-based position of `piece` in `text`, or -1.
int FindText(const std::string& text, const std::string& piece);

// True for bytes below 0x20, 0x7F and every byte from 0x80 up.
inline bool IsControlChar(char c) {
    signed char s = static_cast<signed char>(c);
    return s < 0x20 || s == 0x7F;
}

// a / b, and 0 when b is 0: derived values of headers that hold zeros.
inline double Quotient(double a, double b) { return b != 0 ? a / b : 0; }

// Figures fit to print.  The numbers a line shows come from header fields of
// at most 32 bits; a larger value, an infinity or a NaN comes from a broken
// or hostile header.  Such a value is held to a plausible range (a NaN or an
// infinity, which tells nothing, reads 0), so that no line runs to hundreds
// of digits or reads "inf" or "nan".
constexpr double kFigureLimit = 4294967295.0;

// A rate, size, count or ratio: 0 up to the limit.
inline double Figure(double v) {
    return std::isfinite(v) && v > 0 ? std::min(v, kFigureLimit) : 0;
}

// A time or a delay, which may be negative: within the limit either way.
inline double SignedFigure(double v) {
    return std::isfinite(v) ? std::clamp(v, -kFigureLimit, kFigureLimit) : 0;
}

// A count, rate or size that a header keeps in a signed field, for "%u": a
// negative value reads 0.
inline uint32_t NonNegative(int64_t v) {
    return v <= 0 ? 0 : v >= 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

}  // namespace kvx
