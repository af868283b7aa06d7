// SPDX-License-Identifier: MIT
// Memory whose size comes from file data: allocation that reports failure
// instead of throwing, so that a parser gives its memory-error result.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <new>
#include <span>
#include <stdexcept>
#include <vector>

namespace kvx {

// The test seam: while a limit is set, every allocation of this thread made
// through TryResize/TryReserve that needs more than `bytes` fails.  0 lifts it.
void SetAllocationLimitForTests(size_t bytes);
bool AllocationAllowed(size_t bytes);

// Memory for large read blocks and the read cache's chunks, kept by each
// thread for its next files within one limit: a fresh block of MiBs costs a
// page fault per 4 KiB on its first use, more than reading the file into
// it.  Throws std::bad_alloc like operator new.
void* AllocateBlock(size_t bytes);
void ReleaseBlock(void* block, size_t bytes);
// Gives a block back to the system, not to the thread's kept blocks (for
// owners that outlive them at the thread's end).
void FreeBlock(void* block, size_t bytes);
// Notes that the bytes [p, p + n) are about to be written: true when they lie
// in a block this thread holds from AllocateBlock and were written before
// (by this owner or an earlier one), so their pages are present and need
// not be faulted in first.  False for anything else.
bool WrittenBefore(const void* p, size_t n);

// An allocator whose new elements are left uninitialised: a block that a read
// fills at once need not be zeroed first (for blocks of MiBs, that costs
// more than the read).  Its memory comes from AllocateBlock.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocateBlock(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { ReleaseBlock(p, n * sizeof(T)); }
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Bytes read from a file.  Growing it leaves the new bytes undefined.
using ByteBlock = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;
// Read bytes held elsewhere (a block, or a part of one).
using ByteView = std::span<const uint8_t>;

// Runs `grow`, which allocates; false when the memory cannot be had (the
// vector it grows is then unchanged).
template <typename Grow>
bool TryAllocating(Grow grow) {
    try {
        grow();
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// Resizes `v` to `n` elements; false (and `v` unchanged) when the memory
// cannot be had.
template <typename T, typename A>
bool TryResize(std::vector<T, A>& v, size_t n) {
    if (n > v.capacity() && !AllocationAllowed(n * sizeof(T))) return false;
    return TryAllocating([&] { v.resize(n); });
}

template <typename T, typename A>
bool TryReserve(std::vector<T, A>& v, size_t n) {
    if (n > v.capacity() && !AllocationAllowed(n * sizeof(T))) return false;
    return TryAllocating([&] { v.reserve(n); });
}

// A block of bytes grows by a fresh block and one copy of the bytes held:
// the vector's own growth would move them one at a time through the
// allocator.  Capacity grows as the vector's would: a resize at least
// doubles it, a reserve takes what is asked.
inline bool TryGrowBlock(ByteBlock& v, size_t n, bool keep_size) {
    if (!AllocationAllowed(n)) return false;
    return TryAllocating([&] {
        ByteBlock grown;
        grown.reserve(keep_size ? n : std::max(n, 2 * v.size()));
        grown.resize(keep_size ? v.size() : n);
        if (!v.empty()) std::memcpy(grown.data(), v.data(), v.size());
        v.swap(grown);
    });
}

inline bool TryResize(ByteBlock& v, size_t n) {
    if (n <= v.capacity()) {
        v.resize(n);
        return true;
    }
    return TryGrowBlock(v, n, false);
}

inline bool TryReserve(ByteBlock& v, size_t n) {
    return n <= v.capacity() || TryGrowBlock(v, n, true);
}

}  // namespace kvx
