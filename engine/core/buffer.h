// Memory whose size comes from file data: allocation that reports failure
// instead of throwing, so that a parser gives its memory-error result.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

namespace kvx {

// The test seam: while a limit is set, every allocation of this thread made
// through TryResize/TryReserve that needs more than `bytes` fails.  0 lifts it.
void SetAllocationLimitForTests(size_t bytes);
bool AllocationAllowed(size_t bytes);

// Resizes `v` to `n` elements; false (and `v` unchanged) when the memory
// cannot be had.
template <typename T>
bool TryResize(std::vector<T>& v, size_t n) {
    if (n > v.capacity() && !AllocationAllowed(n * sizeof(T))) return false;
    try {
        v.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

template <typename T>
bool TryReserve(std::vector<T>& v, size_t n) {
    if (n > v.capacity() && !AllocationAllowed(n * sizeof(T))) return false;
    try {
        v.reserve(n);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

}  // namespace kvx
