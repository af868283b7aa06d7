// SPDX-License-Identifier: MIT
// Names of the FILETYPE codes, as the trace and kvxinfo print them.
#pragma once

namespace kvx {

// Name of a FILETYPE code, for the trace ("FILETYPE_AVI"); "FILETYPE_?" for
// a number that is not a code.
const char* FileTypeName(int code);

}  // namespace kvx
