// SPDX-License-Identifier: MIT
// The extension fix's new names and its loop over the list.
#include "extension_fix.h"

#include "extensions.h"
#include "file_operations.h"
#include "filelist_model.h"
#include "qtext.h"
#include "rename.h"

namespace kelvara {

QString FixedExtensionName(const FileEntry& e) {
    const QString& notice = e.cells[kNoticeRow][kNameColumn];
    if (!notice.contains("[EXT")) return {};
    const QString target = kvx::desktop::FromU16(kvx::desktop::NoticeTarget(kvx::desktop::ToU16(notice)));
    if (target.isEmpty()) return {};
    return QString::fromStdString(kvx::desktop::WithExtension(e.name().toStdString(), target.toStdString()));
}

void FixExtensions(FileListModel& list, const CommandSeams& seams) {
    for (int file = 0; file < list.fileCount(); ++file) {
        const QString name = FixedExtensionName(list.entry(file));
        if (name.isEmpty()) continue;
        // No rename gives a name that begins with a dot, so a hidden file
        // keeps its extension; the user learns why it was left.
        if (name.startsWith('.')) {
            seams.tell(list.entry(file).name() + QStringLiteral("の拡張子修正に失敗しました\r\n") +
                       QStringLiteral("名前がドットで始まる隠しファイルです"));
            continue;
        }
        list.edit(file, [&](FileEntry& e) {
            if (RenameListedFile(e, name).result == RenameResult::kDone) e.cells[kNoticeRow][kNameColumn].clear();
        });
    }
}

}  // namespace kelvara
