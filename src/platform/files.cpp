/*
 * Reads, replaces, copies, moves and removes files, mostly through POSIX calls. writeFileAtomic
 * and copyFile share replaceAtomically, so a reader of the target sees either the old or the new
 * content; moveReplacing tries a plain rename and falls back to copyFile. moveTreeAside and
 * putTreeBack work as a pair: the first parks a folder under asideName, the second restores it
 * from there. Failure is reported through the return value.
 */
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. On failure
// errno still holds the reason, which replaceAtomically saves.
bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

int openRetrying(const char* path, int flags) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Creates "<path>.tmp-XXXXXX" beside the target, lets `fill` write the content, syncs it, gives it
// `mode` and renames it over the target, then syncs the folder. On any failure the temporary file
// is removed and the target is left as it was.
bool replaceAtomically(const QString& path, mode_t mode, const std::function<bool(int)>& fill) {
    QByteArray tmpl = nativePath(path) + ".tmp-XXXXXX";
    // mkostemp writes the chosen name into `tmpl`, which is why the rename and the unlink below
    // use it. Being in the target's folder keeps the rename within one file system.
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // mkostemp creates the file for its owner alone, so the mode has to be set. Content and mode
    // are synced before the rename makes them visible under the target's name; otherwise a crash
    // could leave that name on incomplete data.
    bool ok = fill(fd) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(tmpl.constData(), nativePath(path).constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(tmpl.constData());
        errno = error; // why it failed, not what the clean-up met
        return false;
    }
    // The file's own fsync does not cover the folder entry; without this a crash could undo the
    // rename.
    return syncFolder(folderOf(path));
}

// The mode a replacement keeps: the old file's, or read/write for the owner and read for others.
mode_t modeFor(const QString& path) {
    struct stat st;
    if (::stat(nativePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    return 0644;
}

} // namespace

std::optional<QByteArray> readWholeFile(const QString& path) {
    // Read straight into one buffer of the file's size: a buffered QFile goes through a 16 KiB
    // ring buffer first, which costs more than the read for the short files read most often.
    const int fd = path.isEmpty() ? -1 : openRetrying(nativePath(path).constData(), O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    const qsizetype expected =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? qsizetype(st.st_size) : 0;
    // A 100-byte file gets a buffer of 101: the first read returns 100, the second has room for
    // one byte and returns 0. The extra byte also gives the doubling below a non-zero start when
    // the size is 0 or unknown.
    QByteArray bytes(expected + 1, Qt::Uninitialized); // one more, to see the end at once
    qsizetype used = 0;
    bool ok = true;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2); // the file grew while being read
        const ssize_t got = ::read(fd, bytes.data() + used, size_t(bytes.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        used += got;
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    bytes.truncate(used);
    return bytes;
}

bool writeFileAtomic(const QString& path, const QByteArray& bytes) {
    if (path.isEmpty())
        return false;
    return replaceAtomically(path, modeFor(path), [&bytes](int fd) {
        return writeAll(fd, bytes.constData(), bytes.size());
    });
}

bool fileExists(const QString& path) {
    struct stat st;
    return !path.isEmpty() && ::stat(nativePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

qint64 fileSize(const QString& path) {
    const QFileInfo info(path);
    // -1 sets a missing file apart from an empty one, whose size is 0.
    return !path.isEmpty() && info.isFile() ? info.size() : -1;
}

QDateTime fileModified(const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() ? info.lastModified() : QDateTime();
}

bool copyFile(const QString& from, const QString& to) {
    if (from.isEmpty() || to.isEmpty() || !fileExists(from))
        return false;
    const int in = openRetrying(nativePath(from).constData(), O_RDONLY);
    if (in < 0)
        return false;
    struct stat st;
    // A copy takes the source's mode, whereas writeFileAtomic keeps that of the file it replaces.
    const mode_t mode = ::fstat(in, &st) == 0 ? (st.st_mode & 07777) : 0644;
    const bool ok = replaceAtomically(to, mode, [in](int out) {
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(in, buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (got == 0)
                return true;
            if (!writeAll(out, buffer, got))
                return false;
        }
    });
    ::close(in);
    return ok;
}

bool moveReplacing(const QString& from, const QString& to) {
    if (from.isEmpty() || to.isEmpty() || !fileExists(from))
        return false;
    const QString fromFolder = folderOf(from);
    const QString toFolder = folderOf(to);
    if (::rename(nativePath(from).constData(), nativePath(to).constData()) == 0) {
        bool ok = syncFolder(toFolder);
        // The second sync stands before `&& ok` so that it runs even when the first one failed.
        if (fromFolder != toFolder)
            ok = syncFolder(fromFolder) && ok;
        return ok;
    }
    if (errno != EXDEV)
        return false;
    // Another file system: a durable copy first, then the original goes.
    if (!copyFile(from, to))
        return false;
    // copyFile has synced the new file and its folder by now, so a crash around this step leaves
    // at least one whole copy.
    if (::unlink(nativePath(from).constData()) != 0)
        return false;
    return syncFolder(fromFolder);
}

// A bare rename with no folder sync: a caller that needs it to survive a crash has to call
// syncFolder as well.
bool renameReplacing(const QString& from, const QString& to) {
    return !from.isEmpty() && !to.isEmpty() &&
           ::rename(nativePath(from).constData(), nativePath(to).constData()) == 0;
}

bool removeFile(const QString& path) {
    if (path.isEmpty())
        return false;
    if (::unlink(nativePath(path).constData()) == 0)
        return true;
    // A file that is already gone counts as removed.
    return errno == ENOENT;
}

bool removeTree(const QString& folder) {
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    // exists() follows links and is false for one whose target is gone; isSymLink() lets such a
    // link still be removed.
    if (!info.exists() && !info.isSymLink())
        return true;
    // A link to a folder is itself unlinked, and the folder it points to keeps its content.
    if (info.isSymLink() || !info.isDir())
        return removeFile(folder);
    QDir(folder).removeRecursively();
    return !QFileInfo::exists(folder);
}

QString asideName(const QString& folder) {
    return folder + QStringLiteral(".vt-gone");
}

bool moveTreeAside(const QString& folder) {
    // A leftover from an earlier call is deleted first, since rename cannot replace a folder that
    // has content. When `folder` itself is missing, no aside copy remains either, so a later
    // putTreeBack finds nothing to do and returns true.
    if (folder.isEmpty() || !removeTree(asideName(folder)))
        return false;
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        return true;
    return ::rename(nativePath(folder).constData(), nativePath(asideName(folder)).constData()) ==
               0 &&
           syncFolder(folderOf(folder));
}

bool putTreeBack(const QString& folder) {
    const QString aside = asideName(folder);
    const QFileInfo info(aside);
    if (!info.exists() && !info.isSymLink())
        return true;
    // rename fails while a folder with content stands at the old name, so that one has to be
    // removed before this call.
    return ::rename(nativePath(aside).constData(), nativePath(folder).constData()) == 0 &&
           syncFolder(folderOf(folder));
}

bool syncFolder(const QString& folder) {
    const int fd =
        openRetrying(nativePath(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                     O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    // close may change errno, so the outcome of fsync is kept and put back for the caller.
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

bool syncFile(const QString& path) {
    // A read-only descriptor is enough: fsync flushes the file's data whichever descriptor wrote
    // it.
    const int fd = openRetrying(nativePath(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace vt
