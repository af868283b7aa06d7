// SPDX-License-Identifier: MIT
// The folder walk and the entries of dropped paths, on the file system's bytes.
#include "listing.h"

#include <QDir>
#include <QFile>
#include <dirent.h>
#include <sys/stat.h>

#include "cp932.h"
#include "extensions.h"
#include "qtext.h"

namespace kelvara {
namespace {

bool IsUtf8(const QByteArray& bytes) {
    std::u16string wide;
    return kvx::Utf8ToUtf16(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), wide);
}

QDateTime Modified(const struct stat& st) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

// The folder a walk is in, as the list shows it; worked out once for all
// its files.
struct WalkedFolder {
    QByteArray bytes;
    QString shown;
    bool utf8;  // its bytes are UTF-8 (a path is when its folder and its name are)
};

// The scanned entry of a regular file, or none when the scan does not list it.
bool ScannedFile(const WalkedFolder& folder, const QByteArray& name, const struct stat& st, FileEntry& entry) {
    const QString shown = ShownPath(name);
    if (!kvx::desktop::IsListedExtension(kvx::desktop::ToU16(shown))) return false;
    entry = ScannedEntry(folder.shown, shown, static_cast<uint64_t>(st.st_size), Modified(st));
    entry.name_not_utf8 = !folder.utf8 || !IsUtf8(name);
    if (entry.name_not_utf8) {
        entry.odd_folder = folder.bytes;
        entry.odd_name = name;
    }
    return true;
}

}  // namespace

QString ShownPath(const QByteArray& path) { return QString::fromUtf8(path); }

bool WalkFolder(const QByteArray& folder, bool sub_folders, const std::function<bool(const QString&)>& entering,
                const std::function<bool(FileEntry)>& found) {
    const WalkedFolder walked{folder, ShownPath(folder), IsUtf8(folder)};
    if (!entering(walked.shown)) return false;
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) return true;
    bool go_on = true;
    while (go_on) {
        const dirent* item = ::readdir(dir);
        if (item == nullptr) break;
        const QByteArray name(item->d_name);
        if (name.startsWith('.')) continue;  // hidden, and "." and ".."
        const QByteArray path = folder + name;
        struct stat st;
        if (::stat(path.constData(), &st) != 0) continue;  // a dangling link
        if (S_ISDIR(st.st_mode)) {
            struct stat link;
            if (sub_folders && ::lstat(path.constData(), &link) == 0 && !S_ISLNK(link.st_mode))
                go_on = WalkFolder(path + '/', true, entering, found);
            continue;
        }
        FileEntry entry;
        if (S_ISREG(st.st_mode) && ScannedFile(walked, name, st, entry)) go_on = found(std::move(entry));
    }
    ::closedir(dir);
    return go_on;
}

QByteArray AbsolutePath(const QByteArray& given) {
    const QByteArray path = given.startsWith('/') ? given : QFile::encodeName(QDir::currentPath()) + '/' + given;
    // Latin-1 carries every byte through the text cleaning.
    return QDir::cleanPath(QString::fromLatin1(path)).toLatin1();
}

FileEntry DroppedFileEntry(const QByteArray& given) {
    const QByteArray path = AbsolutePath(given);
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = path.left(slash + 1), name = path.mid(slash + 1);
    struct stat st;
    QDateTime modified;
    if (::stat(path.constData(), &st) == 0 || ::lstat(path.constData(), &st) == 0) modified = Modified(st);
    FileEntry entry = DroppedEntry(ShownPath(folder), ShownPath(name), DateText(modified));
    entry.name_not_utf8 = !IsUtf8(path);
    if (entry.name_not_utf8) {
        entry.odd_folder = folder;
        entry.odd_name = name;
    }
    return entry;
}

bool IsFolder(const QByteArray& path) {
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace kelvara
