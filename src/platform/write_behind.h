#pragma once

#include <QFileDevice>

namespace vt {

// For a large file written front to back: every few tens of megabytes the disk is asked to start
// writing what came before (without waiting for it), so that the data goes to the disk while the
// rest is made and the sync at the end finds little left to do. Does nothing where the system
// offers no such request.
class WriteBehind {
public:
    explicit WriteBehind(QFileDevice& file) : file_(file) {}
    // `bytes` more were written to the file.
    void written(qint64 bytes);

private:
    QFileDevice& file_;
    qint64 total_ = 0;
    qint64 started_ = 0;
};

} // namespace vt
