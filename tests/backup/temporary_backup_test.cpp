/*
 * Drives temporaryBackup on a ledger folder and checks the files and messages it leaves behind.
 * Each test builds a BackupRun, which holds three numbered customers with the ledger on record 2,
 * and hands in ScriptedDialogs to record what is said. One test repeats a successful backup, one
 * makes the archive fail and one stops it from the progress callback. All of them end by comparing
 * archive contents and checking that the ledger still stands at record 2.
 */
#include "backup/backup_archive.h"
#include "backup/backup_test_support.h"
#include "backup/temporary_backup.h"
#include "billing/billing_test_support.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

#include <QDir>

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

struct BackupRun {
    LedgerFolder folder;
    FixedClock clock{at(2008, 9, 8, 14, 5)};

    BackupRun() {
        addNumberedCustomers(folder, 3);
        folder.goTo(2);
    }
    // The "编号.txt" member of an archive of the program folder.
    QByteArray numberIn(const QString& archive) const {
        // A missing archive is read as empty bytes, so it goes through the same unpacking check as
        // a damaged one.
        const auto members =
            unpackArchive(readWholeFile(folder.file(archive)).value_or(QByteArray()));
        // Index 6 depends on the order of the members in the archive. When unpacking fails, a text
        // that no test writes is returned, so the caller's comparison fails instead of
        // dereferencing nothing.
        return members ? (*members)[6] : QByteArray("not an archive");
    }
};

TEST(TemporaryBackup, ThreeBackupsKeepTheLastTwoStates) {
    BackupRun run;
    Session& session = run.folder.session;
    // Each round moves the newest archive to the previous name before the new one takes its place.
    // After round two the pair is second and first; after round three it is third and second, and
    // first is gone.
    for (const char* state : {"first", "second", "third"}) {
        ASSERT_TRUE(writeFileAtomic(run.folder.file(QStringLiteral("编号.txt")), state));
        ScriptedDialogs dialogs;
        EXPECT_TRUE(temporaryBackup(session, QByteArray("tree"), dialogs, run.clock));
        EXPECT_EQ(dialogs.texts(Kind::Inform), QStringList{kTemporaryBackupDoneMessage});
        // The ledger is open again at its record.
        EXPECT_EQ(session.engine.currentAlias(), kLedgerAlias);
        EXPECT_EQ(session.engine.recordNumber(), 2);
        // In the first round there is no earlier archive that could take the previous name.
        if (QByteArray(state) == "first")
            EXPECT_FALSE(fileExists(run.folder.file(kPreviousBackupFile)));
    }
    EXPECT_EQ(run.numberIn(kNewestBackupFile), QByteArray("third"));
    EXPECT_EQ(run.numberIn(kPreviousBackupFile), QByteArray("second"));
    EXPECT_EQ(readWholeFile(run.folder.file(QStringLiteral("sxk"))), QByteArray("tree"));
    // The pattern also matches names that go on after .bf, so a leftover with such a name would
    // raise the count above 2.
    const QStringList left = QDir(run.folder.path()).entryList({QStringLiteral("*.bf*")});
    EXPECT_EQ(left.size(), 2) << left.join(u' ').toStdString();

    const QString note = QStringLiteral(
        "上上次的临时备份数据已被删除.而上一次临时备份的数据已经更名为上次备份.bf,"
        "两个时点的备份数据"
        "顺序梯次更新.最后备份的时间是2008年9月8日14时5分0秒.如果您每天都有备份习惯,您关闭程序时"
        "将会存储一些以不同日期为名的压缩包文件,可以恢复到任意一天的状态");
    // The note is stored in GBK, and the clock's 14:05 appears in it without zero padding.
    EXPECT_EQ(readWholeFile(run.folder.file(kTemporaryBackupNoteFile)), toGbk(note));
}

TEST(TemporaryBackup, AFailedArchiveLeavesBothEarlierArchives) {
    BackupRun run;
    ASSERT_TRUE(writeFileAtomic(run.folder.file(kNewestBackupFile), "newest"));
    ASSERT_TRUE(writeFileAtomic(run.folder.file(kPreviousBackupFile), "previous"));
    // A member that exists but cannot be read stops the archive.
    ASSERT_TRUE(QDir().mkpath(run.folder.file(QStringLiteral("pz.ini"))));
    ScriptedDialogs dialogs;
    EXPECT_FALSE(temporaryBackup(run.folder.session, std::nullopt, dialogs, run.clock));
    EXPECT_EQ(dialogs.texts(Kind::Warn), QStringList{kTemporaryBackupFailedMessage});
    // The two files hold different texts, so a move made before the archive was complete would
    // show up here.
    EXPECT_EQ(readWholeFile(run.folder.file(kNewestBackupFile)), QByteArray("newest"));
    EXPECT_EQ(readWholeFile(run.folder.file(kPreviousBackupFile)), QByteArray("previous"));
    EXPECT_FALSE(fileExists(run.folder.file(kTemporaryBackupNoteFile)));
    EXPECT_EQ(run.folder.session.engine.recordNumber(), 2);
}

// "取消" in the progress dialog: no archive, no message, both earlier archives kept.
TEST(TemporaryBackup, StoppingTheProgressWritesNothingAndSaysNothing) {
    BackupRun run;
    ASSERT_TRUE(writeFileAtomic(run.folder.file(kNewestBackupFile), "newest"));
    ScriptedDialogs dialogs;
    int calls = 0;
    // The first call raises calls to 1, and 1 < 1 is false, so the very first report asks for the
    // stop. The count of 1 checked below shows that nothing was reported after it.
    const ProgressCallback stop = [&](int, int) { return ++calls < 1; };
    EXPECT_FALSE(temporaryBackup(run.folder.session, std::nullopt, dialogs, run.clock, stop));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(dialogs.texts(Kind::Warn).isEmpty());
    EXPECT_TRUE(dialogs.texts(Kind::Inform).isEmpty());
    EXPECT_EQ(readWholeFile(run.folder.file(kNewestBackupFile)), QByteArray("newest"));
    EXPECT_FALSE(fileExists(run.folder.file(kPreviousBackupFile)));
    EXPECT_EQ(QDir(run.folder.path()).entryList({QStringLiteral("*.bf*")}),
              QStringList{kNewestBackupFile});
    EXPECT_EQ(run.folder.session.engine.recordNumber(), 2);
}

} // namespace
} // namespace vt::test
