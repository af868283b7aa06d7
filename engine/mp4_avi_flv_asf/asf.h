// SPDX-License-Identifier: MIT
// ASF files (WMV, WMA): the header objects found by their GUIDs up to the
// data object, stream properties, codec list, extended stream properties and
// content encryption, and the video and audio lines they give.
#pragma once

#include <cstdint>

#include "kvx.h"

namespace kvx {

constexpr uint32_t kAsfDefaultReadSize = 10485760;  // the least read from the start of the file

// Parser of FILETYPE_WMV files: 0, or 1 when the file cannot be opened, no
// buffer can be had or nothing could be read.  Scans `max_read_size` bytes at
// most (raised to kAsfDefaultReadSize, lowered to the file size) and writes
// back the value used.
int ParseAsf(FileInfo* fi);

}  // namespace kvx
