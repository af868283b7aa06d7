// SPDX-License-Identifier: MIT
// What the folder browser's list shows of an analysed record, as plain UTF-16
// texts, so that kvxinfo's CSV rows are the browser's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kvx.h"

namespace kvx::desktop {

struct ListCells {
    std::u16string video;        // file row, column 1
    std::u16string audio;        // folder row, column 1
    std::u16string writing_app;  // notice row, column 1
    std::u16string info1;        // folder row, column 3 (extra line 1)
    std::u16string info2;        // notice row, column 3 (extra line 0)
    std::u16string size;         // file row, column 2: the size in bytes
    std::u16string playtime;     // folder row, column 2
    // The hidden stream texts: every video line and every audio line, each in
    // brackets, joined by one blank; the end position ("" when none).
    std::u16string video_streams, audio_streams, end_position;
};

// The cells of a record that GetInfo has filled (or that holds the refusal
// of a path the record cannot take).
ListCells CellsOf(const FileInfo& fi);

// "%.2d:%.2d:%.2d.%.3d" (hours not limited), or "00:00:00.000(-1.00)" for a
// negative value.
std::u16string PlayTimeText(double seconds);

// "yyyy/MM/dd HH:mm:ss" in local time, seconds cut to an even number.
std::u16string DateText(int64_t seconds_since_epoch);

// A CP932 record field, read up to its first NUL within the field.
std::u16string Cp932Text(const char* field, size_t size);

// A path's bytes as text: UTF-8, with U+FFFD for each byte that is not.
std::u16string ShownText(std::string_view bytes);

// Decimal digits of a number.
std::u16string DecimalText(uint64_t value);

}  // namespace kvx::desktop
