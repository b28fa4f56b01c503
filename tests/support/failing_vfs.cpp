/*
 * Puts a wrapper around SQLite's default file system that can make writes and syncs fail on
 * demand. The constructor registers the wrapper as the default, so files opened from then on pass
 * through open, which attaches the method table that forwards calls to the real file. Only write
 * and sync ever decide to fail, according to the mode and the armed flag, and they count each
 * failure. SQLite's callbacks are plain functions, so this state is global.
 */
#include "support/failing_vfs.h"

#include <algorithm>
#include <iterator>
#include <sqlite3.h>

namespace vt::test {

namespace {

sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs failingVfs{};
FailingVfs::Mode mode = FailingVfs::Mode::EveryWriteOnceArmed;

// SQLite allocates one block of szOsFile bytes for each file and treats its start as an
// sqlite3_file, so base must stay the first member. The real file system's own structure lies
// directly behind this one, where real() finds it.
struct File {
    sqlite3_file base;
    bool journal;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* of(sqlite3_file* file) {
    return reinterpret_cast<File*>(file);
}

sqlite3_file* real(sqlite3_file* file) {
    return of(file)->real();
}

bool headerZeroed(sqlite3_file* file) {
    // The first byte starts as 1 so that an unfilled buffer cannot look zeroed. A journal shorter
    // than the buffer gives a short-read code instead of SQLITE_OK and does not count either.
    char header[28] = {1};
    return real(file)->pMethods->xRead(real(file), header, sizeof header, 0) == SQLITE_OK &&
           std::all_of(std::begin(header), std::end(header), [](char c) { return c == 0; });
}

bool failWrite() {
    if (mode != FailingVfs::Mode::EveryWriteOnceArmed || !FailingVfs::armed_)
        return false;
    ++FailingVfs::failures_;
    return true;
}

int write(sqlite3_file* f, const void* data, int size, sqlite3_int64 offset) {
    return failWrite() ? SQLITE_FULL : real(f)->pMethods->xWrite(real(f), data, size, offset);
}

int sync(sqlite3_file* f, int flags) {
    const bool afterCommitPoint =
        mode == FailingVfs::Mode::JournalSyncAfterCommitPoint && of(f)->journal && headerZeroed(f);
    if (afterCommitPoint)
        ++FailingVfs::failures_;
    if (afterCommitPoint || failWrite())
        return SQLITE_IOERR_FSYNC;
    return real(f)->pMethods->xSync(real(f), flags);
}

int truncate(sqlite3_file* f, sqlite3_int64 size) {
    // Truncation goes through in both modes and is not counted.
    return real(f)->pMethods->xTruncate(real(f), size);
}

const sqlite3_io_methods methods = {
    1,
    [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
    [](sqlite3_file* f, void* data, int size, sqlite3_int64 offset) {
        return real(f)->pMethods->xRead(real(f), data, size, offset);
    },
    write,
    truncate,
    sync,
    [](sqlite3_file* f, sqlite3_int64* size) {
        return real(f)->pMethods->xFileSize(real(f), size);
    },
    [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
    [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
    [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
    [](sqlite3_file* f, int op, void* arg) {
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    },
    [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
    [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
    nullptr, // version 1: no shared memory, no memory mapping
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = of(file);
    f->journal = (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
    const int rc = realVfs->xOpen(realVfs, name, f->real(), flags, outFlags);
    // SQLite calls xClose even after a failed open if the methods are set; null tells it there is
    // nothing to close.
    f->base.pMethods = rc == SQLITE_OK ? &methods : nullptr;
    return rc;
}

} // namespace

FailingVfs::FailingVfs(Mode failing) {
    mode = failing;
    armed_ = false;
    failures_ = 0;
    // Must be looked up before the wrapper is registered: afterwards the default would be the
    // wrapper itself, and open would call itself without end.
    realVfs = sqlite3_vfs_find(nullptr);
    failingVfs = *realVfs;
    failingVfs.zName = "failing";
    // Room for the wrapper's structure plus whatever the real file system needs behind it.
    failingVfs.szOsFile = int(sizeof(File)) + realVfs->szOsFile;
    failingVfs.xOpen = &open;
    sqlite3_vfs_register(&failingVfs, 1);
}

FailingVfs::~FailingVfs() {
    sqlite3_vfs_unregister(&failingVfs);
    // When a default file system is unregistered, SQLite picks any other as the new default, so
    // the real one is named explicitly.
    sqlite3_vfs_register(realVfs, 1);
}

} // namespace vt::test
