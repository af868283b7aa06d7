// SPDX-License-Identifier: MIT
// WavPack files ("wvpk"): the stored wave or DSD header, a correction file beside them, and the stored MD5 checksum.
#pragma once

#include "kvx.h"

namespace kvx {

int ParseWavPackFile(FileInfo* fi);

}  // namespace kvx
