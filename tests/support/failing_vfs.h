#pragma once

namespace vt::test {

// While an instance lives, SQLite's default file system fails as a full or failing disk does.
// Only tables opened after it was made go through it. One instance at a time.
class FailingVfs {
public:
    enum class Mode {
        // The sync of a rollback journal whose header is zeroed: the one right after the commit
        // point of a one-file step.
        JournalSyncAfterCommitPoint,
        // Every write and sync, once armed.
        EveryWriteOnceArmed,
    };
    explicit FailingVfs(Mode mode);
    ~FailingVfs();
    FailingVfs(const FailingVfs&) = delete;
    FailingVfs& operator=(const FailingVfs&) = delete;

    void arm() { armed_ = true; }
    // How many calls were failed.
    static int failures() { return failures_; }

    static inline bool armed_ = false;
    static inline int failures_ = 0;
};

} // namespace vt::test
