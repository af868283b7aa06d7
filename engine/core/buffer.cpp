// SPDX-License-Identifier: MIT
// The allocation limit of the test seam, and the blocks each thread keeps
// for its next files.
#include "buffer.h"

#include <cstdlib>

namespace kvx {
namespace {

thread_local size_t g_limit = 0;

// Blocks from 256 KiB up (read blocks, the read cache's chunks of 1 MiB) are
// kept when freed, up to 16 MiB per thread, and handed out again for a
// request they can hold.  Smaller ones go straight to malloc.  Each kept
// block remembers its size in front of it.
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

size_t& SizeOf(void* base) { return *static_cast<size_t*>(base); }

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
    }
    return static_cast<char*>(base) + kHeader;
}

void FreeBlock(void* block, size_t bytes) {
    if (block == nullptr) return;
    std::free(bytes < kKeepFrom ? block : static_cast<char*>(block) - kHeader);
}

void ReleaseBlock(void* block, size_t bytes) {
    if (block == nullptr) return;
    if (bytes < kKeepFrom) {
        std::free(block);
        return;
    }
    void* base = static_cast<char*>(block) - kHeader;
    if (!t_blocks.Keep(base, SizeOf(base))) std::free(base);
}

}  // namespace kvx
