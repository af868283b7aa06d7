// The allocation limit of the test seam, one per thread.
#include "buffer.h"

namespace kvx {
namespace {
thread_local size_t g_limit = 0;
}

void SetAllocationLimitForTests(size_t bytes) { g_limit = bytes; }

bool AllocationAllowed(size_t bytes) { return g_limit == 0 || bytes <= g_limit; }

}  // namespace kvx
