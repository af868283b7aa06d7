// SPDX-License-Identifier: MIT
// FLAC files ("fLaC"): the stream information and the metadata blocks they carry.
#pragma once

#include "kvx.h"

namespace kvx {

int ParseFlacFile(FileInfo* fi);

}  // namespace kvx
