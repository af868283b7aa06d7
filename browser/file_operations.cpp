// SPDX-License-Identifier: MIT
// Renames, copies, moves and trash for listed files, on the file system's own
// calls so that no existing file is ever replaced unasked.
#include "file_operations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "rename.h"

namespace kelvara {
namespace {

QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

Transfer Failed(int error) { return {TransferResult::kFailed, Reason(error)}; }
Transfer Failed(const QString& why) { return {TransferResult::kFailed, why}; }

QByteArray TargetIn(const QString& folder, const QByteArray& path) {
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const QByteArray into = QFile::encodeName(folder);
    return into.endsWith('/') ? into + name : into + '/' + name;
}

// Puts `from` at `to` by a rename: one that never replaces a file, unless
// `replace` (the user said so).  False with errno set when nothing moved.
bool RenameTo(const QByteArray& from, const QByteArray& to, bool replace) {
    if (replace) return ::rename(from.constData(), to.constData()) == 0;
    return kvx::desktop::RenameNoReplace(from.toStdString(), to.toStdString());
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// How a copy into a temporary file ended.
enum class Copied { kDone, kFailed, kStopped };

// Copies in pieces of a mebibyte; between two pieces `progress` hears the
// bytes written so far and may stop the copy.
Copied CopyContents(int from, int to, uint64_t size, const CopyProgress& progress) {
    std::vector<char> block(1 << 20);
    uint64_t copied = 0;
    for (;;) {
        if (copied > 0 && copied < size && progress && !progress(copied, size)) return Copied::kStopped;
        const ssize_t n = ::read(from, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Copied::kFailed;
        if (n == 0) return Copied::kDone;
        if (!WriteAll(to, block.data(), static_cast<size_t>(n))) return Copied::kFailed;
        copied += static_cast<uint64_t>(n);
    }
}

// Copies `source` (whose status is `st`) to a hidden file in the folder of
// `target`, with the original's permissions and times.  The temporary file's
// path, or "" with `how` telling whether the copy failed (`error` says why)
// or `progress` stopped it.  A copy that is not complete never stays.
QByteArray CopyToTemporary(const QByteArray& source, const QByteArray& target, const struct stat& st,
                           const CopyProgress& progress, Copied& how, int& error) {
    how = Copied::kFailed;
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = errno;
        return {};
    }
    QByteArray temp = target.left(target.lastIndexOf('/') + 1) + ".kelvara-XXXXXX";
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        error = errno;
        ::close(in);
        return {};
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    how = CopyContents(in, out, static_cast<uint64_t>(st.st_size), progress);
    bool ok = how == Copied::kDone && ::fchmod(out, st.st_mode & 07777) == 0 && ::futimens(out, times) == 0;
    error = errno;
    ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) return temp;
    if (how == Copied::kDone) how = Copied::kFailed;
    ::unlink(temp.constData());
    return {};
}

// What a copy that left no temporary file tells: why it failed, or that it
// was stopped.
Transfer NotCopied(Copied how, int error) {
    return how == Copied::kStopped ? Transfer{TransferResult::kStopped, {}} : Failed(error);
}

// Copies `source` to `target` through a hidden file beside it that becomes
// the target only when complete.
Transfer CopyFile(const QByteArray& source, const QByteArray& target, bool replace, const struct stat& st,
                  const CopyProgress& progress) {
    Copied how;
    int error = 0;
    const QByteArray temp = CopyToTemporary(source, target, st, progress, how, error);
    if (temp.isEmpty()) return NotCopied(how, error);
    if (!RenameTo(temp, target, replace)) {
        error = errno;
        ::unlink(temp.constData());
        return Failed(error);
    }
    return {TransferResult::kDone, {}};
}

// Whether a file stands at the target: the same file as the source cannot be
// its own target; another one is replaced only when the user says so.
enum class Clash { kNone, kReplace, kDeclined, kAborted, kSameFile };
Clash ClashAt(const QByteArray& target, const struct stat& source, const ReplaceQuestion& replace) {
    struct stat st;
    if (::lstat(target.constData(), &st) != 0) return Clash::kNone;
    if (st.st_dev == source.st_dev && st.st_ino == source.st_ino) return Clash::kSameFile;
    switch (replace(QFile::decodeName(target))) {
        case Replace::kYes: return Clash::kReplace;
        case Replace::kSkip: return Clash::kDeclined;
        case Replace::kAbort: break;
    }
    return Clash::kAborted;
}

// Whether this user may remove the file (whose status is `st`) from its
// folder: the folder is writable and searchable, and a sticky folder also
// wants the file or the folder to be the user's.  False with errno set.
bool Removable(const QByteArray& path, const struct stat& st) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : path.left(slash);
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0) return false;
    struct stat dir;
    if (::stat(folder.constData(), &dir) != 0) return false;
    const uid_t me = ::geteuid();
    if ((dir.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && dir.st_uid != me) {
        errno = EPERM;
        return false;
    }
    return true;
}

// Makes the folder and every missing folder above it, private to the user.
QString MakeFolders(const QString& folder) {
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    for (qsizetype at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const QByteArray part = path.left(at);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST) return QFile::decodeName(part) + ": " + Reason(errno);
    }
    struct stat st;
    if (::stat(path.constData(), &st) != 0) return folder + ": " + Reason(errno);
    if (!S_ISDIR(st.st_mode)) return folder + ": " + Reason(ENOTDIR);
    return {};
}

}  // namespace

