// SPDX-License-Identifier: MIT
// AAC audio files: bare ADTS and LOAS/LATM streams (.aac, .loas, as
// streaming services and podcasts publish them), and MPEG-4 audio files,
// which share their code and go to the MPEG-4 file parser.
#pragma once

#include "kvx.h"

namespace kvx {

// 0, or 1 when the file cannot be opened or no frame header decodes.
int ParseAacFile(FileInfo* fi);

}  // namespace kvx
