// SPDX-License-Identifier: MIT
// The bytes one analysis has read, kept in memory while the analysis runs, so
// that detection, the tag scans and the parser never fetch the same bytes twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvx {

struct MediaFile;

// While a scope lives on a thread, every read of that thread through the file
// layer goes through the cache: regions already read are served from memory,
// missing ones are read in page-aligned runs and kept.  The cache belongs to
// the outermost scope and is dropped when it ends, with one exception: a
// caller detects a file and then analyses it (GetFileFormat, then GetInfo on
// the same record), and the bytes detection read are what the analysis reads
// first.  A scope made with kKeepForNextCall leaves its cache, when it holds
// at most kHandOverBytes, to the next scope of the thread if that one names
// the same path; any other next scope drops it.  Without a scope, reads go
// straight to the file.
class ReadCacheScope {
public:
    enum Handover { kDrop, kKeepForNextCall };
    explicit ReadCacheScope(std::u16string_view path = {}, Handover handover = kDrop);
    ~ReadCacheScope();
    ReadCacheScope(const ReadCacheScope&) = delete;
    ReadCacheScope& operator=(const ReadCacheScope&) = delete;

private:
    std::u16string path_;
    Handover handover_;
};

// Reads `count` bytes at `pos` of an open file into `dst`, through the cache
// when one is active: the bytes read (short at the end of the file or on a
// failure).  Adds the bytes fetched from the file system to the thread's
// counters.  With kCallerKeeps, the bytes the cache does not hold yet are
// read straight into `dst` and not kept: for a block its reader holds until
// the analysis ends and no other reader asks for, which then costs neither a
// copy nor the cache's memory.
enum CachePolicy { kKeepInCache, kCallerKeeps };
uint32_t CachedRead(MediaFile& f, uint64_t pos, void* dst, uint32_t count, CachePolicy policy = kKeepInCache);

// Reads the bytes [pos, pos + count) of an open file into the running
// analysis's cache in as few reads as the cache allows (one where none of
// them is held yet), for a parser that will read that region in many small
// pieces: a walk's window read at its final size.  Nothing without an
// analysis, or for a region larger than half the cache.
void Prefetch(MediaFile& f, uint64_t pos, uint64_t count);

// The open file the running analysis keeps for `path`, so that detection,
// the tag scans and the parser share one handle and one fstat: true, with
// `f` filled (its handle belongs to the cache; closing `f` leaves it open),
// when one is kept.  A handle left from the call before (the same path) is
// taken after one stat of the path shows the same file.  False without an
// analysis, or when none is kept for the path.
bool TakeSharedFile(std::u16string_view path, MediaFile& f);
// Hands a file just opened for `path` to the running analysis to keep
// (false without one; the caller then closes it itself).
bool KeepSharedFile(std::u16string_view path, const MediaFile& f);

// A number for the running analysis on this thread (0 outside one): what an
// analysis needs to check once (the codec table's file) it checks once per
// number.
uint64_t AnalysisNumber();

// Files up to this size are read whole by the first read of an analysis:
// one read serves detection, the tag scans and the parser.  Measured on a
// virtual machine, a read from the page cache costs about 3 us plus 0.45 us
// per KiB: past a few hundred KiB, bytes no parser looks at cost more than
// the reads they save (on the samples, a bound of 256 KiB made 196 files cost
// 196 reads and 19.5 MB; 1 MiB, 186 reads and 20.8 MB; 64 KiB, 301 reads and
// 18.1 MB).
constexpr uint64_t kWholeFileBytes = 256u << 10;

// Bytes this thread has fetched from the file system since it started, and the
// part of them that the running analysis had already fetched once (only a
// cache that had to drop regions to stay within its bound fetches a byte twice).
uint64_t ThreadBytesRead();
uint64_t ThreadBytesFetchedAgain();
// The reads this thread has made of files (one per read call to the system).
uint64_t ThreadReadCalls();

// The most the cache holds at once; a read larger than half of it bypasses the
// cache for the bytes it does not hold.
constexpr size_t kReadCacheBytes = 32u << 20;
// The most a cache handed from one call to the next holds (detection reads
// at most 5 MiB).
constexpr size_t kHandOverBytes = 8u << 20;

}  // namespace kvx
