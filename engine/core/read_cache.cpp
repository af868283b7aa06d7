// SPDX-License-Identifier: MIT
// The per-analysis cache of read bytes: page-aligned extents per open file,
// bounded, and the counters of bytes fetched from the file system.
#include "read_cache.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "buffer.h"
#include "mediafile.h"

namespace kvx {
namespace {

constexpr uint64_t kPage = 4096;
constexpr size_t kChunk = 1 << 20;          // the arena grows by at least this

// The memory the extents live in: chunks handed out front to back and all
// given back at once when the cache is dropped.  The chunks are the file
// layer's blocks: the thread keeps them for its next analysis (the blocks'
// one pool and limit), so that a folder of files does not fault in fresh
// pages for every file.
class Arena {
public:
    // The thread's kept blocks may be gone when its arena goes.
    ~Arena() {
        for (const Chunk& c : chunks_) FreeBlock(c.base, c.size);
    }
    uint8_t* Take(size_t n) {
        for (; current_ < chunks_.size(); ++current_) {
            Chunk& c = chunks_[current_];
            if (c.size - c.used >= n) {
                uint8_t* p = c.base + c.used;
                c.used += n;
                return p;
            }
        }
        const size_t size = std::max(n, kChunk);
        if (!AllocationAllowed(size) || !TryReserve(chunks_, chunks_.size() + 1)) return nullptr;
        uint8_t* base = nullptr;
        try {
            base = static_cast<uint8_t*>(AllocateBlock(size));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        chunks_.push_back({base, size, n});
        current_ = chunks_.size() - 1;
        return base;
    }
    // Every chunk back to the blocks the thread keeps; dropping a cache
    // never allocates.
    void Reset() {
        for (const Chunk& c : chunks_) ReleaseBlock(c.base, c.size);
        chunks_.clear();
        current_ = 0;
    }

private:
    struct Chunk {
        uint8_t* base;
        size_t size, used;
    };
    std::vector<Chunk> chunks_;
    size_t current_ = 0;
};

thread_local Arena t_arena;

struct Extent {
    const uint8_t* data;
    size_t size;
};

struct CachedFile {
    uint64_t dev = 0, ino = 0, size = 0;
    int64_t mtime_ns = 0;
    std::map<uint64_t, Extent> extents;       // start -> bytes; never overlapping
    std::map<uint64_t, uint64_t> ever_read;   // start -> end, merged: every range fetched so far
};

// A file kept open for the analysis: its path and what its open found.
struct SharedFile {
    std::u16string path;
    MediaFile file;
    bool checked = true;  // false when left from the call before: the path is stat'ed once
};

struct ReadCache {
    std::vector<CachedFile> files;
    size_t held = 0;  // bytes in every extent
    std::vector<SharedFile> shared;
    ~ReadCache() {
        for (SharedFile& s : shared) ::close(s.file.handle);
    }
};

thread_local int t_depth = 0;
thread_local std::unique_ptr<ReadCache> t_cache;
thread_local std::unique_ptr<ReadCache> t_pending;  // left by the last call for the next
thread_local std::u16string t_pending_path;
thread_local uint64_t t_analysis = 0;
thread_local uint64_t t_bytes_read = 0;
thread_local uint64_t t_fetched_again = 0;
thread_local uint64_t t_read_calls = 0;

// Pages a large read lands in are made present in one call before it: the
// kernel's copy would otherwise fault on each fresh page in turn, and on a
// virtual machine each fault leaves the guest (4 MiB touched page by page:
// 11-17 ms; made present first: 5-6 ms).  Pages already present cost
// nothing, but the call does: memory the thread has written before (the
// cache's chunks and read blocks it keeps) is not made present again.
// Where the call is not known (older kernels) the copy faults as before.
constexpr uint32_t kPopulateFrom = 64 * 1024;

void MakePagesPresent(uint8_t* out, uint32_t count) {
#if defined(MADV_POPULATE_WRITE)
    if (WrittenBefore(out, count) || count < kPopulateFrom) return;  // every read noted
    const uintptr_t first = reinterpret_cast<uintptr_t>(out) / kPage * kPage;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(out) + count + kPage - 1) / kPage * kPage;
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)out;
    (void)count;
#endif
}

uint32_t ReadAt(int fd, uint64_t pos, uint8_t* out, uint32_t count) {
    MakePagesPresent(out, count);
    uint32_t done = 0;
    while (done < count) {
        ssize_t r = ::pread(fd, out + done, count - done, static_cast<off_t>(pos + done));
        ++t_read_calls;
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<uint32_t>(r);
    }
    t_bytes_read += done;
    return done;
}

// Records [start, end) as fetched and counts the part fetched before.
void NoteFetched(CachedFile& c, uint64_t start, uint64_t end) {
    if (start >= end) return;
    auto it = c.ever_read.upper_bound(start);
    if (it != c.ever_read.begin() && std::prev(it)->second >= start) --it;
    uint64_t lo = start, hi = end;
    while (it != c.ever_read.end() && it->first <= end) {
        const uint64_t a = std::max(start, it->first), b = std::min(end, it->second);
        if (b > a) t_fetched_again += b - a;
        lo = std::min(lo, it->first);
        hi = std::max(hi, it->second);
        it = c.ever_read.erase(it);
    }
    c.ever_read.emplace(lo, hi);
}

CachedFile& EntryOf(ReadCache& cache, const MediaFile& f) {
    for (CachedFile& c : cache.files) {
        if (c.dev != f.dev || c.ino != f.ino) continue;
        if (c.size != f.size || c.mtime_ns != f.mtime_ns) {
            // The file changed between two opens: what was kept is stale.
            for (auto& [start, bytes] : c.extents) cache.held -= bytes.size;
            c.extents.clear();
            c.size = f.size;
            c.mtime_ns = f.mtime_ns;
        }
        return c;
    }
    CachedFile c;
    c.dev = f.dev;
    c.ino = f.ino;
    c.size = f.size;
    c.mtime_ns = f.mtime_ns;
    cache.files.push_back(std::move(c));
    return cache.files.back();
}

void DropAll(ReadCache& cache) {
    for (CachedFile& c : cache.files) c.extents.clear();
    cache.held = 0;
    t_arena.Reset();
}

// Drops a cache and gives its extents' memory back to the arena (one cache
// at most lives on a thread: the running one or the one left for the next call).
void Drop(std::unique_ptr<ReadCache>& cache) {
    if (!cache) return;
    cache.reset();
    t_arena.Reset();
}

}  // namespace

