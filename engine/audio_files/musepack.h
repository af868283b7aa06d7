// SPDX-License-Identifier: MIT
// Musepack files: stream versions 7 ("MP+") and 8 ("MPCK").
#pragma once

#include "kvx.h"

namespace kvx {

int ParseMusepackFile(FileInfo* fi);

}  // namespace kvx
