#include "platform/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

int openLockFile(const QByteArray& path, mode_t mode) {
    // Never follow a link: the file may live in a folder that others can write to.
    const int flags = O_CLOEXEC | O_NOFOLLOW;
    int fd;
    do {
        fd = ::open(path.constData(), O_RDWR | O_CREAT | flags, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        do {
            fd = ::open(path.constData(), O_RDONLY | flags);
        } while (fd < 0 && errno == EINTR);
    }
    return fd;
}

} // namespace

QString defaultLockPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QStringLiteral("/veltrane.lock");
    return QStringLiteral("/tmp/veltrane-%1.lock").arg(::getuid());
}

QString folderLockPath(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("veltrane.lock"));
}

InstanceLock::InstanceLock(QString path, LockSharing sharing)
    : path_(std::move(path)), sharing_(sharing) {}

InstanceLock::~InstanceLock() {
    release();
}

LockOutcome InstanceLock::take() {
    if (acquired_)
        return LockOutcome::Held;
    const bool anyUser = sharing_ == LockSharing::AnyUser;
    // The machine-wide lock lies where others may write: a file they made there must not keep
    // this user's program from starting, so that one goes on unguarded. The folder's lock guards
    // the data itself and is never given up.
    const auto unguarded = [&] {
        if (anyUser)
            return LockOutcome::Unavailable;
        acquired_ = true;
        return LockOutcome::Held;
    };
    const int fd = openLockFile(QFile::encodeName(path_), anyUser ? 0644 : 0600);
    if (fd < 0)
        return unguarded(); // a folder, a link, no folder, no permission
    struct stat st;
    const bool usable =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (anyUser || st.st_uid == ::getuid());
    if (!usable) {
        // Not a file of ours (someone else's file in a shared folder), or not a file at all.
        ::close(fd);
        return unguarded();
    }
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        if (heldElsewhere)
            return LockOutcome::HeldElsewhere;
        return unguarded(); // the file system has no locks
    }
    // Every user of the program folder must be able to open the file to take the lock, whatever
    // the umask of the one who made it.
    if (anyUser && st.st_uid == ::getuid() && (st.st_mode & 0444) != 0444)
        ::fchmod(fd, (st.st_mode & 07777) | 0444);
    if (st.st_size == 0) {
        const char zero = 0;
        [[maybe_unused]] const ssize_t written = ::write(fd, &zero, 1);
    }
    fd_ = fd;
    acquired_ = true;
    return LockOutcome::Held;
}

void InstanceLock::release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
    acquired_ = false;
}

} // namespace vt
