// File access with 64-bit positions.  The library only ever reads: files are
// opened read-only, without locks, and anything but a regular file (a folder,
// FIFO, device or socket) refuses to open, so an analysis never blocks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "buffer.h"

struct FileInfo;

namespace kvx {

struct MediaFile {
    int handle = -1;
    uint64_t position = 0;  // set by every seek, advanced by every read
    uint64_t size = 0;      // taken when the file is opened
};

enum SeekOrigin { kSeekBegin, kSeekCurrent, kSeekEnd };

// 0 on success, 1 when the file cannot be opened.
int OpenMediaFile(MediaFile& f, std::u16string_view path);
// The new position.  A target before the start fails and leaves the position.
uint64_t SeekMediaFile(MediaFile& f, int64_t offset, SeekOrigin origin);
// Bytes read (0 at the end or on failure); the position grows by that number.
uint32_t ReadMediaFile(MediaFile& f, void* dst, uint32_t count);
void CloseMediaFile(MediaFile& f);

// Bytes this thread has read through ReadMediaFile since it started, so that a
// caller can hold a parser to its read budget.
uint64_t ThreadBytesRead();

// Closes the file on every path out of a scope.
struct MediaFileCloser {
    MediaFile& f;
    ~MediaFileCloser() { CloseMediaFile(f); }
};

// Opens the file a record names and writes its size into the record, as every
// parser starts: 0, or 1 when the file cannot be opened.
int OpenRecordFile(FileInfo* fi, MediaFile& f);

// Reads up to `limit` bytes from the start of the file into `head`, sized to
// what was read: false when the memory cannot be had or nothing was read.
bool ReadFileHead(MediaFile& f, uint64_t limit, ByteBlock& head);

// Size of the file at `path`; 0 when it cannot be opened.
uint64_t GetFileSize64(std::u16string_view path);

// 0 when at least one file matches `path`, whose last component may hold the
// wildcards '*' and '?' (brackets and backslashes are literal); 1 otherwise.
int FileExists(std::u16string_view path);

// Reads zero bytes from the current position and leaves the position on the
// first non-zero byte.  Returns the count skipped, or -1 when the end of the
// file (or a read failure) comes first.  Holes of a sparse file are passed
// without reading them.
int64_t SkipZeroBytes(MediaFile& f);

// Holes of sparse files read as zeros; these find them without reading.
// The first offset at or after `pos` that may hold data (`pos` itself when
// the file system cannot tell; the file size when only a hole follows).
uint64_t NextDataOffset(MediaFile& f, uint64_t pos);
// The start of the hole that ends at `end` (`end` when no hole ends there).
uint64_t HoleStartBefore(MediaFile& f, uint64_t end);

// Path parts ('/' separated): "movie.avi", "/dir/movie", ".avi".
std::u16string FileNameOfPath(std::u16string_view path);
std::u16string PathWithoutExtension(std::u16string_view path);
std::u16string ExtensionOfPath(std::u16string_view path);

// Matches `name` against a pattern whose only wildcards are '*' and '?'.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name);

}  // namespace kvx
