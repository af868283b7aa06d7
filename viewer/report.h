// SPDX-License-Identifier: MIT
// The viewer's report of a run over its file list: one block per file (its
// name, the new name after an extension fix, the full report), then the
// caption and library version line.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

#include "analysis.h"

namespace veru {

// The window's caption, which also opens the version line.
inline const QString kCaption = QStringLiteral("Kelvara mini 200601 Unicode");

struct RunOptions {
    kvx::desktop::ReadOptions read;
    bool ext_check = false;  // ask to correct a wrong extension
};

// Asked with the question's text before an extension is corrected; true for
// Yes.  The window sounds the beep and shows the box.
using FixQuestion = std::function<bool(const QString& question)>;
// Told why a correction the user asked for was not made; the window shows it.
using FixRefusal = std::function<void(const QString& message)>;

// The file's path, then "拡張子が違います", "修正しますか？" and the notice,
// on four lines: with several files dropped, the question says which one.
QString FixQuestionText(const QString& path, const QString& notice);
// The path + "のリネームに失敗しました", and the reason on a second line.
QString FixRefusalText(const QString& path, const QString& reason);

// The part of one file: "[name]", "[new name]" when its extension was
// corrected, and its full report (or the open error), each line ended by
// CR LF.  `record` keeps the file's record, whose path stays the old one.
QString FileBlock(const kvx::desktop::KvxApi& api, const QByteArray& path, const RunOptions& options,
                  const FixQuestion& ask, FileInfo& record, const FixRefusal& refused = {});

// The caption, the library's version and the record's comment, ended by CR LF.
QString VersionLine(const kvx::desktop::KvxApi& api, FileInfo& last);

// The whole text of a run: the blocks of `paths`, in order, and the version
// line of the last file's record (of a zeroed one for no file).  The library
// is bound and initialised.
QString ReportText(const kvx::desktop::KvxApi& api, const QList<QByteArray>& paths, const RunOptions& options,
                   const FixQuestion& ask, const FixRefusal& refused = {});

}  // namespace veru
