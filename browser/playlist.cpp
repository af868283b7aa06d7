// SPDX-License-Identifier: MIT
// The playlist: the full path of every listed file.
#include "playlist.h"

#include "export_file.h"

namespace kelvara {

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

QString LeftOutMessage(const QStringList& left_out) {
    return QStringLiteral("次のファイルは名前に改行かUTF-8でないバイトがあるので、プレイリストに書きませんでした\r\n") +
           left_out.join("\r\n");
}

}  // namespace kelvara
