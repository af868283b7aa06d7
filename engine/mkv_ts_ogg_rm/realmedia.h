// SPDX-License-Identifier: MIT
// RealMedia files: the header chunks of the first MiB (.RMF, PROP, CONT,
// MDPR) up to the DATA chunk, with the RealVideo and RealAudio stream
// headers, the encoding software and the play time.
#pragma once

#include "kvx.h"

namespace kvx {

// Parser of FILETYPE_REALMEDIA files: 0, or 1 when the file cannot be opened,
// no buffer can be had or nothing could be read.
int ParseRealMedia(FileInfo* fi);

}  // namespace kvx
