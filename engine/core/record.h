// SPDX-License-Identifier: MIT
// Writing into the caller's FileInfo: bounded line appends and text fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "fields.h"
#include "kvx.h"

namespace kvx {

// A line holds at most 511 bytes of text and its NUL.
constexpr size_t kLineText = KVX_LINE_BYTES - 1;

// Copies `text` into a field of `size` bytes, cut to size - 1 bytes, and
// zero-fills the rest so that a record written twice stays byte-identical.
// Control characters (bytes below 0x20 and 0x7F) are dropped: whatever text
// a file holds, a record's line never holds a line end, a tab or an escape.
// (No CP932 character has such a byte in it.)
void CopyText(char* field, size_t size, const char* text);

template <size_t N>
void SetText(char (&field)[N], const char* text) {
    CopyText(field, N, text);
}

// Appends a line at index `count` and raises the count; at the capacity the
// line is dropped and the count stays.  Returns false when dropped.
bool AppendLine(char (*lines)[KVX_LINE_BYTES], int32_t& count, int capacity, const char* text);

inline bool AddFormatLine(FileInfo* fi, const char* t) {
    return AppendLine(fi->format_line, fi->format_count, KVX_FORMAT_LINES, t);
}
// A video or audio line stands for one stream: with the structured view
// open, the stream's fields (or an empty entry) join its list, also when the
// line itself no longer fits.
inline bool AddVideoLine(FileInfo* fi, const char* t, StreamFields&& fields) {
    if (ActiveFields() != nullptr) {
        fields.kind = StreamKind::kVideo;
        NoteStream(std::move(fields));
    }
    return AppendLine(fi->video_line, fi->video_count, KVX_STREAM_LINES, t);
}
inline bool AddAudioLine(FileInfo* fi, const char* t, StreamFields&& fields) {
    if (ActiveFields() != nullptr) {
        fields.kind = StreamKind::kAudio;
        NoteStream(std::move(fields));
    }
    return AppendLine(fi->audio_line, fi->audio_count, KVX_STREAM_LINES, t);
}
inline bool AddVideoLine(FileInfo* fi, const char* t) { return AddVideoLine(fi, t, StreamFields{}); }
inline bool AddAudioLine(FileInfo* fi, const char* t) { return AddAudioLine(fi, t, StreamFields{}); }
inline bool AddExtraLine(FileInfo* fi, const char* t) {
    return AppendLine(fi->extra_line, fi->extra_count, KVX_STREAM_LINES, t);
}

// The record's path as a string: up to its NUL or the field's 256 units.
std::u16string PathOf(const FileInfo* fi);

// printf into a std::string (the formats are part of the output).
std::string Sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kvx
