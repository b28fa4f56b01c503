#include "backup/backup_archive.h"
#include "backup/restore_swap.h"
#include "platform/files.h"
#include "store/record_table.h"
#include "store/table_test_support.h"
#include "support/temp_folder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace vt {
namespace {

using test::TempFolder;

// Distinct old and new contents; the old folder has no "sxk" (a member that only the archive
// brings) and a rollback journal beside the ledger.
QList<QByteArray> contents(const char* tag) {
    QList<QByteArray> list;
    for (const QString& name : kArchiveMembers)
        list.append(QByteArray(tag) + ' ' + name.toUtf8());
    return list;
}
const QByteArray kOldJournal = "journal of the old ledger";

struct Fixture {
    TempFolder folder;
    QString archive = folder.file(QStringLiteral("a.bf"));

    Fixture() {
        const QList<QByteArray> old = contents("old");
        for (qsizetype i = 0; i + 1 < kArchiveMembers.size(); ++i)
            EXPECT_TRUE(writeFileAtomic(folder.file(kArchiveMembers[i]), old[i]));
        EXPECT_TRUE(writeFileAtomic(folder.file(QStringLiteral("xdgj.kvr-journal")), kOldJournal));
        EXPECT_TRUE(writeFileAtomic(archive, packArchive(contents("new"))));
    }

    // "old" or "new" when all nine members are so; "mixed" otherwise.
    QString state() const {
        const QList<QByteArray> old = contents("old");
        const QList<QByteArray> fresh = contents("new");
        bool allOld = true;
        bool allNew = true;
        for (qsizetype i = 0; i < kArchiveMembers.size(); ++i) {
            const auto bytes = readWholeFile(folder.file(kArchiveMembers[i]));
            const bool missing = !fileExists(folder.file(kArchiveMembers[i]));
            allOld = allOld && (i == 8 ? missing : bytes == old[i]);
            allNew = allNew && bytes == fresh[i];
        }
        return allOld   ? QStringLiteral("old")
               : allNew ? QStringLiteral("new")
                        : QStringLiteral("mixed");
    }
    // Files beside the members and the archive (staged, kept, intent).
    QStringList strays() const {
        QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("a.bf"));
        names.removeAll(QStringLiteral("xdgj.kvr-journal"));
        for (const QString& member : kArchiveMembers)
            names.removeAll(member);
        return names;
    }
    // Reads the archive, the swap dying after `step` as a crash would.
    void readDyingAfter(int step) {
        setRestoreStepHook([step](int at) { return at != step; });
        readBackupArchive(archive, folder.path(), {});
        setRestoreStepHook({});
    }
};

TEST(RestoreSwap, CutShortAtAnyStepIsFinishedAllOldOrAllNew) {
    for (int step = 1; step <= 14; ++step) {
        SCOPED_TRACE(step);
        Fixture f;
        f.readDyingAfter(step);
        ASSERT_TRUE(finishPendingRestore(f.folder.path()));
        // Once the intent is written every new member is on disk: the swap goes forward.
        EXPECT_EQ(f.state(), step < 3 ? QStringLiteral("old") : QStringLiteral("new"));
        EXPECT_EQ(fileExists(f.folder.file(QStringLiteral("xdgj.kvr-journal"))), step < 3);
        EXPECT_EQ(f.strays(), QStringList());
    }
}

TEST(RestoreSwap, LostStagedMemberRollsBackToTheOldFiles) {
    // Renames 0..7 done or not; the staged last member is then lost: the new set is incomplete,
    // so every member goes back to its old file (and the ledger's journal with it).
    for (int step = 3; step <= 11; ++step) {
        SCOPED_TRACE(step);
        Fixture f;
        f.readDyingAfter(step);
        ASSERT_TRUE(removeFile(f.folder.file(QStringLiteral("sxk.vt-new"))));
        ASSERT_TRUE(finishPendingRestore(f.folder.path()));
        EXPECT_EQ(f.state(), QStringLiteral("old"));
        EXPECT_EQ(readWholeFile(f.folder.file(QStringLiteral("xdgj.kvr-journal"))), kOldJournal);
        EXPECT_EQ(f.strays(), QStringList());
    }
}

TEST(RestoreSwap, NextReadFinishesTheEarlierSwapFirst) {
    Fixture f;
    f.readDyingAfter(7);
    ASSERT_EQ(f.state(), QStringLiteral("mixed"));
    // A damaged archive is refused, but the earlier swap is finished all the same.
    ASSERT_TRUE(writeFileAtomic(f.folder.file(QStringLiteral("bad.bf")), "not an archive"));
    EXPECT_FALSE(readBackupArchive(f.folder.file(QStringLiteral("bad.bf")), f.folder.path(), {}));
    EXPECT_EQ(f.state(), QStringLiteral("new"));
    removeFile(f.folder.file(QStringLiteral("bad.bf")));
    EXPECT_EQ(f.strays(), QStringList());
}

TEST(RestoreSwap, NothingIsTouchedWhileATableOfTheFolderIsOpen) {
    Fixture f;
    const QString ledger = f.folder.file(QStringLiteral("xdgj.kvr"));
    removeFile(f.folder.file(QStringLiteral("xdgj.kvr-journal")));
    ASSERT_TRUE(TableEngine::create(ledger, test::sampleFields()));
    f.readDyingAfter(5); // intent written, the ledger not yet renamed
    const auto before = test::folderSnapshot(f.folder.path());
    {
        TableEngine engine;
        ASSERT_TRUE(engine.open(ledger, QStringLiteral("xdgj")));
        EXPECT_FALSE(finishPendingRestore(f.folder.path()));
        EXPECT_FALSE(readBackupArchive(f.archive, f.folder.path(), {}));
        EXPECT_FALSE(writeBackupArchive(f.folder.path(), QStringLiteral("b.bf")));
    }
    EXPECT_EQ(test::folderSnapshot(f.folder.path()), before);
    EXPECT_TRUE(finishPendingRestore(f.folder.path()));
    EXPECT_EQ(f.state(), QStringLiteral("new"));
}

} // namespace
} // namespace vt
