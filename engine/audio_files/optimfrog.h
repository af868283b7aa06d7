// SPDX-License-Identifier: MIT
// OptimFROG files ("OFR"), lossless or lossy with a correction file beside them.
#pragma once

#include "kvx.h"

namespace kvx {

int ParseOptimFrogFile(FileInfo* fi);

}  // namespace kvx
