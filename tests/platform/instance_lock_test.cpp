/*
 * Checks that the lock file admits one holder at a time, both between two locks in this process
 * and against a separate process, and that a file left behind does not block the next start. It
 * also covers the case where no lock file can be made, and the choice of the default path.
 */
#include "platform/files.h"
#include "platform/instance_lock.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

#include <QDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

namespace vt {
namespace {

// Whether another process could take the lock on `path` right now.
bool freeForAnotherProcess(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // The child opens the file itself, so its flock competes with the holder's, and its exit drops
    // whatever it took. A file that cannot be opened counts as not free.
    const int code = test::exitCodeInChild([&] {
        const int fd = ::open(name.constData(), O_RDONLY);
        return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1;
    });
    if (code != 0 && code != 1)
        ADD_FAILURE() << "the other process did not run to its end";
    return code == 0;
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstReleases) {
    test::TempFolder dir;
    const QString path = dir.file(QStringLiteral("锁.lock"));
    {
        InstanceLock first(path);
        ASSERT_TRUE(first.acquire());
        EXPECT_TRUE(first.guarded());
        EXPECT_EQ(readWholeFile(path), QByteArray(1, '\0'));
        EXPECT_TRUE(first.acquire()); // already held by this one

        InstanceLock second(path);
        EXPECT_FALSE(second.acquire());
        EXPECT_FALSE(second.guarded());
        EXPECT_FALSE(freeForAnotherProcess(path));

        first.release();
        EXPECT_TRUE(freeForAnotherProcess(path));
        EXPECT_TRUE(second.acquire());
        // Having held the lock before gives no claim to it: the first is now refused like any
        // other.
        EXPECT_FALSE(first.acquire());
    }
    // both gone: the file left behind, as after a crash, is taken again
    EXPECT_TRUE(fileExists(path));
    InstanceLock again(path);
    EXPECT_TRUE(again.acquire());
    EXPECT_TRUE(again.guarded());
    // Still one zero byte: taking an existing file again does not make it grow.
    EXPECT_EQ(readWholeFile(path), QByteArray(1, '\0'));
}

TEST(InstanceLock, ProgramGoesOnUnguardedWhenTheFileCannotBeMade) {
    test::TempFolder dir;
    InstanceLock lock(dir.file(QStringLiteral("missing/veltrane.lock")));
    // acquire() returning true does not prove that a lock is held; only guarded() tells the two
    // cases apart.
    EXPECT_TRUE(lock.acquire());
    EXPECT_FALSE(lock.guarded());
}

TEST(InstanceLock, DefaultPathPrefersTheRuntimeFolder) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // qgetenv gives an empty value for both unset and empty, so this flag decides how to restore.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    test::TempFolder dir;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    EXPECT_EQ(defaultLockPath(), dir.path() + QStringLiteral("/veltrane.lock"));
    // This folder is never created, so the path falls back to /tmp, with the user id in the name.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.file(QStringLiteral("gone"))));
    EXPECT_EQ(defaultLockPath(), QStringLiteral("/tmp/veltrane-%1.lock").arg(::getuid()));
    if (wasSet)
        qputenv("XDG_RUNTIME_DIR", saved);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace
} // namespace vt
