// SPDX-License-Identifier: MIT
// The list's cells of an analysed record, shared by the folder browser and kvxinfo.
#include "list_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "cp932.h"

namespace kvx::desktop {
namespace {

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::strlen(text)); }

template <size_t N>
std::u16string Field(const char (&field)[N]) {
    return Cp932Text(field, N);
}

std::u16string Bracketed(const char (*lines)[KVX_LINE_BYTES], int count) {
    std::u16string joined;
    // The count is clamped to 0..KVX_STREAM_LINES, so a negative count gives "" and a large one
    // never reads past the array; two lines give "[a] [b]".
    for (int i = 0; i < std::clamp(count, 0, static_cast<int>(KVX_STREAM_LINES)); ++i) {
        if (i > 0) joined += u' ';
        joined += u'[' + Cp932Text(lines[i], KVX_LINE_BYTES) + u']';
    }
    return joined;
}

// Leading and trailing white space removed.
std::u16string Trimmed(const std::u16string& text) {
    constexpr std::u16string_view kSpace = u" \t\n\v\f\r";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::u16string::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

std::u16string Cp932Text(const char* field, size_t size) {
    std::u16string text;
    // The text is cut at the first NUL within `size` bytes before conversion, so an unterminated
    // field is read no further than its end.
    Utf8ToUtf16(Cp932ToUtf8(std::string(field, strnlen(field, size))), text);
    return text;
}

std::u16string ShownText(std::string_view bytes) {
    std::u16string text;
    // Valid UTF-8 is taken whole; only otherwise is it decoded one sequence at a time.
    if (Utf8ToUtf16(bytes, text)) return text;
    text.clear();
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // A lead byte from 0x80 to 0xBF gives length 0; that, a sequence cut off by the end, or
        // one that fails to decode each yields one U+FFFD and advances one byte.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        std::u16string one;
        if (length > 0 && i + length <= bytes.size() && Utf8ToUtf16(bytes.substr(i, length), one)) {
            text += one;
            i += length;
        } else {
            text += u'\uFFFD';
            ++i;
        }
    }
    return text;
}

std::u16string DecimalText(uint64_t value) {
    // 24 bytes hold the 20 digits of the largest uint64_t and the NUL.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
    return Ascii(digits);
}

std::u16string PlayTimeText(double seconds) {
    char text[64];
    if (seconds < 0) {
        std::snprintf(text, sizeof text, "00:00:00.000(%.2f)", seconds);
        return Ascii(text);
    }
    const double whole = std::floor(seconds);
    const auto s = static_cast<long long>(whole);
    const long long hours = s / 3600;
    const long long minutes = (s - hours * 3600) / 60;
    const long long rest = s - hours * 3600 - minutes * 60;
    // The fraction is truncated, not rounded: 3725.9996 seconds gives "01:02:05.999".
    const auto ms = static_cast<int>((seconds - whole) * 1000);
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld.%.3d", hours, minutes, rest, ms);
    return Ascii(text);
}

std::u16string DateText(int64_t seconds_since_epoch) {
    const auto t = static_cast<time_t>(seconds_since_epoch);
    tm local{};
    if (localtime_r(&t, &local) == nullptr) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.4d/%.2d/%.2d %.2d:%.2d:%.2d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec & ~1);
    return Ascii(text);
}

ListCells CellsOf(const FileInfo& fi) {
    ListCells c;
    const std::u16string label = Field(fi.label);
    // The label prefixes the video cell when there is video, else the audio cell when there is
    // audio; counts show in brackets only above one.
    if (fi.video_count > 0) c.video = label + u' ';
    if (fi.video_count > 1) c.video += u'[' + DecimalText(static_cast<uint64_t>(fi.video_count)) + u']';
    c.video += Field(fi.video_line[0]);
    if (fi.video_count == 0 && fi.audio_count > 0) c.audio = label + u' ';
    if (fi.audio_count > 1) c.audio += u'[' + DecimalText(static_cast<uint64_t>(fi.audio_count)) + u']';
    // Trimming drops the label's trailing blank when the audio line is empty.
    c.audio = Trimmed(c.audio + Field(fi.audio_line[0]));

    c.writing_app = Field(fi.writing_app);
    if (fi.filetype != FILETYPE_UNKNOWN) {
        c.info1 = Field(fi.extra_line[1]);
        c.info2 = Field(fi.extra_line[0]);
    }
    c.size = DecimalText(fi.filesize);
    c.playtime = PlayTimeText(fi.playtime);

    c.video_streams = Bracketed(fi.video_line, fi.video_count);
    c.audio_streams = Bracketed(fi.audio_line, fi.audio_count);
    if (fi.end_position > 0) c.end_position = DecimalText(fi.end_position);

    // Format lines, when present, replace both cells after they were built, discarding label and
    // counts.
    if (fi.format_count > 0) {
        c.video = Field(fi.format_line[0]);
        c.audio = Field(fi.format_line[1]);
    }
    return c;
}

}  // namespace kvx::desktop
