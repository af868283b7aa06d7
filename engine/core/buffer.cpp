// SPDX-License-Identifier: MIT
// The allocation limit of the test seam, and the blocks each thread keeps
// for its next files.
#include "buffer.h"

#include <algorithm>
#include <cstdlib>

namespace kvx {
namespace {

thread_local size_t g_limit = 0;

// Blocks from 256 KiB up (read blocks, the read cache's chunks of 1 MiB) are
// kept when freed, up to 16 MiB per thread, and handed out again for a
// request they can hold.  Smaller ones go straight to malloc.  Each kept
// block remembers in front of it its size and how far from its start it has
// been written (those pages are present).
constexpr size_t kKeepFrom = 256 * 1024;
constexpr size_t kKeepTotal = 16 * 1024 * 1024;
constexpr int kKeptBlocks = 16;
constexpr size_t kHeader = 64;  // keeps the block aligned for any element

class BlockCache {
public:
    ~BlockCache() {
        for (Slot& s : slots_) std::free(s.base);
    }
    void* Take(size_t bytes) {
        Slot* best = nullptr;
        for (Slot& s : slots_)
            if (s.base != nullptr && s.size >= bytes && (best == nullptr || s.size < best->size)) best = &s;
        if (best == nullptr) return nullptr;
        void* base = best->base;
        total_ -= best->size;
        *best = Slot{};
        return base;
    }
    // Keeps a block, dropping smaller kept ones to make room: the larger a
    // block, the more requests it can serve.
    bool Keep(void* base, size_t size) {
        if (size > kKeepTotal) return false;
        for (;;) {
            Slot* free_slot = nullptr;
            Slot* smallest = nullptr;
            for (Slot& s : slots_) {
                if (s.base == nullptr) free_slot = &s;
                else if (smallest == nullptr || s.size < smallest->size) smallest = &s;
            }
            if (free_slot != nullptr && total_ + size <= kKeepTotal) {
                *free_slot = Slot{base, size};
                total_ += size;
                return true;
            }
            if (smallest == nullptr || smallest->size >= size) return false;
            std::free(smallest->base);
            total_ -= smallest->size;
            *smallest = Slot{};
        }
    }

private:
    struct Slot {
        void* base = nullptr;
        size_t size = 0;
    };
    Slot slots_[kKeptBlocks];
    size_t total_ = 0;
};

thread_local BlockCache t_blocks;

size_t& SizeOf(void* base) { return static_cast<size_t*>(base)[0]; }
size_t& WrittenOf(void* base) { return static_cast<size_t*>(base)[1]; }

// The large blocks the thread holds now (their headers), for WrittenBefore;
// a block lent while the list is full is simply not tracked.
class LentBlocks {
public:
    void Add(void* base) {
        for (void*& b : bases_)
            if (b == nullptr) {
                b = base;
                return;
            }
    }
    void Remove(void* base) {
        for (void*& b : bases_)
            if (b == base) b = nullptr;
    }
    void* Holding(const void* p) const {
        const auto* q = static_cast<const char*>(p);
        for (void* b : bases_) {
            if (b == nullptr) continue;
            const char* start = static_cast<const char*>(b) + kHeader;
            if (q >= start && q < start + SizeOf(b)) return b;
        }
        return nullptr;
    }

private:
    void* bases_[64] = {};  // the read cache's chunks of its 32 MiB, and read blocks
};

thread_local LentBlocks t_lent;

}  // namespace

void SetAllocationLimitForTests(size_t bytes) { g_limit = bytes; }

bool AllocationAllowed(size_t bytes) { return g_limit == 0 || bytes <= g_limit; }

void* AllocateBlock(size_t bytes) {
    if (bytes < kKeepFrom) {
        void* p = std::malloc(bytes != 0 ? bytes : 1);
        if (p == nullptr) throw std::bad_alloc();
        return p;
    }
    void* base = t_blocks.Take(bytes);
    if (base == nullptr) {
        if (bytes > SIZE_MAX - kHeader) throw std::bad_alloc();
        base = std::malloc(kHeader + bytes);
        if (base == nullptr) throw std::bad_alloc();
        SizeOf(base) = bytes;
        WrittenOf(base) = 0;
    }
    t_lent.Add(base);
    return static_cast<char*>(base) + kHeader;
}

bool WrittenBefore(const void* p, size_t n) {
    void* base = p != nullptr ? t_lent.Holding(p) : nullptr;
    if (base == nullptr) return false;
    const size_t from = static_cast<size_t>(static_cast<const char*>(p) - (static_cast<char*>(base) + kHeader));
    const size_t to = from + std::min(n, SizeOf(base) - from);
    size_t& written = WrittenOf(base);
    const bool before = to <= written;
    if (from <= written && to > written) written = to;  // the written part stays one run from the start
    return before;
}

namespace {

// Frees a block too small to be kept and gives null; takes a larger one off
// the lent list and gives its base (the header in front of it).
void* Unlend(void* block, size_t bytes) {
    if (bytes < kKeepFrom) {
        std::free(block);
        return nullptr;
    }
    void* base = static_cast<char*>(block) - kHeader;
    t_lent.Remove(base);
    return base;
}

}  // namespace

void FreeBlock(void* block, size_t bytes) {
    if (block != nullptr) std::free(Unlend(block, bytes));
}

void ReleaseBlock(void* block, size_t bytes) {
    if (block == nullptr) return;
    void* base = Unlend(block, bytes);
    if (base != nullptr && !t_blocks.Keep(base, SizeOf(base))) std::free(base);
}

}  // namespace kvx
