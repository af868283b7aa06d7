// SPDX-License-Identifier: MIT
// How files reach the list from the file system: the folder scan's walk and
// the entries of dropped or given paths.  Paths are taken as the file system
// names them (bytes), so that a name that is not UTF-8 is listed too.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

#include "filelist.h"
#include "qtext.h"

namespace kelvara {

// Walks `folder` (bytes, ending in '/') in the file system's order, depth
// first: hidden entries (a leading dot) are skipped, sub-folders are entered
// when `sub_folders` is set (symbolic links to folders are not followed), and
// every regular file whose extension the scan lists becomes a scanned entry.
// `entering` is called with each folder before its entries, `found` with each
// entry; either stops the whole walk by returning false.  A folder that
// cannot be read contributes nothing.  False when the walk was stopped.
bool WalkFolder(const QByteArray& folder, bool sub_folders, const std::function<bool(const QString& folder)>& entering,
                const std::function<bool(FileEntry entry)>& found);

// The entry of a dropped or given path (relative to the current folder when
// not absolute): its folder and name, and the modification time of the entry
// itself (empty when there is none).  Not filtered by extension.
FileEntry DroppedFileEntry(const QByteArray& path);

// The path made absolute against the current folder, "." and ".." resolved
// by text, no trailing '/' (except for the root).
QByteArray AbsolutePath(const QByteArray& path);

// Whether the path names a folder.
bool IsFolder(const QByteArray& path);

// The path of a dropped local file URL as bytes (shared with the viewer).
using kvx::desktop::LocalPath;

// A path as the list shows it: its UTF-8 text, or, for bytes that are not
// UTF-8, the text with U+FFFD in their place.
QString ShownPath(const QByteArray& path);

}  // namespace kelvara
