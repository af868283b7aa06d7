// SPDX-License-Identifier: MIT
// Export files: proposed names, UTF-16 text with a byte-order mark, atomic writes.
#include "export_file.h"

#include <QSaveFile>

namespace kelvara {

QString ProposedExportName(const QDateTime& now, const QString& extension) {
    QString stamp = now.toString("yyyy/MM/dd-HH:mm:ss");
    stamp.replace('/', ' ').replace(':', ' ');
    return stamp + extension;
}

QByteArray Utf16Document(const QStringList& lines) {
    // FF FE is the little-endian byte-order mark; each UTF-16 unit then goes low byte first, so
    // "A" (0x0041) is written as 41 00.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QString& line : lines) {
        for (const QChar c : line + "\r\n") {
            const char16_t unit = c.unicode();
            bytes.append(static_cast<char>(unit & 0xFF));
            bytes.append(static_cast<char>(unit >> 8));
        }
    }
    return bytes;
}

QString WriteExport(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Open, a short write or a failed commit each abandon the temporary file, so any old file
    // stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return path + QStringLiteral("に書き込めませんでした(") + file.errorString() + ")";
    return {};
}

}  // namespace kelvara
