// SPDX-License-Identifier: MIT
// AC-3 and E-AC-3 elementary stream files (.ac3, .ec3, .eac3).
#pragma once

#include "kvx.h"

namespace kvx {

// The first frame's line and the play time: 0, or 1 when the file cannot be
// opened or holds no frame header that decodes.
int ParseAc3File(FileInfo* fi);

}  // namespace kvx
