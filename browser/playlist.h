// The playlist of the listed files: one full path per line, in list order.
#pragma once

#include <QByteArray>
#include <vector>

#include "filelist.h"

namespace kelvara {

// UTF-16 little-endian with a byte-order mark, CR LF after every line.
QByteArray PlaylistDocument(const std::vector<FileEntry>& entries);

}  // namespace kelvara
