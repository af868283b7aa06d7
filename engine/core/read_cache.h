// The bytes one analysis has read, kept in memory while the analysis runs, so
// that detection, the tag scans and the parser never fetch the same bytes twice.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvx {

struct MediaFile;

// While a scope lives on a thread, every read of that thread through the file
// layer goes through the cache: regions already read are served from memory,
// missing ones are read in page-aligned runs and kept.  The cache belongs to
// the outermost scope and is dropped when it ends; nothing survives between
// two analyses.  Without a scope, reads go straight to the file.
class ReadCacheScope {
public:
    ReadCacheScope();
    ~ReadCacheScope();
    ReadCacheScope(const ReadCacheScope&) = delete;
    ReadCacheScope& operator=(const ReadCacheScope&) = delete;
};

// Reads `count` bytes at `pos` of an open file into `dst`, through the cache
// when one is active: the bytes read (short at the end of the file or on a
// failure).  Adds the bytes fetched from the file system to the thread's
// counters.
uint32_t CachedRead(MediaFile& f, uint64_t pos, void* dst, uint32_t count);

// Bytes this thread has fetched from the file system since it started, and the
// part of them that the running analysis had already fetched once (only a
// cache that had to drop regions to stay within its bound fetches a byte twice).
uint64_t ThreadBytesRead();
uint64_t ThreadBytesFetchedAgain();

// The most the cache holds at once; a read larger than half of it bypasses the
// cache for the bytes it does not hold.
constexpr size_t kReadCacheBytes = 32u << 20;

}  // namespace kvx
