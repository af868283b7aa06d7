// SPDX-License-Identifier: MIT
#include "single_instance.h"

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

namespace kvx::desktop {

QString DefaultLockPath() {
    QString path = qEnvironmentVariable("KELVARA_LOCK_PATH");
    if (!path.isEmpty()) return path;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder + "/Kelvara.lock";
}

SingleInstance::SingleInstance(const QString& lock_path) : lock_(lock_path) {
    lock_.setStaleLockTime(0);  // a lock left by a process that died is taken over
    errno = 0;
    acquired_ = lock_.tryLock(0);
    const int error = errno;  // the lock file's creation is the last call that sets it
    if (acquired_) return;
    if (lock_.error() == QLockFile::LockFailedError) {
        held_elsewhere_ = true;
        return;
    }
    const QString reason = error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                           : lock_.error() == QLockFile::PermissionError ? QStringLiteral("permission denied")
                                                                          : QStringLiteral("unknown error");
    failure_ = lock_path + ": " + reason;
}

}  // namespace kvx::desktop
