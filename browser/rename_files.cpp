// SPDX-License-Identifier: MIT
// The rename commands' loop over the listed files.
#include "rename_files.h"

#include "file_operations.h"
#include "filelist_model.h"

namespace kelvara {

void RenameFiles(FileListModel& list, const QList<int>& files,
                 const std::function<QString(const FileEntry&)>& rename, const QString& failure,
                 const CommandSeams& seams) {
    for (int file : files) {
        Renamed renamed;
        list.edit(file, [&](FileEntry& e) { renamed = RenameListedFile(e, rename(e)); });
        if (renamed.result == RenameResult::kFailed) seams.tell(list.entry(file).name() + failure + "\r\n" + renamed.error);
    }
}

}  // namespace kelvara
