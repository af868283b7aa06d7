// SPDX-License-Identifier: MIT
// From a FILETYPE code to the parser of its files: one table.
#pragma once

#include "kvx.h"

namespace kvx {

// Runs the parser of fi->filetype and returns GetInfo's result.
int Dispatch(FileInfo* fi);

}  // namespace kvx
