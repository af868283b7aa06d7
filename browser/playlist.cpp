// The playlist: the full path of every listed file.
#include "playlist.h"

#include "export_file.h"

namespace kelvara {

QByteArray PlaylistDocument(const std::vector<FileEntry>& entries) {
    QStringList lines;
    for (const FileEntry& e : entries) lines << e.path();
    return Utf16Document(lines);
}

}  // namespace kelvara
