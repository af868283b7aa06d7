// SPDX-License-Identifier: MIT
// Monkey's Audio files ("MAC "): the old and the new header layouts.
#pragma once

#include "kvx.h"

namespace kvx {

int ParseMonkeyFile(FileInfo* fi);

}  // namespace kvx
