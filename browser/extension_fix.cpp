// The extension fix's new names.
#include "extension_fix.h"

#include "extensions.h"
#include "qtext.h"

namespace kelvara {

QString FixedExtensionName(const FileEntry& e) {
    const QString& notice = e.cells[kNoticeRow][kNameColumn];
    if (!notice.contains("[EXT")) return {};
    const QString target = kvx::desktop::FromU16(kvx::desktop::NoticeTarget(kvx::desktop::ToU16(notice)));
    if (target.isEmpty()) return {};
    const QString& name = e.name();
    const int dot = name.lastIndexOf('.');
    return (dot < 0 ? name : name.left(dot)) + target;
}

}  // namespace kelvara