ReadCacheScope::ReadCacheScope(std::u16string_view path, Handover handover) : path_(path), handover_(handover) {
    if (t_depth++ != 0) return;
    ++t_analysis;
    if (t_pending && !path.empty() && path == t_pending_path) {
        t_cache = std::move(t_pending);
        for (SharedFile& f : t_cache->shared) f.checked = false;
    } else {
        Drop(t_pending);
        t_cache.reset(new (std::nothrow) ReadCache);
        t_fetched_again = 0;
    }
    t_pending_path.clear();
}

ReadCacheScope::~ReadCacheScope() {
    if (--t_depth != 0) return;
    if (handover_ == kKeepForNextCall && t_cache && t_cache->held <= kHandOverBytes && !path_.empty()) {
        try {
            t_pending_path.assign(path_);
            t_pending = std::move(t_cache);
        } catch (...) {
            t_pending_path.clear();
        }
    }
    Drop(t_cache);
}

void Prefetch(MediaFile& f, uint64_t pos, uint64_t count) {
    if (!t_cache || pos >= f.size) return;
    count = std::min(count, f.size - pos);
    if (count == 0 || count > kReadCacheBytes / 2) return;
    CachedRead(f, pos, nullptr, static_cast<uint32_t>(count), kKeepInCache);
}

