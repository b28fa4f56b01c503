/*
 * Counts the bytes written and, once 32 MiB have gathered, asks Linux to start writing that span
 * to disk.
 */
#include "platform/write_behind.h"

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace vt {

namespace {

constexpr qint64 kStep = 32 << 20;

} // namespace

void WriteBehind::written(qint64 bytes) {
    total_ += bytes;
    if (total_ - started_ < kStep)
        return;
#ifdef Q_OS_LINUX
    const int fd = file_.handle();
    // Flushed first, since the kernel cannot write out bytes still in Qt's buffer.
    if (fd >= 0 && file_.flush())
        ::sync_file_range(fd, started_, total_ - started_, SYNC_FILE_RANGE_WRITE);
#endif
    started_ = total_;
}

} // namespace vt
