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
    // readable by all (a read-only descriptor can hold the lock), whoever owns it. This lock
    // guards the data, so it fails closed: a file that cannot be opened or locked (a folder, a
    // link, no permission, a file system without locks) refuses the run.
    AnyUser,
};

enum class LockOutcome {
    Held,          // this object holds the lock (or, ThisUserOnly, it cannot be made: unguarded)
    HeldElsewhere, // another process, or another InstanceLock of this process, holds it
    Unavailable,   // AnyUser only: the lock file cannot be opened or locked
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

    // Takes the lock. A ThisUserOnly lock whose file cannot be made or locked at all leaves the
    // run unguarded: Held, and guarded() is false. The file is never followed through a link.
    LockOutcome take();
    // take() gave Held.
    bool acquire() { return take() == LockOutcome::Held; }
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
