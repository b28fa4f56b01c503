// fail_writes: an LD_PRELOAD library that makes a process meet a full disk.
//
// Every call that writes to a regular file (write, pwrite, pwrite64, writev, pwritev, a growing
// ftruncate, fallocate, posix_fallocate, sendfile, copy_file_range) and every fsync/fdatasync of
// one is counted. Once armed, the first VT_FAIL_AFTER counted calls succeed and every later one
// fails with ENOSPC, as on a disk that has just filled up. Calls on anything but regular files
// (the standard output, pipes, sockets, folders) are neither counted nor failed.
//
// Environment:
//   VT_FAIL_AFTER=N         fail every counted call after the first N (unset: never fail, count)
//   VT_FAIL_KIND=write|sync|all   which calls count and fail (default all)
//   VT_FAIL_FROM=start|begin      count from the load of the library (default), or only once the
//                           program calls vt_fail_writes_begin() (the driver does after its start)
//   VT_FAIL_COUNT_FILE=PATH the number of counted calls is written there when the process ends
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

enum { kWrites = 1, kSyncs = 2 };

static atomic_long counted;
static atomic_int counting;
static long failAfter = -1;
static int kinds = kWrites | kSyncs;

__attribute__((constructor)) static void setUp(void) {
    const char* after = getenv("VT_FAIL_AFTER");
    if (after && *after)
        failAfter = strtol(after, NULL, 10);
    const char* kind = getenv("VT_FAIL_KIND");
    if (kind && strcmp(kind, "write") == 0)
        kinds = kWrites;
    else if (kind && strcmp(kind, "sync") == 0)
        kinds = kSyncs;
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

// True when this call must fail: it is of a counted kind, on a regular file, past the limit.
static int fails(int kind, int fd) {
    if (!(kinds & kind) || !atomic_load(&counting) || !isRegularFile(fd))
        return 0;
    const long number = atomic_fetch_add(&counted, 1) + 1;
    return failAfter >= 0 && number > failAfter;
}

#define FAIL_WITH_ENOSPC(kind, fd)                                                                 \
    do {                                                                                           \
        if (fails(kind, fd)) {                                                                     \
            errno = ENOSPC;                                                                        \
            return -1;                                                                             \
        }                                                                                          \
    } while (0)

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
