// SPDX-License-Identifier: MIT
// The playlist: the full path of every listed file.
#include "playlist.h"

#include "export_file.h"

namespace kelvara {

// Goes through the entries in list order. An entry marked name_not_utf8, or whose path holds a CR
// or LF, is skipped and, when left_out is given, added to it; every other path becomes one line
// for Utf16Document.
QByteArray PlaylistDocument(const std::vector<FileEntry>& entries, QStringList* left_out) {
    QStringList lines;
    for (const FileEntry& e : entries) {
        const QString path = e.path();
        if (e.name_not_utf8 || path.contains('\r') || path.contains('\n')) {
            if (left_out != nullptr) *left_out << path;
            continue;
        }
        lines << path;
    }
    return Utf16Document(lines);
}

// A path without CR or LF comes back unchanged, backslashes and all. Otherwise every backslash is
// doubled, so a name holding a backslash then "n" shows as two backslashes then "n", apart from an
// escaped line feed.
QString ShownOnOneLine(const QString& path) {
    if (!path.contains('\r') && !path.contains('\n')) return path;
    QString shown;
    for (const QChar c : path) {
        if (c == '\\') shown += QStringLiteral("\\\\");
        else if (c == '\r') shown += QStringLiteral("\\r");
        else if (c == '\n') shown += QStringLiteral("\\n");
        else shown += c;
    }
    return shown;
}

QString LeftOutMessage(const QStringList& left_out) {
    QStringList lines;
    for (const QString& path : left_out) lines << ShownOnOneLine(path);
    // With an empty list only the heading line and its CR LF remain, because joining no lines
    // gives an empty string.
    return QStringLiteral("次のファイルは名前に改行かUTF-8でないバイトがあるので、プレイリストに書きませんでした\r\n") +
           lines.join("\r\n");
}

}  // namespace kelvara
