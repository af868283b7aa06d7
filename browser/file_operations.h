// SPDX-License-Identifier: MIT
// What the commands do to listed files on disk: renaming that never replaces
// a file, copying and moving into a folder with a question before a file is
// replaced, and deleting to the trash.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "filelist.h"

namespace kelvara {

enum class RenameResult { kDone, kNothingToDo, kFailed };
struct Renamed {
    RenameResult result = RenameResult::kNothingToDo;
    QString error;  // why it failed
};

// Renames a listed file within its folder to `new_name` and, once done, shows
// the new name in its file row.  Nothing to do for "", for the name it has,
// and for a name that would hide the file (one that begins with a dot, such
// as what is left of "[tagged].mkv" without its tag).
Renamed RenameListedFile(FileEntry& entry, const QString& new_name);

// kAborted: Cancel to the question, which ends the whole command; kStopped:
// the copy was stopped part-way and its partial file removed.  Neither has
// touched the file or its target.
enum class TransferResult { kDone, kDeclined, kAborted, kStopped, kFailed };
struct Transfer {
    TransferResult result = TransferResult::kFailed;
    QString error;  // why it failed
};
// The answer to "a file of that name is in the folder": replace it, leave
// this file (the next one is taken), or stop the whole command.
enum class Replace { kYes, kSkip, kAbort };
// Asked with the target's path when a file of that name is in the folder.
using ReplaceQuestion = std::function<Replace(const QString& target)>;
// Told between two pieces (a mebibyte each) of a copy how many of the file's
// bytes are written; false stops the copy.
using CopyProgress = std::function<bool(uint64_t copied, uint64_t size)>;

// Copies the file (its path as the file system spells it) into `folder` under
// its own name.  The copy is written beside the target first, so a failure or
// a stop never harms a file already there and leaves no partial file; it
// keeps the original's permissions and times.
Transfer CopyInto(const QByteArray& path, const QString& folder, const ReplaceQuestion& replace,
                  const CopyProgress& progress = {});
// Moves the file into `folder`: a rename within one file system.  Across file
// systems the original must be removable first; the copy is written under a
// temporary name and takes the target's place only once the original is
// gone, so neither the file nor one it replaces is ever lost (a stop during
// the copy leaves both as they were).
Transfer MoveInto(const QByteArray& path, const QString& folder, const ReplaceQuestion& replace,
                  const CopyProgress& progress = {});

// Moves the file to the user's trash: $XDG_DATA_HOME/Trash (its folders are
// made, private to the user, when missing), or the trash of the file's own
// file system.  A file that would land anywhere else is put back.  Returns ""
// or why the file stays where it was.
QString MoveToTrash(const QString& path);
// Whether anything is at the path (a dangling link counts).
bool PathExists(const QByteArray& path);

}  // namespace kelvara