bool TakeSharedFile(std::u16string_view path, MediaFile& f) {
    if (!t_cache) return false;
    std::vector<SharedFile>& shared = t_cache->shared;
    for (auto it = shared.begin(); it != shared.end(); ++it) {
        if (it->path != path) continue;
        if (!it->checked) {
            // Left from the call before: still the same file at the path?
            MediaFile now;
            if (!PathIdentity(path, now) || !SameIdentity(now, it->file)) {
                ::close(it->file.handle);
                shared.erase(it);
                return false;
            }
            it->checked = true;
        }
        f = it->file;
        f.position = 0;
        f.shared = true;
        return true;
    }
    return false;
}

bool KeepSharedFile(std::u16string_view path, const MediaFile& f) {
    if (!t_cache || path.empty()) return false;
    try {
        t_cache->shared.push_back(SharedFile{std::u16string(path), f, true});
    } catch (...) {
        return false;
    }
    t_cache->shared.back().file.shared = false;
    return true;
}

uint64_t AnalysisNumber() { return t_depth != 0 ? t_analysis : 0; }

uint64_t ThreadBytesRead() { return t_bytes_read; }
uint64_t ThreadBytesFetchedAgain() { return t_fetched_again; }
uint64_t ThreadReadCalls() { return t_read_calls; }

uint32_t CachedRead(MediaFile& f, uint64_t pos, void* dst, uint32_t count, CachePolicy policy) {
    auto* out = static_cast<uint8_t*>(dst);
    if (!t_cache) return ReadAt(f.handle, pos, out, count);
    ReadCache& cache = *t_cache;
    CachedFile& c = EntryOf(cache, f);
    const bool keep = policy == kKeepInCache && count <= kReadCacheBytes / 2;
    uint32_t done = 0;
    while (done < count) {
        const uint64_t p = pos + done;
        if (p >= c.size) break;  // the file is taken as its open found it
        auto next = c.extents.upper_bound(p);
        if (next != c.extents.begin()) {
            auto held = std::prev(next);
            const uint64_t end = held->first + held->second.size;
            if (p < end) {  // served from memory
                const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count - done, end - p));
                if (out != nullptr) {
                    (void)WrittenBefore(out + done, n);  // noted, so that a read after it adds to the run
                    std::memcpy(out + done, held->second.data + (p - held->first), n);
                }
                done += n;
                continue;
            }
        }
        // A gap up to the next kept extent (or the end of the request).
        const uint64_t want_end = pos + count;
        const uint64_t gap_end = next != c.extents.end() ? std::min(want_end, next->first) : want_end;
        // Reads the gap straight into the caller's buffer; false at the file's end.
        const auto read_past = [&] {
            if (out == nullptr) return false;  // a prefetch keeps nothing it cannot hold
            const uint32_t n = static_cast<uint32_t>(gap_end - p);
            const uint32_t got = ReadAt(f.handle, p, out + done, n);
            NoteFetched(c, p, p + got);
            done += got;
            return got == n;
        };
        if (!keep) {
            if (!read_past()) break;
            continue;
        }
        // Whole pages, without overlapping the kept extents on either side;
        // a small file's first read takes it whole.
        uint64_t lo = p / kPage * kPage;
        if (next != c.extents.begin()) {
            auto prev = std::prev(next);
            lo = std::max(lo, prev->first + prev->second.size);
        }
        uint64_t hi = (gap_end + kPage - 1) / kPage * kPage;
        if (c.extents.empty() && c.size <= kWholeFileBytes) {
            lo = 0;
            hi = c.size;
        }
        if (next != c.extents.end()) hi = std::min(hi, next->first);
        hi = std::min(hi, c.size);
        const size_t span = static_cast<size_t>(hi - lo);
        if (cache.held + span > kReadCacheBytes) DropAll(cache);
        uint8_t* bytes = t_arena.Take(span);
        if (bytes == nullptr) {  // no memory for the cache: read past it
            if (!read_past()) break;
            continue;
        }
        const uint32_t got = ReadAt(f.handle, lo, bytes, static_cast<uint32_t>(span));
        NoteFetched(c, lo, lo + got);
        if (got == 0) break;
        cache.held += got;
        c.extents.emplace(lo, Extent{bytes, got});
        if (got <= p - lo) break;  // the file ends before `p`
    }
    return done;
}

}  // namespace kvx
