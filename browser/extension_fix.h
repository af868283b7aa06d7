// SPDX-License-Identifier: MIT
// The extension fix: the name a file takes from its extension notice, and
// the command that gives every flagged file that name.
#pragma once

#include <QString>

#include "command_seams.h"
#include "filelist.h"

namespace kelvara {

class FileListModel;

// The file's name with its last extension replaced by the one its notice
// names ("[EXT .wmv->.wma]" turns clip.wmv into clip.wma), or "" when the
// notice row holds no such notice.
QString FixedExtensionName(const FileEntry& entry);

// Renames every listed file whose notice names another extension, and
// empties the notice of each one renamed.  A rename that fails (a clash
// included) leaves the entry as it is, without a message; a hidden file (a
// name that begins with a dot) is left too, and that is said.
void FixExtensions(FileListModel& list, const CommandSeams& seams);

}  // namespace kelvara
