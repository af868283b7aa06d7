// SPDX-License-Identifier: MIT
// File access with 64-bit positions.  The library only ever reads: files are
// opened read-only, without locks, and anything but a regular file (a folder,
// FIFO, device or socket) refuses to open, so an analysis never blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "buffer.h"
#include "read_cache.h"

struct FileInfo;

namespace kvx {

struct MediaFile {
    int handle = -1;
    uint64_t position = 0;  // set by every seek, advanced by every read
    uint64_t size = 0;      // taken when the file is opened
    // The file's identity, so that reads through another open of the same
    // file in one analysis share what was read.
    uint64_t dev = 0, ino = 0;
    int64_t mtime_ns = 0;
    bool shared = false;  // the handle belongs to the running analysis, which closes it
};

enum SeekOrigin { kSeekBegin, kSeekCurrent, kSeekEnd };

// 0 on success, 1 when the file cannot be opened.
int OpenMediaFile(MediaFile& f, std::u16string_view path);
// The identity an open of `path` would record (size, device, inode, change
// time), from a stat of the path: false when it cannot be had.
bool PathIdentity(std::u16string_view path, MediaFile& id);
// Whether two records name the same file, unchanged.
bool SameIdentity(const MediaFile& a, const MediaFile& b);
// The new position.  A target before the start fails and leaves the position.
uint64_t SeekMediaFile(MediaFile& f, int64_t offset, SeekOrigin origin);
// Bytes read (0 at the end or on failure); the position grows by that number.
// The policy says whether the analysis's cache keeps what is fetched.
uint32_t ReadMediaFile(MediaFile& f, void* dst, uint32_t count, CachePolicy policy = kKeepInCache);
void CloseMediaFile(MediaFile& f);

// Closes the file on every path out of a scope.
struct MediaFileCloser {
    MediaFile& f;
    ~MediaFileCloser() { CloseMediaFile(f); }
};

// Opens the file a record names and writes its size into the record, as every
// parser starts: 0, or 1 when the file cannot be opened.
int OpenRecordFile(FileInfo* fi, MediaFile& f);

// Reads up to `limit` bytes from `start` (the start of the file unless given)
// into `head`, sized to what was read: false when the memory cannot be had or
// nothing was read.  The head is its parser's alone: bytes the analysis has
// not read yet go straight into it, not through the cache.
bool ReadFileHead(MediaFile& f, uint64_t limit, ByteBlock& head, uint64_t start = 0);

// The bytes of a file from a start offset, up to a cap (1 MiB): what
// ReadFileHead gives, read as the bytes are asked for, in growing blocks.
// For parsers that look at a few header bytes or walk a short chain of
// blocks: the result is the same as reading the whole capped range at once,
// without reading what is never looked at.
class FileHead {
public:
    static constexpr size_t kCap = 1 << 20;

    // Makes the first bytes at `start` available: 0, or 1 when the memory
    // cannot be had or nothing can be read there.
    int Load(MediaFile& f, uint64_t start, size_t cap = kCap);

    // True when the bytes [offset, offset + len) lie inside the range; reads
    // them first when needed.
    bool Has(size_t offset, size_t len);
    // Bytes the whole range holds (the file's remaining bytes, at most the cap).
    size_t limit() const { return limit_; }
    const uint8_t* At(size_t offset) const { return bytes_.data() + offset; }

private:
    MediaFile* file_ = nullptr;
    uint64_t start_ = 0;
    size_t limit_ = 0;
    size_t loaded_ = 0;
    ByteBlock bytes_;
};

// The window of `size` bytes that ends at `end` in a file, read backwards in
// growing blocks as a search asks for them: the first of `first_block`
// bytes, each later one making what is held `growth` times larger.
class TailWindow {
public:
    static constexpr size_t kTailFirstRead = 64 * 1024;
    // 0, or 1 when the memory cannot be had.
    int Init(MediaFile& f, uint64_t end, size_t size, size_t first_block = 16 * 1024, size_t growth = 2);
    // Reads the next block before the bytes held: false when the whole window
    // is held or the read comes up short.
    bool Grow();
    const uint8_t* data() const { return bytes_.data() + (bytes_.size() - held_); }
    size_t held() const { return held_; }
    uint64_t start() const { return end_ - held_; }  // file offset of data()
    uint64_t end() const { return end_; }

private:
    MediaFile* file_ = nullptr;
    uint64_t end_ = 0;
    size_t held_ = 0;
    size_t first_block_ = 0;
    size_t growth_ = 2;
    ByteBlock bytes_;
};

// Reads of small structures (chunk, tag, box and element headers) along a
// file in file order, through a window refilled where a read falls outside
// it.  A read close after the window (small structures lie close together)
// takes a whole block, twice the last one while reads keep coming close, up
// to the largest block; one far beyond it (past a large chunk's body) takes
// only its own bytes, so that bodies are passed over unread, and the next
// block is small again.  No block reaches past `bound`: past it a read takes
// its own bytes only.
class ReadWindow {
public:
    static constexpr size_t kFirstBlock = 4096;
    static constexpr size_t kLargestBlock = 64 * 1024;

    explicit ReadWindow(MediaFile& f, uint64_t bound = UINT64_MAX) : f_(f), bound_(bound) {}
    // Bytes of the file already in memory, served first (a parser's head).
    void Seed(const uint8_t* bytes, size_t n) {
        bytes_ = bytes;
        base_ = 0;
        have_ = n;
    }
    // A pointer to the bytes at `pos` (at most kLargestBlock of them wanted),
    // with `got` of them held, fewer where the file or the bound ends first.
    const uint8_t* At(uint64_t pos, size_t n, size_t& got);
    // The same copied into `dst`, zero-filled past `got`; returns `got`.
    size_t Read(uint64_t pos, uint8_t* dst, size_t n);
    // Whether the bytes [pos, pos + n) are in the window now.
    bool Holds(uint64_t pos, size_t n) const {
        return bytes_ != nullptr && pos >= base_ && pos - base_ <= have_ && n <= have_ - (pos - base_);
    }

private:
    void Fill(uint64_t pos, size_t n);

    MediaFile& f_;
    uint64_t bound_;
    ByteBlock block_;
    const uint8_t* bytes_ = nullptr;
    uint64_t base_ = 0;
    size_t have_ = 0;
    size_t span_ = kFirstBlock / 2;
};

// A window on a FileHead that starts `base` bytes into it: the offsets of a
// header stored inside another format's data.
class HeadBytes {
public:
    HeadBytes(FileHead& head, size_t base = 0) : head_(&head), base_(base) {}
    bool Has(size_t offset, size_t len) const {
        return offset <= limit() && head_->Has(base_ + offset, len);
    }
    size_t limit() const { return head_->limit() > base_ ? head_->limit() - base_ : 0; }
    const uint8_t* At(size_t offset) const { return head_->At(base_ + offset); }
    // Byte readers that give 0 for bytes outside the range.
    uint8_t U8(size_t offset) const { return Has(offset, 1) ? *At(offset) : 0; }
    uint16_t U16LE(size_t offset) const;
    uint16_t U16BE(size_t offset) const;
    uint32_t U32LE(size_t offset) const;
    uint32_t U32BE(size_t offset) const;
    uint64_t U64LE(size_t offset) const;
    uint64_t U64BE(size_t offset) const;
    // True when `text` stands at `offset`.
    bool TextAt(size_t offset, const char* text) const;
    // The first start position below `end` where `text` stands, or -1.
    int64_t Find(const char* text, size_t from, size_t end) const;

private:
    FileHead* head_;
    size_t base_;
};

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
