// Musepack stream version 7 files ("MP+").
#pragma once

#include "kvx.h"

namespace kvx {

int ParseMusepackFile(FileInfo* fi);

}  // namespace kvx
