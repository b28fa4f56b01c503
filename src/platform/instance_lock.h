#pragma once

#include <QString>

namespace vt {

// "$XDG_RUNTIME_DIR/veltrane.lock" when that folder exists, else "/tmp/veltrane-<uid>.lock".
QString defaultLockPath();

// The single-instance guard: an exclusive lock on a file outside the program folder, held from
// acquire() until release(), the destructor or the end of the process (so a crashed run leaves no
// lock behind).
class InstanceLock {
public:
    explicit InstanceLock(QString path = defaultLockPath());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process, or another InstanceLock of this process, holds the lock. When
    // the lock file cannot be made or locked at all the run goes on unguarded: true, and
    // guarded() is false.
    bool acquire();
    void release();

    bool guarded() const { return fd_ >= 0; }
    const QString& path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
    bool acquired_ = false;
};

} // namespace vt
