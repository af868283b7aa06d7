// SPDX-License-Identifier: MIT
// The extension fix: the name a file takes from its extension notice.
#pragma once

#include <QString>

#include "filelist.h"

namespace kelvara {

// The file's name with its last extension replaced by the one its notice
// names ("[EXT .wmv->.wma]" turns clip.wmv into clip.wma), or "" when the
// notice row holds no such notice.
QString FixedExtensionName(const FileEntry& entry);

}  // namespace kelvara
