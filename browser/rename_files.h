// SPDX-License-Identifier: MIT
// The rename commands' loop: renaming with details and trimming them again,
// file by file, each failure said.
#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "command_seams.h"

namespace kelvara {

class FileListModel;

// Renames each file (indices into the list) to the name `rename` gives its
// entry; the entry shows the new name.  Nothing is done for "", for the name
// the file has and for a name that would hide it; a failure is said with the
// file's name, `failure` ("のリネームに失敗しました") and the reason.
void RenameFiles(FileListModel& list, const QList<int>& files,
                 const std::function<QString(const FileEntry&)>& rename, const QString& failure,
                 const CommandSeams& seams);

}  // namespace kelvara
