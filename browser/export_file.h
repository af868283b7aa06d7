// SPDX-License-Identifier: MIT
// What the CSV export and the playlist share: the proposed file name, the
// file's bytes (UTF-16 little-endian with a byte-order mark, CR LF after
// every line) and the atomic write.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kelvara {

// The current date and time as the list writes them, "/" and ":" replaced
// by blanks, date and time joined by "-": "2024 03 09-07 05 42" + extension.
QString ProposedExportName(const QDateTime& now, const QString& extension);

QByteArray Utf16Document(const QStringList& lines);

// Writes the whole file or nothing: an existing file is replaced only once
// the new one is complete.  Returns "" or the message to show.
QString WriteExport(const QString& path, const QByteArray& bytes);

}  // namespace kelvara
