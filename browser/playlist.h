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

// What is said of the files left out of a playlist.
QString LeftOutMessage(const QStringList& left_out);

}  // namespace kelvara
