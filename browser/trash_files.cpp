// SPDX-License-Identifier: MIT
// The delete command's question and loop.
#include "trash_files.h"

#include "file_operations.h"
#include "filelist_model.h"

namespace kelvara {

int TrashFiles(FileListModel& list, const QList<int>& files, const CommandSeams& seams) {
    if (files.isEmpty()) return 0;
    // One question for them all.
    const QString question = files.size() == 1
                                 ? list.entry(files[0]).path() + QStringLiteral("\r\nをゴミ箱に移動しますか?")
                                 : QString::number(files.size()) + QStringLiteral("個のファイルをゴミ箱に移動しますか?");
    if (!seams.confirm(question)) return 0;
    const int total = static_cast<int>(files.size());
    int removed = 0;
    for (int done = 0; done < total; ++done) {
        const int file = files[total - 1 - done];
        const FileEntry& e = list.entry(file);
        if (!seams.progress({&e, done, total, 0})) break;
        const QString path = e.path();
        // A name that is not UTF-8 has no path the trash takes: its file stays.
        const QString failure = e.name_not_utf8 ? QStringLiteral("名前がUTF-8ではありません") : MoveToTrash(path);
        if (!PathExists(e.nativePath())) {
            list.remove(file);
            ++removed;
        } else if (!failure.isEmpty()) {
            seams.tell(path + QStringLiteral("\r\nをゴミ箱に移動できませんでした\r\n") + failure);
        }
    }
    return removed;
}

}  // namespace kelvara
