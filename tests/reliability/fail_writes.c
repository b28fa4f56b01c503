// fail_writes: an LD_PRELOAD library that makes a process meet a full disk.
//
// Every call that writes to a regular file (write, pwrite, pwrite64, writev, pwritev, a growing
// ftruncate, fallocate, posix_fallocate, sendfile, copy_file_range) and every fsync/fdatasync of
// one is counted. Once armed, the first VT_FAIL_AFTER counted calls succeed and every later one
// fails with ENOSPC, as on a disk that has just filled up. Calls on anything but regular files
// (the standard output, pipes, sockets, folders) are neither counted nor failed.
//
// Further kinds, counted only when named, fail the calls that make a name on the disk: an open
// that may create a file (O_CREAT, O_TMPFILE; open, openat, creat and their 64-bit forms), a
// rename (rename, renameat, renameat2), a new folder (mkdir, mkdirat) and a new link (link,
// linkat, symlink). One more kind, never part of "names" or "every", fails the calls that remove
// a name (unlink, unlinkat, rmdir) with EIO, as a damaged disk or a file held by another program
// may.
//
// Environment:
//   VT_FAIL_AFTER=N         fail every counted call after the first N (unset: never fail, count)
//   VT_FAIL_KIND=KIND[,KIND...]   which calls count and fail: write, sync, create, rename, mkdir,
//                           link, unlink; "all" is write and sync (the default), "names" is create,
//                           rename, mkdir and link, "every" is all of them
//   VT_FAIL_FROM=start|begin      count from the load of the library (default), or only once the
//                           program calls vt_fail_writes_begin() (the driver does after its start)
//   VT_FAIL_COUNT_FILE=PATH the number of counted calls is written there when the process ends
//   VT_FAIL_TRACE=1         each counted call that makes a name is told on stderr, with its number,
//                           kind, name and whether it failed (for finding which call a point is)
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

enum {
    kWrites = 1,
    kSyncs = 2,
    kCreates = 4,
    kRenames = 8,
    kFolders = 16,
    kLinks = 32,
    kUnlinks = 64
};
enum { kNames = kCreates | kRenames | kFolders | kLinks };

static atomic_long counted;
static atomic_int counting;
static long failAfter = -1;
static int kinds = kWrites | kSyncs;

__attribute__((constructor)) static void setUp(void) {
    const char* after = getenv("VT_FAIL_AFTER");
    if (after && *after)
        failAfter = strtol(after, NULL, 10);
    const char* kind = getenv("VT_FAIL_KIND");
    if (kind && *kind) {
        static const struct {
            const char* name;
            int kinds;
        } names[] = {{"write", kWrites},   {"sync", kSyncs},
                     {"create", kCreates}, {"rename", kRenames},
                     {"mkdir", kFolders},  {"link", kLinks},
                     {"unlink", kUnlinks}, {"all", kWrites | kSyncs},
                     {"names", kNames},    {"every", kWrites | kSyncs | kNames}};
        kinds = 0;
        for (const char* at = kind; *at;) {
            const size_t length = strcspn(at, ",");
            for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
                if (strlen(names[i].name) == length && strncmp(at, names[i].name, length) == 0)
                    kinds |= names[i].kinds;
            at += length + (at[length] == ',');
        }
    }
    const char* from = getenv("VT_FAIL_FROM");
    atomic_store(&counting, !(from && strcmp(from, "begin") == 0));
}

__attribute__((visibility("default"))) void vt_fail_writes_begin(void) {
    atomic_store(&counting, 1);
}

static void* real(const char* name) {
    void* function = dlsym(RTLD_NEXT, name);
    if (!function) {
        static const char message[] = "fail_writes: a function of the C library is missing\n";
        ssize_t (*out)(int, const void*, size_t) = dlsym(RTLD_NEXT, "write");
        if (out)
            (void)out(2, message, sizeof message - 1);
        abort();
    }
    return function;
}

#define REAL(name) ((__typeof__(&name))real(#name))

