// SPDX-License-Identifier: MIT
// Writing into the caller's FileInfo: bounded line appends, text fields
// without control characters, and printf into strings.
#include "record.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kvx {

void CopyText(char* field, size_t size, const char* text) {
    if (size == 0) return;
    size_t n = 0;
    // Stops at the NUL, at a null `text`, or once size - 1 bytes are kept. Dropped control bytes
    // are not counted, so they never shorten the text that is kept.
    for (const char* c = text; c != nullptr && *c != 0 && n < size - 1; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x20 && byte != 0x7F) field[n++] = *c;
    }
    // Zeroes everything from the cut to the end of the field, terminator included: a 32-byte field
    // with 5 bytes kept gets 27 zeros.
    std::memset(field + n, 0, size - n);
}

bool AppendLine(char (*lines)[KVX_LINE_BYTES], int32_t& count, int capacity, const char* text) {
    // A negative count is taken as empty, so the line lands at index 0.
    if (count < 0) count = 0;
    if (count >= capacity) return false;
    CopyText(lines[count], KVX_LINE_BYTES, text);
    ++count;
    return true;
}

std::u16string PathOf(const FileInfo* fi) {
    size_t n = 0;
    while (n < KVX_PATH_UNITS && fi->path[n] != 0) ++n;
    return std::u16string(fi->path, n);
}

std::string Sprintf(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // vsnprintf consumes `args`, so this copy replays the arguments when the first pass reports
    // 512 or more; a negative result gives an empty string.
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (n < 0) {
        va_end(again);
        return out;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else {
        // The extra byte holds the NUL that vsnprintf writes; the resize after the call drops it.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

}  // namespace kvx
