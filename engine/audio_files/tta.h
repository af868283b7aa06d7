// SPDX-License-Identifier: MIT
// True Audio files ("TTA"): channels, bits, sampling rate and samples.
#pragma once

#include "kvx.h"

namespace kvx {

int ParseTtaFile(FileInfo* fi);

}  // namespace kvx
