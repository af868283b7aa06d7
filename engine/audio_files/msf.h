// SPDX-License-Identifier: MIT
// MSF game-console audio files: PCM, VAG, ATRAC3 or MPEG audio behind a 64-byte header.
#pragma once

#include "kvx.h"

namespace kvx {

int ParseMsfFile(FileInfo* fi);

}  // namespace kvx
