// SPDX-License-Identifier: MIT
// The rename commands' loops: renaming with details and trimming them again,
// file by file, each failure said.
#pragma once

#include <QList>

#include "command_seams.h"

namespace kelvara {

class FileListModel;

// Renames each file (indices into the list) to its name with the details tag
// that `options` (the "[rename]" bits) give it; the entry shows the new name.
// Nothing is done for a file with nothing to add and for a name that would
// hide it; a failure is said with the file's name, "のリネームに失敗しました"
// and the reason.
void RenameWithDetails(FileListModel& list, const QList<int>& files, const bool (&options)[13],
                       const CommandSeams& seams);

// Takes the last bracketed group out of each file's name, as above; a
// failure is said with "のトリムに失敗しました".
void TrimDetails(FileListModel& list, const QList<int>& files, const CommandSeams& seams);

}  // namespace kelvara
