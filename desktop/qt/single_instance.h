// SPDX-License-Identifier: MIT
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
    // True while this process holds the lock.
    bool acquired() const { return acquired_; }
    // True when another running process holds the lock: this one must end.
    bool heldElsewhere() const { return held_elsewhere_; }
    // When the lock file itself cannot be made (a folder without write
    // permission, a missing folder): "path: reason".  The program then runs
    // without the guard; empty otherwise.
    const QString& failure() const { return failure_; }

private:
    QLockFile lock_;
    bool acquired_ = false;
    bool held_elsewhere_ = false;
    QString failure_;
};

}  // namespace kvx::desktop
