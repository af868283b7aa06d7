// SPDX-License-Identifier: MIT
// The copy and move commands: listed files into a chosen folder, with a
// question before a file there is replaced and a loop that can be stopped.
#pragma once

#include <QList>
#include <QString>

#include "command_seams.h"

namespace kelvara {

class FileListModel;

// Says that no folder was chosen, when `folder` is "": the command ends
// there.  True when there is a folder to copy or move into.
bool TargetChosen(const QString& folder, bool move, const CommandSeams& seams);

// Copies or moves the files (indices into the list, in list order) into
// `folder`.  A file of the same name there is replaced after Yes, kept after
// No (the next file follows), and Cancel ends the command; a failure is said
// with the file's path and the system's reason.  A moved file's entry
// follows it.  The loop reports its progress before each file and between
// the pieces of a large one, and a stop ends it with no partial copy left.
void TransferFiles(FileListModel& list, const QList<int>& files, const QString& folder, bool move,
                   const CommandSeams& seams);

}  // namespace kelvara
