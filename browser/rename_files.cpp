// SPDX-License-Identifier: MIT
// The rename commands' loops over the listed files.
#include "rename_files.h"

#include <functional>

#include "file_operations.h"
#include "filelist_model.h"
#include "rename_details.h"

namespace kelvara {
namespace {

// Renames each file to the name `rename` gives its entry; a failure is said
// with the file's name, `failure` and the reason.
void RenameFiles(FileListModel& list, const QList<int>& files,
                 const std::function<QString(const FileEntry&)>& rename, const QString& failure,
                 const CommandSeams& seams) {
    for (int file : files) {
        Renamed renamed;
        list.edit(file, [&](FileEntry& e) { renamed = RenameListedFile(e, rename(e)); });
        if (renamed.result == RenameResult::kFailed) seams.tell(list.entry(file).name() + failure + "\r\n" + renamed.error);
    }
}

}  // namespace

void RenameWithDetails(FileListModel& list, const QList<int>& files, const bool (&options)[13],
                       const CommandSeams& seams) {
    RenameFiles(
        list, files, [&](const FileEntry& e) { return NameWithDetails(e, options); },
        QStringLiteral("のリネームに失敗しました"), seams);
}

void TrimDetails(FileListModel& list, const QList<int>& files, const CommandSeams& seams) {
    RenameFiles(
        list, files, [](const FileEntry& e) { return TrimmedName(e.name()); }, QStringLiteral("のトリムに失敗しました"),
        seams);
}

}  // namespace kelvara
