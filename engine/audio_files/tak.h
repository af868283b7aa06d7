// SPDX-License-Identifier: MIT
// TAK files ("tBaK"): stream information, stored wave header and encoder information.
#pragma once

#include "kvx.h"

namespace kvx {

int ParseTakFile(FileInfo* fi);

}  // namespace kvx
