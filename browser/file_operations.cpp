// Renames, copies, moves and trash for listed files, on the file system's own
// calls so that no existing file is ever replaced unasked.
#include "file_operations.h"

#include <QFile>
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

QByteArray TargetIn(const QString& folder, const QString& path) {
    const QString name = path.mid(path.lastIndexOf('/') + 1);
    return QFile::encodeName(folder.endsWith('/') ? folder + name : folder + '/' + name);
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

bool CopyContents(int from, int to) {
    std::vector<char> block(1 << 20);
    for (;;) {
        const ssize_t n = ::read(from, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!WriteAll(to, block.data(), static_cast<size_t>(n))) return false;
    }
}

// Copies `source` (whose status is `st`) to `target` through a hidden file
// beside it that becomes the target only when complete.
Transfer CopyFile(const QByteArray& source, const QByteArray& target, bool replace, const struct stat& st) {
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Failed(errno);
    QByteArray temp = target.left(target.lastIndexOf('/') + 1) + ".kelvara-XXXXXX";
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return Failed(error);
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    bool ok = CopyContents(in, out) && ::fchmod(out, st.st_mode & 07777) == 0 && ::futimens(out, times) == 0;
    int error = errno;
    ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) {
        ok = RenameTo(temp, target, replace);
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return Failed(error);
    }
    return {TransferResult::kDone, {}};
}

// Whether a file stands at the target: the same file as the source cannot be
// its own target; another one is replaced only when the user says so.
enum class Clash { kNone, kReplace, kDeclined, kSameFile };
Clash ClashAt(const QByteArray& target, const struct stat& source, const ReplaceQuestion& replace) {
    struct stat st;
    if (::lstat(target.constData(), &st) != 0) return Clash::kNone;
    if (st.st_dev == source.st_dev && st.st_ino == source.st_ino) return Clash::kSameFile;
    return replace(QFile::decodeName(target)) ? Clash::kReplace : Clash::kDeclined;
}

}  // namespace

RenameResult RenameListedFile(FileEntry& entry, const QString& new_name) {
    if (new_name.isEmpty() || new_name == entry.name()) return RenameResult::kNothingToDo;
    if (!RenameTo(QFile::encodeName(entry.path()), QFile::encodeName(entry.folder() + new_name), false))
        return RenameResult::kFailed;
    entry.cells[kFileRow][kNameColumn] = new_name;
    return RenameResult::kDone;
}

Transfer CopyInto(const QString& path, const QString& folder, const ReplaceQuestion& replace) {
    const QByteArray source = QFile::encodeName(path), target = TargetIn(folder, path);
    struct stat st;
    if (::stat(source.constData(), &st) != 0) return Failed(errno);
    if (!S_ISREG(st.st_mode)) return Failed(QStringLiteral("ファイルではありません"));
    switch (ClashAt(target, st, replace)) {
        case Clash::kSameFile: return Failed(QStringLiteral("コピー元とコピー先が同じファイルです"));
        case Clash::kDeclined: return {TransferResult::kDeclined, {}};
        case Clash::kReplace: return CopyFile(source, target, true, st);
        case Clash::kNone: break;
    }
    return CopyFile(source, target, false, st);
}

Transfer MoveInto(const QString& path, const QString& folder, const ReplaceQuestion& replace) {
    const QByteArray source = QFile::encodeName(path), target = TargetIn(folder, path);
    struct stat st;
    if (::lstat(source.constData(), &st) != 0) return Failed(errno);
    bool replacing = false;
    switch (ClashAt(target, st, replace)) {
        case Clash::kSameFile: return Failed(QStringLiteral("移動元と移動先が同じファイルです"));
        case Clash::kDeclined: return {TransferResult::kDeclined, {}};
        case Clash::kReplace: replacing = true; break;
        case Clash::kNone: break;
    }
    if (RenameTo(source, target, replacing))
        return {TransferResult::kDone, {}};
    if (errno != EXDEV) return Failed(errno);
    // Another file system: copy, then remove the original.
    struct stat contents;
    if (::stat(source.constData(), &contents) != 0) return Failed(errno);
    if (!S_ISREG(contents.st_mode)) return Failed(QStringLiteral("ファイルではありません"));
    const Transfer copied = CopyFile(source, target, replacing, contents);
    if (copied.result != TransferResult::kDone) return copied;
    if (::unlink(source.constData()) != 0) return Failed(errno);
    return copied;
}

bool MoveToTrash(const QString& path) { return QFile::moveToTrash(path); }

bool PathExists(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace kelvara
