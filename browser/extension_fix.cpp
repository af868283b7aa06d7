// SPDX-License-Identifier: MIT
// The extension fix's new names.
#include "extension_fix.h"

#include "extensions.h"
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

}  // namespace kelvara
