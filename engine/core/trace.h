// SPDX-License-Identifier: MIT
// Developer trace.  Off unless the environment sets KVX_TRACE=1; then every
// line goes to standard error.  Nothing reads it, so its wording is free.
#pragma once

namespace kvx {

bool TraceEnabled();
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kvx