__attribute__((destructor)) static void tearDown(void) {
    const char* path = getenv("VT_FAIL_COUNT_FILE");
    if (!path || !*path)
        return;
    char text[32];
    const int length = snprintf(text, sizeof text, "%ld\n", atomic_load(&counted));
    const int fd = REAL(open)(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    (void)REAL(write)(fd, text, (size_t)length);
    close(fd);
}

static int isRegularFile(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// True when a call of `kind` must fail: it is of a counted kind, past the limit.
static int failsNow(int kind) {
    if (!(kinds & kind) || !atomic_load(&counting))
        return 0;
    const long number = atomic_fetch_add(&counted, 1) + 1;
    return failAfter >= 0 && number > failAfter;
}

// True when this call on `fd` must fail: a call of a counted kind on a regular file.
static int fails(int kind, int fd) {
    return (kinds & kind) && atomic_load(&counting) && isRegularFile(fd) && failsNow(kind);
}

// Makes the wrapper fail, as the C library does, with `error` in errno, when `failing`.
#define FAIL_IF(failing, error)                                                                    \
    do {                                                                                           \
        if (failing) {                                                                             \
            errno = error;                                                                         \
            return -1;                                                                             \
        }                                                                                          \
    } while (0)
#define FAIL_WITH_ENOSPC(kind, fd) FAIL_IF(fails(kind, fd), ENOSPC)

ssize_t write(int fd, const void* data, size_t size) {
    FAIL_WITH_ENOSPC(kWrites, fd);
    return REAL(write)(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    FAIL_WITH_ENOSPC(kWrites, fd);
    return REAL(pwrite)(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
    FAIL_WITH_ENOSPC(kWrites, fd);
    return REAL(pwrite64)(fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
    FAIL_WITH_ENOSPC(kWrites, fd);
    return REAL(writev)(fd, parts, count);
}

ssize_t pwritev(int fd, const struct iovec* parts, int count, off_t offset) {
    FAIL_WITH_ENOSPC(kWrites, fd);
    return REAL(pwritev)(fd, parts, count, offset);
}

ssize_t pwritev64(int fd, const struct iovec* parts, int count, off64_t offset) {
    FAIL_WITH_ENOSPC(kWrites, fd);
    return REAL(pwritev64)(fd, parts, count, offset);
}

// Making a file shorter needs no space: only a truncation that grows the file counts.
static int grows(int fd, off64_t length) {
    struct stat st;
    return fstat(fd, &st) != 0 || length > st.st_size;
}

int ftruncate(int fd, off_t length) {
    if (grows(fd, length))
        FAIL_WITH_ENOSPC(kWrites, fd);
    return REAL(ftruncate)(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    if (grows(fd, length))
        FAIL_WITH_ENOSPC(kWrites, fd);
    return REAL(ftruncate64)(fd, length);
}

int fallocate(int fd, int mode, off_t offset, off_t length) {
    FAIL_WITH_ENOSPC(kWrites, fd);
    return REAL(fallocate)(fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off64_t offset, off64_t length) {
    FAIL_WITH_ENOSPC(kWrites, fd);
    return REAL(fallocate64)(fd, mode, offset, length);
}

// posix_fallocate gives the error as its result, not in errno.
int posix_fallocate(int fd, off_t offset, off_t length) {
    if (fails(kWrites, fd))
        return ENOSPC;
    return REAL(posix_fallocate)(fd, offset, length);
}

int posix_fallocate64(int fd, off64_t offset, off64_t length) {
    if (fails(kWrites, fd))
        return ENOSPC;
    return REAL(posix_fallocate64)(fd, offset, length);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t count) {
    FAIL_WITH_ENOSPC(kWrites, out);
    return REAL(sendfile)(out, in, offset, count);
}

ssize_t sendfile64(int out, int in, off64_t* offset, size_t count) {
    FAIL_WITH_ENOSPC(kWrites, out);
    return REAL(sendfile64)(out, in, offset, count);
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t count,
                        unsigned int flags) {
    FAIL_WITH_ENOSPC(kWrites, out);
    return REAL(copy_file_range)(in, inOffset, out, outOffset, count, flags);
}

int fsync(int fd) {
    FAIL_WITH_ENOSPC(kSyncs, fd);
    return REAL(fsync)(fd);
}

int fdatasync(int fd) {
    FAIL_WITH_ENOSPC(kSyncs, fd);
    return REAL(fdatasync)(fd);
}

// The calls that make a name. Opening with O_CREAT counts even when the file is there already:
// the program cannot tell beforehand, and a full disk fails such an open only when it creates.
#define FAIL_NAME_WITH(error, kind, name) FAIL_IF(traceName(kind, name), error)
#define FAIL_NAME_WITH_ENOSPC(kind, name) FAIL_NAME_WITH(ENOSPC, kind, name)

// failsNow, and with VT_FAIL_TRACE set the call's number, kind, name and outcome on stderr.
static int traceName(int kind, const char* path) {
    const int failing = failsNow(kind);
    const char* trace = getenv("VT_FAIL_TRACE");
    if (trace && *trace && (kinds & kind) && atomic_load(&counting)) {
        char line[600];
        const int length = snprintf(line, sizeof line, "fail_writes: %ld %d %s%s\n",
                                    atomic_load(&counted), kind, path, failing ? " FAILED" : "");
        if (length > 0)
            (void)REAL(write)(2, line,
                              (size_t)(length < (int)sizeof line ? length : (int)sizeof line - 1));
    }
    return failing;
}

static int creates(int flags) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

// The mode, the argument after `flags` of an open that may create a file (none is passed else).
#define MODE_AFTER(flags)                                                                          \
    ({                                                                                             \
        mode_t mode_ = 0;                                                                          \
        if (creates(flags)) {                                                                      \
            va_list arguments;                                                                     \
            va_start(arguments, flags);                                                            \
            mode_ = (mode_t)va_arg(arguments, int);                                                \
            va_end(arguments);                                                                     \
        }                                                                                          \
        mode_;                                                                                     \
    })

int open(const char* path, int flags, ...) {
    const mode_t mode = MODE_AFTER(flags);
    if (creates(flags))
        FAIL_NAME_WITH_ENOSPC(kCreates, path);
    return REAL(open)(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    const mode_t mode = MODE_AFTER(flags);
    if (creates(flags))
        FAIL_NAME_WITH_ENOSPC(kCreates, path);
    return REAL(open64)(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    const mode_t mode = MODE_AFTER(flags);
    if (creates(flags))
        FAIL_NAME_WITH_ENOSPC(kCreates, path);
    return REAL(openat)(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    const mode_t mode = MODE_AFTER(flags);
    if (creates(flags))
        FAIL_NAME_WITH_ENOSPC(kCreates, path);
    return REAL(openat64)(folder, path, flags, mode);
}

int creat(const char* path, mode_t mode) {
    FAIL_NAME_WITH_ENOSPC(kCreates, path);
    return REAL(creat)(path, mode);
}

int creat64(const char* path, mode_t mode) {
    FAIL_NAME_WITH_ENOSPC(kCreates, path);
    return REAL(creat64)(path, mode);
}

int rename(const char* from, const char* to) {
    FAIL_NAME_WITH_ENOSPC(kRenames, to);
    return REAL(rename)(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    FAIL_NAME_WITH_ENOSPC(kRenames, to);
    return REAL(renameat)(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    FAIL_NAME_WITH_ENOSPC(kRenames, to);
    return REAL(renameat2)(fromFolder, from, toFolder, to, flags);
}

int mkdir(const char* path, mode_t mode) {
    FAIL_NAME_WITH_ENOSPC(kFolders, path);
    return REAL(mkdir)(path, mode);
}

int mkdirat(int folder, const char* path, mode_t mode) {
    FAIL_NAME_WITH_ENOSPC(kFolders, path);
    return REAL(mkdirat)(folder, path, mode);
}

int link(const char* from, const char* to) {
    FAIL_NAME_WITH_ENOSPC(kLinks, to);
    return REAL(link)(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    FAIL_NAME_WITH_ENOSPC(kLinks, to);
    return REAL(linkat)(fromFolder, from, toFolder, to, flags);
}

int symlink(const char* target, const char* path) {
    FAIL_NAME_WITH_ENOSPC(kLinks, path);
    return REAL(symlink)(target, path);
}

int unlink(const char* path) {
    FAIL_NAME_WITH(EIO, kUnlinks, path);
    return REAL(unlink)(path);
}

int unlinkat(int folder, const char* path, int flags) {
    FAIL_NAME_WITH(EIO, kUnlinks, path);
    return REAL(unlinkat)(folder, path, flags);
}

int rmdir(const char* path) {
    FAIL_NAME_WITH(EIO, kUnlinks, path);
    return REAL(rmdir)(path);
}
