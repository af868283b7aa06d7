// SPDX-License-Identifier: MIT
// File access with 64-bit positions: open, seek and read, the head readers,
// the holes of sparse files, and path parts.
#include "mediafile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bytes.h"
#include "cp932.h"
#include "kvx.h"
#include "record.h"

namespace kvx {
namespace {

// This is also the smallest block FileHead::Has reads, so small probes near the start share one
// read.
constexpr size_t kFirstHeadRead = 16 * 1024;  // FileHead's first block

// Converts the UTF-16 path to UTF-8 for the system calls; an empty path or a failed conversion
// fails.
bool NativePath(std::u16string_view path, std::string& out) {
    return !path.empty() && Utf16ToUtf8(path, out);
}

// Only '/' separates folders here; a path without one is all name.
size_t NameStart(std::u16string_view path) {
    size_t slash = path.rfind(u'/');
    return slash == std::u16string_view::npos ? 0 : slash + 1;
}

size_t ExtensionStart(std::u16string_view path) {
    size_t name = NameStart(path);
    size_t dot = path.rfind(u'.');
    // A dot in a folder part is no extension: "dir.d/file" has none, while "a/b.c.mkv" has ".mkv".
    return dot == std::u16string_view::npos || dot < name ? path.size() : dot;
}

}  // namespace

namespace {

void SetIdentity(MediaFile& f, const struct stat& st) {
    f.size = static_cast<uint64_t>(st.st_size);
    f.dev = static_cast<uint64_t>(st.st_dev);
    f.ino = static_cast<uint64_t>(st.st_ino);
    // Nanoseconds since the epoch. Together with device, inode and size, this tells one version of
    // a file from another.
    f.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

bool PathIdentity(std::u16string_view path, MediaFile& id) {
    std::string native;
    struct stat st;
    // ::stat follows symbolic links, so the identity is that of the target.
    if (!NativePath(path, native) || ::stat(native.c_str(), &st) != 0) return false;
    SetIdentity(id, st);
    return true;
}

bool SameIdentity(const MediaFile& a, const MediaFile& b) {
    // All four must agree, so a file rewritten in place at the same size still differs by its
    // modification time.
    return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime_ns == b.mtime_ns;
}

int OpenMediaFile(MediaFile& f, std::u16string_view path) {
    // The file is reset first, so a failure leaves no values from an earlier file.
    f = MediaFile{};
    // Within an analysis, detection, the tag scans and the parser share one
    // open file (and the identity its fstat gave).
    if (TakeSharedFile(path, f)) return 0;
    std::string native;
    if (!NativePath(path, native)) return 1;
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; the S_ISREG check then
    // turns away anything but a regular file.
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return 1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return 1;
    }
    f.handle = fd;
    SetIdentity(f, st);
    // A kept file is marked shared, and CloseMediaFile then leaves its descriptor open for the
    // rest of the analysis.
    f.shared = KeepSharedFile(path, f);
    return 0;
}

uint64_t SeekMediaFile(MediaFile& f, int64_t offset, SeekOrigin origin) {
    int64_t base = origin == kSeekBegin     ? 0
                   : origin == kSeekCurrent ? static_cast<int64_t>(f.position)
                                            : static_cast<int64_t>(f.size);
    int64_t target;
    // An overflowing or negative target leaves the position as it was, so callers compare the
    // result with the target to see a failed seek.
    if (__builtin_add_overflow(base, offset, &target) || target < 0) return f.position;
    f.position = static_cast<uint64_t>(target);
    return f.position;
}

uint32_t ReadMediaFile(MediaFile& f, void* dst, uint32_t count, CachePolicy policy) {
    if (f.handle < 0) return 0;
    // The position advances only by the bytes actually read.
    const uint32_t done = CachedRead(f, f.position, dst, count, policy);
    f.position += done;
    return done;
}

void CloseMediaFile(MediaFile& f) {
    // A shared descriptor is left open. Either way the handle reads -1 afterwards, so a second
    // close does nothing.
    if (f.handle >= 0 && !f.shared) ::close(f.handle);
    f.handle = -1;
}

int OpenRecordFile(FileInfo* fi, MediaFile& f) {
    if (OpenMediaFile(f, PathOf(fi)) != 0) return 1;
    // The record's size comes from the same fstat that gave the open file its identity.
    fi->filesize = f.size;
    return 0;
}

bool ReadFileHead(MediaFile& f, uint64_t limit, ByteBlock& head, uint64_t start) {
    // A start past the end leaves 0 bytes, so the head comes back empty and the call fails.
    const uint64_t left = start < f.size ? f.size - start : 0;
    if (!TryResize(head, static_cast<size_t>(std::min(left, limit)))) return false;
    if (SeekMediaFile(f, static_cast<int64_t>(start), kSeekBegin) != start) return false;
    head.resize(ReadMediaFile(f, head.data(), static_cast<uint32_t>(head.size()), kCallerKeeps));
    return !head.empty();
}

int FileHead::Load(MediaFile& f, uint64_t start, size_t cap) {
    file_ = &f;
    start_ = start;
    // The range is the smaller of `cap` and what follows `start` in the file.
    limit_ = start < f.size ? static_cast<size_t>(std::min<uint64_t>(cap, f.size - start)) : 0;
    loaded_ = 0;
    if (!TryResize(bytes_, limit_)) return 1;
    // The first block is read at once, so an empty range or a failed first read fails the load.
    if (limit_ == 0 || !Has(0, 1)) return 1;
    return 0;
}

bool FileHead::Has(size_t offset, size_t len) {
    // Written as a subtraction so that offset + len cannot wrap around.
    if (offset > limit_ || len > limit_ - offset) return false;
    const size_t end = offset + len;
    if (end <= loaded_) return true;
    // Grow in doubling blocks, so that a walk over many small blocks makes
    // few reads.
    const size_t want = std::min(limit_, std::max({end, loaded_ * 2, kFirstHeadRead}));
    SeekMediaFile(*file_, static_cast<int64_t>(start_ + loaded_), kSeekBegin);
    const uint32_t got =
        ReadMediaFile(*file_, bytes_.data() + loaded_, static_cast<uint32_t>(want - loaded_), kCallerKeeps);
    loaded_ += got;
    // A file that ends early (it shrank, or a read failed) ends the range.
    if (loaded_ < want) limit_ = loaded_;
    return end <= loaded_;
}

int TailWindow::Init(MediaFile& f, uint64_t end, size_t size, size_t first_block, size_t growth) {
    file_ = &f;
    end_ = end;
    held_ = 0;
    // A first block of 0 becomes 1 and a growth below 2 becomes 2, so every Grow reads at least
    // one byte and, until the window is full, at least doubles what is held.
    first_block_ = std::max<size_t>(first_block, 1);
    growth_ = std::max<size_t>(growth, 2);
    bytes_.clear();
    // The window never reaches before the file's start, so it holds at most `end` bytes.
    if (!TryResize(bytes_, static_cast<size_t>(std::min<uint64_t>(size, end)))) return 1;
    // The part nearly every search ends in, read in one call: the first
    // blocks then come from memory (a 4 KiB block and its doublings would
    // take one call each).
    const size_t first = std::min(bytes_.size(), std::max<size_t>(first_block_, kTailFirstRead));
    Prefetch(f, end - first, first);
    return 0;
}

bool TailWindow::Grow() {
    if (held_ >= bytes_.size()) return false;
    // Example: with a first block of 4096 and growth 2, the held part goes 4096, 8192, 16384 and
    // so on, each new block as large as everything held so far.
    const size_t block = std::min(bytes_.size() - held_, std::max(first_block_, held_ * (growth_ - 1)));
    // The buffer fills from its back, so held bytes stay contiguous at its end and each new block
    // lands right before them.
    uint8_t* at = bytes_.data() + (bytes_.size() - held_ - block);
    SeekMediaFile(*file_, static_cast<int64_t>(start() - block), kSeekBegin);
    // A short read fails the step and leaves held_ unchanged.
    if (ReadMediaFile(*file_, at, static_cast<uint32_t>(block)) != block) return false;
    held_ += block;
    return true;
}

const uint8_t* ReadWindow::At(uint64_t pos, size_t n, size_t& got) {
    n = std::min(n, kLargestBlock);
    // The window refills unless the whole range lies in the held block; the order of the
    // subtractions keeps each test from wrapping.
    if (bytes_ == nullptr || pos < base_ || pos - base_ > have_ || n > have_ - (pos - base_)) Fill(pos, n);
    // `got` may be less than `n` where the file ends, and is 0 when the refill failed.
    got = bytes_ != nullptr && pos >= base_ && pos - base_ <= have_ ? std::min<uint64_t>(n, have_ - (pos - base_)) : 0;
    return got != 0 ? bytes_ + (pos - base_) : nullptr;
}

size_t ReadWindow::Read(uint64_t pos, uint8_t* dst, size_t n) {
    size_t got = 0;
    const uint8_t* p = At(pos, n, got);
    if (got != 0) std::memcpy(dst, p, got);
    // Bytes past what was read are zeroed, so a caller reading a fixed-size record at the end of
    // the file sees zeros rather than stale data; the return value tells how many bytes were real.
    std::memset(dst + got, 0, n - got);
    return got;
}

void ReadWindow::Fill(uint64_t pos, size_t n) {
    // A request inside the held block, or less than kFirstBlock past its end, counts as
    // sequential; a jump elsewhere restarts at half a first block.
    const bool near = pos >= base_ && pos < base_ + have_ + kFirstBlock;  // the file's start is near too
    span_ = near ? std::min(span_ * 2, kLargestBlock) : kFirstBlock / 2;
    bytes_ = nullptr;
    base_ = pos;
    have_ = 0;
    // The bound holds the block back; a read's own bytes are read.
    uint64_t want = n;
    // Read-ahead happens only for sequential requests and stops at `bound_`; a request at or past
    // the bound reads just its own `n` bytes.
    if (near && pos < bound_) want = std::max<uint64_t>(n, std::min<uint64_t>(span_, bound_ - pos));
    // Sized once for the largest block: growing a block moves its bytes.
    if (block_.size() < want && !TryResize(block_, kLargestBlock)) return;
    // bytes_ is set before the seek, so a failed seek leaves an empty window with have_ at 0.
    bytes_ = block_.data();
    if (SeekMediaFile(f_, static_cast<int64_t>(pos), kSeekBegin) != pos) return;
    have_ = ReadMediaFile(f_, block_.data(), static_cast<uint32_t>(want));
}

// Each reader returns 0 when the value would run past the held bytes.
uint16_t HeadBytes::U16LE(size_t o) const { return Has(o, 2) ? ReadU16LE(At(o)) : 0; }
uint16_t HeadBytes::U16BE(size_t o) const { return Has(o, 2) ? ReadU16BE(At(o)) : 0; }
uint32_t HeadBytes::U32LE(size_t o) const { return Has(o, 4) ? ReadU32LE(At(o)) : 0; }
uint32_t HeadBytes::U32BE(size_t o) const { return Has(o, 4) ? ReadU32BE(At(o)) : 0; }
uint64_t HeadBytes::U64LE(size_t o) const { return Has(o, 8) ? ReadU64LE(At(o)) : 0; }
uint64_t HeadBytes::U64BE(size_t o) const { return Has(o, 8) ? ReadU64BE(At(o)) : 0; }

bool HeadBytes::TextAt(size_t offset, const char* text) const {
    const size_t len = std::strlen(text);
    return Has(offset, len) && std::memcmp(At(offset), text, len) == 0;
}

int64_t HeadBytes::Find(const char* text, size_t from, size_t end) const {
    const size_t len = std::strlen(text);
    end = std::min(end, limit());
    if (from >= end) return -1;
    // Every start position below `end`, with its whole text inside the range.
    size_t span = std::min(end - from + len - 1, limit() - from);
    // If the file ended early, the span is cut to what the range holds.
    if (!Has(from, span)) span = limit() > from ? std::min(span, limit() - from) : 0;  // the file ended early
    if (span < len || !Has(from, span)) return -1;
    const void* hit = memmem(At(from), span, text, len);
    // The offset is counted from the start of the held bytes, not from `from`.
    return hit != nullptr ? static_cast<int64_t>(static_cast<const uint8_t*>(hit) - At(0)) : -1;
}

uint64_t GetFileSize64(std::u16string_view path) {
    MediaFile f;
    if (OpenMediaFile(f, path) != 0) return 0;
    uint64_t size = f.size;
    CloseMediaFile(f);
    return size;
}

bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
    // `star` is the last '*' seen and `mark` the name position it was tried at; a mismatch goes
    // back there and lets the star take one more character. Matching compares exact code units,
    // with no case folding.
    size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // Stars left over at the end of the pattern match the empty rest of the name.
    return p == pattern.size();
}

int FileExists(std::u16string_view path) {
    size_t name = NameStart(path);
    std::u16string_view pattern = path.substr(name);
    if (pattern.find_first_of(u"*?") == std::u16string_view::npos) {
        std::string native;
        struct stat st;
        return NativePath(path, native) && ::stat(native.c_str(), &st) == 0 ? 0 : 1;
    }
    std::string folder;
    if (name == 0) {
        // A bare pattern searches the current folder; otherwise the folder keeps its trailing
        // slash.
        folder = ".";
    } else if (!Utf16ToUtf8(path.substr(0, name), folder)) {
        return 1;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 1;
    int result = 1;
    while (struct dirent* e = ::readdir(dir)) {
        std::u16string entry;
        // Entry names that are not valid UTF-8 cannot match and are skipped.
        if (!Utf8ToUtf16(e->d_name, entry)) continue;
        if (entry == u"." || entry == u"..") continue;
        if (WildcardMatch(pattern, entry)) {
            result = 0;
            break;
        }
    }
    ::closedir(dir);
    return result;
}

uint64_t NextDataOffset(MediaFile& f, uint64_t pos) {
    if (f.handle < 0 || pos >= f.size) return pos;
    // SEEK_DATA gives the next offset at or after `pos` that holds data.
    off_t d = ::lseek(f.handle, static_cast<off_t>(pos), SEEK_DATA);
    if (d >= 0) return std::min<uint64_t>(static_cast<uint64_t>(d), f.size);
    // ENXIO means only a hole follows, reported as the file's end. Any other error treats `pos`
    // itself as data, so a file system without hole support reads as all data.
    return errno == ENXIO ? f.size : pos;
}

uint64_t HoleStartBefore(MediaFile& f, uint64_t end) {
    // The smallest p whose next data lies at or after `end`: a binary search,
    // as the next-data offset only grows with p.
    if (end == 0 || NextDataOffset(f, end - 1) < end) return end;  // data right before `end`
    // Example: data up to 4095 and a hole from 4096 to an `end` of 8192 give 4096, the hole's
    // start.
    uint64_t lo = 0, hi = end - 1;
    while (lo < hi) {
        uint64_t mid = lo + (hi - lo) / 2;
        if (NextDataOffset(f, mid) >= end) hi = mid;
        else lo = mid + 1;
    }
    return hi;
}

int64_t SkipZeroBytes(MediaFile& f) {
    // Reads in growing blocks rather than byte by byte; the result is the same.
    // Once a whole block was zero, a hole that follows is passed unread.
    unsigned char block[64 * 1024];
    // The first read is 64 bytes, so a run of a few zeros costs little; later reads fill the whole
    // buffer.
    uint32_t want = 64;
    uint64_t start = f.position;
    int64_t skipped = 0;
    for (;;) {
        if (skipped > 0) {
            const uint64_t here = start + static_cast<uint64_t>(skipped);
            const uint64_t data = NextDataOffset(f, here);
            if (data >= f.size) {
                // At the file's end the position is left past the zeros and -1 is returned.
                f.position = std::max(here, f.size);
                return -1;
            }
            // A hole is counted as skipped bytes, as if it had been read as zeros.
            skipped += static_cast<int64_t>(data - here);
            f.position = data;
        }
        uint32_t got = ReadMediaFile(f, block, want);
        if (got == 0) {
            // A failed or empty read also returns -1, with the position just past the zeros
            // counted so far.
            f.position = start + static_cast<uint64_t>(skipped);
            return -1;
        }
        for (uint32_t i = 0; i < got; ++i) {
            if (block[i] != 0) {
                f.position = start + static_cast<uint64_t>(skipped) + i;
                // On success the position rests on the first non-zero byte and the count of zeros
                // passed is returned: 10 zeros followed by data give 10.
                return skipped + i;
            }
        }
        skipped += got;
        want = sizeof block;
    }
}

std::u16string FileNameOfPath(std::u16string_view path) {
    // Example: "/a/b.mkv" gives "b.mkv".
    return std::u16string(path.substr(NameStart(path)));
}

std::u16string PathWithoutExtension(std::u16string_view path) {
    // Example: "/a/b.c.mkv" gives "/a/b.c".
    return std::u16string(path.substr(0, ExtensionStart(path)));
}

std::u16string ExtensionOfPath(std::u16string_view path) {
    return std::u16string(path.substr(ExtensionStart(path)));
}

}  // namespace kvx
