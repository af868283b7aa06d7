// What the commands do to listed files on disk: renaming that never replaces
// a file, copying and moving into a folder with a question before a file is
// replaced, and deleting to the trash.
#pragma once

#include <QString>
#include <functional>

#include "filelist.h"

namespace kelvara {

enum class RenameResult { kDone, kNothingToDo, kFailed };

// Renames a listed file within its folder to `new_name` ("" means nothing to
// do) and, once done, shows the new name in its file row.
RenameResult RenameListedFile(FileEntry& entry, const QString& new_name);

enum class TransferResult { kDone, kDeclined, kFailed };
struct Transfer {
    TransferResult result = TransferResult::kFailed;
    QString error;  // why it failed
};
// Asked with the target's path when a file of that name is in the folder:
// true replaces it.
using ReplaceQuestion = std::function<bool(const QString& target)>;

// Copies the file into `folder` under its own name.  The copy is written
// beside the target first, so a failure never harms a file already there; it
// keeps the original's permissions and times.
Transfer CopyInto(const QString& path, const QString& folder, const ReplaceQuestion& replace);
// Moves the file into `folder`: a rename within one file system, otherwise a
// copy and the removal of the original.
Transfer MoveInto(const QString& path, const QString& folder, const ReplaceQuestion& replace);

// Moves the file to the user's trash.
bool MoveToTrash(const QString& path);
// Whether anything is at the path (a dangling link counts).
bool PathExists(const QString& path);

}  // namespace kelvara
