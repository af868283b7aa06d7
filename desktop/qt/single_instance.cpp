#include "single_instance.h"

#include <QDir>
#include <QStandardPaths>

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
    acquired_ = lock_.tryLock(0);
}

}  // namespace kvx::desktop
