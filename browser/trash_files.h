// SPDX-License-Identifier: MIT
// The delete command: listed files to the user's trash after one question.
#pragma once

#include <QList>

#include "command_seams.h"

namespace kelvara {

class FileListModel;

// Asks once (the path for one file, the count for several) and moves the
// files (indices into the list, in list order) to the trash, the last one
// first; the entry of every file that is gone leaves the list.  A file that
// stays where it was is said with the reason.  The loop reports its progress
// before each file, and a stop leaves the rest where they are.  Returns how
// many entries left the list.
int TrashFiles(FileListModel& list, const QList<int>& files, const CommandSeams& seams);

}  // namespace kelvara
