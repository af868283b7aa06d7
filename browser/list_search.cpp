// SPDX-License-Identifier: MIT
// The list search: files whose name holds a text.
#include "list_search.h"

namespace kelvara {

QList<int> FilesMatching(const std::vector<FileEntry>& entries, const QString& text) {
    QList<int> files;
    if (text.isEmpty()) return files;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name().contains(text, Qt::CaseSensitive)) files << static_cast<int>(i);
    return files;
}

}  // namespace kelvara
