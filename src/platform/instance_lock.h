#pragma once

#include <QString>

namespace vt {

// "$XDG_RUNTIME_DIR/veltrane.lock" when that folder exists, else "/tmp/veltrane-<uid>.lock".
QString defaultLockPath();
// The lock file inside the program folder: "veltrane.lock".
QString folderLockPath(const QString& programFolder);

// Who may hold the lock file.
enum class LockSharing {
    // The machine-wide file of one user, in a folder others may write to: it is made readable by
    // this user only, and a file of that name owned by someone else is ignored (no guard) so that
    // no other user can block the program.
    ThisUserOnly,
    // The file inside the program folder, shared by every user who runs the program there: made
    // readable by all (a read-only descriptor can hold the lock), whoever owns it.
    AnyUser,
};

// The single-instance guard: an exclusive lock (flock) on one file, held from acquire() until
// release(), the destructor or the end of the process (so a crashed run leaves no lock behind).
// The program holds two: the machine-wide one of its user and the one in its program folder, so
// that neither the same user nor two users run one program folder twice.
class InstanceLock {
public:
    explicit InstanceLock(QString path = defaultLockPath(),
                          LockSharing sharing = LockSharing::ThisUserOnly);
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
    LockSharing sharing_;
    int fd_ = -1;
    bool acquired_ = false;
};

} // namespace vt
