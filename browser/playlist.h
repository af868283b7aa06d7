// SPDX-License-Identifier: MIT
// The playlist of the listed files: one full path per line, in list order.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <vector>

#include "filelist.h"

namespace kelvara {

// UTF-16 little-endian with a byte-order mark, CR LF after every line.  A
// path that one line cannot hold truly (a line end in it, or bytes that are
// not UTF-8 and so have no UTF-16 form) is left out and named in `left_out`.
QByteArray PlaylistDocument(const std::vector<FileEntry>& entries, QStringList* left_out = nullptr);

// A path as one line of a message: a path that holds a line end shows it
// escaped, "\r" and "\n", with its own backslashes doubled so that the
// escapes read apart from them; any other path is shown as it is.
QString ShownOnOneLine(const QString& path);

// What is said of the files left out of a playlist: one line for each.
QString LeftOutMessage(const QStringList& left_out);

}  // namespace kelvara
