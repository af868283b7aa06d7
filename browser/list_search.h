// SPDX-License-Identifier: MIT
// The list search by name.
#pragma once

#include <QList>
#include <QString>
#include <vector>

#include "filelist.h"

namespace kelvara {

// The files whose name (the file row's caption) holds `text`, compared
// character by character, case included; none for an empty text.
QList<int> FilesMatching(const std::vector<FileEntry>& entries, const QString& text);

}  // namespace kelvara
