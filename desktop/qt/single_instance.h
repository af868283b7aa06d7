// One running instance per user: a lock file in the user's runtime folder.
#pragma once

#include <QLockFile>
#include <QString>

namespace kvx::desktop {

// "Kelvara.lock" in the user's runtime folder; KELVARA_LOCK_PATH overrides it
// (tests give each run its own lock).
QString DefaultLockPath();

class SingleInstance {
public:
    explicit SingleInstance(const QString& lock_path);
    // False when another running process holds the lock.
    bool acquired() const { return acquired_; }

private:
    QLockFile lock_;
    bool acquired_ = false;
};

}  // namespace kvx::desktop
