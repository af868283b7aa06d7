// SPDX-License-Identifier: MIT
#include "trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kvx.h"

namespace kvx {

bool TraceEnabled() {
    // KVX_TRACE is read once, at the first call. Only the exact value "1" turns tracing on, and
    // later changes to the variable have no effect.
    static const bool enabled = [] {
        const char* v = std::getenv("KVX_TRACE");
        return v != nullptr && std::strcmp(v, "1") == 0;
    }();
    return enabled;
}

void Trace(const char* format, ...) {
    if (!TraceEnabled()) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer lines are cut to 1023 bytes.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "kvx: %s\n", line);
}

}  // namespace kvx
