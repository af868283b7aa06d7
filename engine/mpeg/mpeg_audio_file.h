// SPDX-License-Identifier: MIT
// Files that are a bare MPEG audio stream (with tags around it, or behind a
// length prefix) and RIFF RMP3 files.
#pragma once

#include "kvx.h"

namespace kvx {

int ParseMpegAudioFile(FileInfo* fi);  // codes 106 and 128
int ParseRmp3File(FileInfo* fi);       // code 108

}  // namespace kvx