Renamed RenameListedFile(FileEntry& entry, const QString& new_name) {
    if (new_name.isEmpty() || new_name.startsWith('.') || new_name == entry.name()) return {};
    // The new name is made from the shown one, which for a name that is not
    // UTF-8 no longer spells the file.
    if (entry.name_not_utf8) return {RenameResult::kFailed, QStringLiteral("名前がUTF-8ではありません")};
    if (!RenameTo(entry.nativePath(), entry.nativeFolder() + new_name.toUtf8(), false))
        return {RenameResult::kFailed, Reason(errno)};
    entry.cells[kFileRow][kNameColumn] = new_name;
    return {RenameResult::kDone, {}};
}

Transfer CopyInto(const QByteArray& source, const QString& folder, const ReplaceQuestion& replace,
                  const CopyProgress& progress) {
    const QByteArray target = TargetIn(folder, source);
    struct stat st;
    if (::stat(source.constData(), &st) != 0) return Failed(errno);
    if (!S_ISREG(st.st_mode)) return Failed(QStringLiteral("ファイルではありません"));
    switch (ClashAt(target, st, replace)) {
        case Clash::kSameFile: return Failed(QStringLiteral("コピー元とコピー先が同じファイルです"));
        case Clash::kDeclined: return {TransferResult::kDeclined, {}};
        case Clash::kAborted: return {TransferResult::kAborted, {}};
        case Clash::kReplace: return CopyFile(source, target, true, st, progress);
        case Clash::kNone: break;
    }
    return CopyFile(source, target, false, st, progress);
}

Transfer MoveInto(const QByteArray& source, const QString& folder, const ReplaceQuestion& replace,
                  const CopyProgress& progress) {
    const QByteArray target = TargetIn(folder, source);
    struct stat st;
    if (::lstat(source.constData(), &st) != 0) return Failed(errno);
    bool replacing = false;
    switch (ClashAt(target, st, replace)) {
        case Clash::kSameFile: return Failed(QStringLiteral("移動元と移動先が同じファイルです"));
        case Clash::kDeclined: return {TransferResult::kDeclined, {}};
        case Clash::kAborted: return {TransferResult::kAborted, {}};
        case Clash::kReplace: replacing = true; break;
        case Clash::kNone: break;
    }
    if (RenameTo(source, target, replacing)) return {TransferResult::kDone, {}};
    if (errno != EXDEV) return Failed(errno);
    // Another file system: a copy under a temporary name, the original
    // removed, then the copy in the target's place.  Until the original is
    // gone the target is untouched; a failure or a stop before then removes
    // the copy.
    struct stat contents;
    if (::stat(source.constData(), &contents) != 0) return Failed(errno);
    if (!S_ISREG(contents.st_mode)) return Failed(QStringLiteral("ファイルではありません"));
    if (!Removable(source, st)) return Failed(errno);
    Copied how;
    int error = 0;
    const QByteArray temp = CopyToTemporary(source, target, contents, progress, how, error);
    if (temp.isEmpty()) return NotCopied(how, error);
    if (::unlink(source.constData()) != 0) {
        error = errno;
        ::unlink(temp.constData());
        return Failed(error);
    }
    if (!RenameTo(temp, target, replacing)) {
        // The original is gone: its contents stay under the temporary name.
        return Failed(Reason(errno) + QStringLiteral("\r\nファイルの内容は") + QFile::decodeName(temp) +
                      QStringLiteral("に残っています"));
    }
    return {TransferResult::kDone, {}};
}

QString MoveToTrash(const QString& path) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return QStringLiteral("ゴミ箱の場所がわかりません");
    const QString home_trash = QDir::cleanPath(data + "/Trash");
    for (const QString& folder : {home_trash + "/files", home_trash + "/info"})
        if (const QString why = MakeFolders(folder); !why.isEmpty()) return why;
    // The trashes a file may go to: the home trash, and the user's trash on
    // the file's own file system.
    const QString top = QStorageInfo(path).rootPath();
    const QString uid = QString::number(::getuid());
    const QStringList trashes{home_trash, QDir::cleanPath(top + "/.Trash/" + uid), QDir::cleanPath(top + "/.Trash-" + uid)};
    QFile file(path);
    if (!file.moveToTrash()) return file.errorString();
    const QFileInfo landed(file.fileName());
    const QString files = landed.absolutePath();
    const QString trash = QFileInfo(files).absolutePath();
    if (QFileInfo(files).fileName() == "files" && trashes.contains(QDir::cleanPath(trash))) return {};
    // Anywhere else it is no trash: the file goes back, and its note goes.
    const QString back = kvx::desktop::RenameNoReplace(QFile::encodeName(landed.filePath()).toStdString(),
                                                       QFile::encodeName(path).toStdString())
                             ? QString()
                             : QStringLiteral("\r\nファイルは") + landed.filePath() + QStringLiteral("にあります");
    QFile::remove(trash + "/info/" + landed.fileName() + ".trashinfo");
    return QStringLiteral("ゴミ箱ではない場所(") + files + QStringLiteral(")に移されるところでした") + back;
}

bool PathExists(const QByteArray& path) {
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

}  // namespace kelvara
