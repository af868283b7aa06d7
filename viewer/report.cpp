// SPDX-License-Identifier: MIT
// The viewer's report blocks, the extension fix and the version line.
#include "report.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <memory>

#include "cp932.h"
#include "extensions.h"
#include "qtext.h"
#include "rename.h"

namespace veru {
namespace {

QString NameOf(const QByteArray& path) { return QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1)); }

// The notice for the record and the path's extension ("" for none, and for a
// path without a UTF-16 form, which the library never opened).
QString NoticeOf(FileInfo& fi, const QByteArray& path) {
    std::u16string wide;
    if (!kvx::Utf8ToUtf16(std::string_view(path.constData(), static_cast<size_t>(path.size())), wide)) return {};
    return kvx::desktop::FromU16(kvx::desktop::ExtensionNotice(fi, kvx::desktop::ExtensionOf(wide)));
}

// Renames the file to the extension the notice names; the new path, or ""
// when nothing was renamed (a file of that name exists, no permission...):
// the file then stays as it was, and `refused` is told why.
QByteArray FixExtension(const QByteArray& path, const QString& notice, const FixRefusal& refused) {
    const std::u16string target = kvx::desktop::NoticeTarget(kvx::desktop::ToU16(notice));
    if (target.empty()) return {};
    const std::string to = kvx::desktop::WithExtension(path.toStdString(), QString::fromStdU16String(target).toStdString());
    if (!kvx::desktop::RenameNoReplace(path.toStdString(), to)) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (refused) refused(FixRefusalText(QString::fromUtf8(path), reason));
        return {};
    }
    return QByteArray::fromStdString(to);
}

}  // namespace

QString FixQuestionText(const QString& path, const QString& notice) {
    return path + QStringLiteral("\r\n拡張子が違います\r\n修正しますか？\r\n") + notice;
}

QString FixRefusalText(const QString& path, const QString& reason) {
    return path + QStringLiteral("のリネームに失敗しました\r\n") + reason;
}

QString FileBlock(const kvx::desktop::KvxApi& api, const QByteArray& path, const RunOptions& options,
                  const FixQuestion& ask, FileInfo& fi, const FixRefusal& refused) {
    const QString name = NameOf(path);
    QString part = "[" + name + "]\r\n";
    kvx::desktop::AnalyzeFile(api, fi, std::string_view(path.constData(), static_cast<size_t>(path.size())), options.read);
    const QString notice = NoticeOf(fi, path);
    if (!notice.isEmpty() && options.ext_check && ask(FixQuestionText(QString::fromUtf8(path), notice))) {
        const QByteArray renamed = FixExtension(path, notice, refused);
        if (!renamed.isEmpty()) part += "[" + NameOf(renamed) + "]\r\n";
    }
    QString report = fi.filetype == FILETYPE_OPENFAILED
                         ? "[" + name + QStringLiteral("]\r\nファイルオープンエラー\r\n\r\n")
                         : QString::fromStdString(kvx::Cp932ToUtf8(kvx::desktop::FullReport(api, fi)));
    return part + report + "\r\n";
}

QString VersionLine(const kvx::desktop::KvxApi& api, FileInfo& last) {
    api.GetDllComment(&last);
    return kCaption + QString::asprintf(" / DLL %.06d", api.GetDllVersion()) + kvx::desktop::FromCp932(last.comment) +
           "\r\n";
}

QString ReportText(const kvx::desktop::KvxApi& api, const QList<QByteArray>& paths, const RunOptions& options,
                   const FixQuestion& ask, const FixRefusal& refused) {
    auto record = std::make_unique<FileInfo>();
    std::memset(record.get(), 0, sizeof(FileInfo));
    QString text;
    for (const QByteArray& path : paths) text += FileBlock(api, path, options, ask, *record, refused);
    return text + VersionLine(api, *record);
}

}  // namespace veru
