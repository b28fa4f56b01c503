/*
 * Tests viewing an archived ledger in place of the live one: what becomes visible, which archives
 * are refused, and that the program folder's files keep their contents. The ledger tests build a
 * folder, put an archive or a broken file in it, queue its path in ScriptedDialogs and then call
 * viewHistory, which takes that answer. Results are read from the shared Session: showingBackup,
 * viewedBackupName and the engine's record count. The engine is closed while archives are packed
 * and snapshots taken, and is open again before viewing, as it holds the ledger that a refusal
 * must leave in place.
 */
#include "backup/backup_archive.h"
#include "backup/backup_test_support.h"
#include "backup/closing_procedure.h"
#include "backup/view_history.h"
#include "billing/billing_test_support.h"
#include "customers/village_tree.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "store/table_test_support.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

#include <QDir>

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

// Year, month and day must stand together in one path component. In the third path the folder
// carries the date and is returned, though the file name has none; in the last, year and day sit
// in different components and give nullopt. Backslashes split a path as well as slashes, whatever
// platform runs the test.
TEST(ViewHistory, TheDatedComponentOfThePathNamesTheBackup) {
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QStringLiteral("C:\\veltrane\\9\\2008年9月8日.bf"), QStringLiteral("2008年9月8日.bf")},
        {QStringLiteral("/home/a/9/2008年9月8日.bf"), QStringLiteral("2008年9月8日.bf")},
        {QStringLiteral("/mnt/2008年9月8日/上次备份.bf"), QStringLiteral("2008年9月8日")},
        {QStringLiteral("/home/a/上次备份.bf"), std::nullopt},
        {QStringLiteral("/2008年备份/9月8日.bf"), std::nullopt},
    };
    for (const auto& [path, name] : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(datedArchiveName(path), name);
    }
    // The ending .bf is dropped before the name goes into the sentence.
    EXPECT_EQ(viewedBackupMessage(QStringLiteral("2008年9月8日.bf")),
              QStringLiteral("您载入的是2008年9月8日的备份数据"));
}

// View an archive of two customers over a program folder of three, use the viewed data (tree,
// search lists), then close: the program folder's files are exactly as before.
TEST(ViewHistory, ViewingAndClosingNeverWriteTheProgramFoldersFiles) {
    // The dated archive lies in a subfolder, so the snapshot of top-level files leaves it out; the
    // undated one lies in the folder itself and is compared as well.
    const std::pair<const char*, bool> cases[] = {{"9/2008年9月8日.bf", true},
                                                  {"上次备份.bf", false}};
    for (const auto& [archiveName, dated] : cases) {
        SCOPED_TRACE(archiveName);
        LedgerFolder folder;
        FixedClock clock(at(2026, 12, 13, 15, 30));
        Session& session = folder.session;
        folder.writeUsersTable(withPasswords(QStringLiteral("1")));
        // A single village section, in line with the viewed tree's expected size of 1.
        ASSERT_TRUE(writeFileAtomic(folder.file(QStringLiteral("pz.ini")),
                                    toGbk(QStringLiteral("[东村]\r\nyy=东村\r\n"))));
        folder.addCustomer(QStringLiteral("甲"), QStringLiteral("1"));
        folder.addCustomer(QStringLiteral("乙"), QStringLiteral("2"));
        // Closed first, so that the archive is packed from files the engine no longer holds open.
        session.engine.closeAll();
        const QString archive = folder.file(QString::fromUtf8(archiveName));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(archive).path()));
        ASSERT_TRUE(writeBackupArchive(folder.path(), archive));

        // The program folder's own data: a third customer, its tree and search lists.
        ASSERT_TRUE(session.engine.open(folder.file(kLedgerFile), kLedgerAlias));
        // Added after packing: the archive holds 2 records and the live ledger 3, so a count of 2
        // while viewing can come only from the archive.
        folder.addCustomer(QStringLiteral("丙"), QStringLiteral("3"));
        // Recognisable bytes stand in for the search lists and the log, so that a rewrite caused
        // by building the viewed tree or lists shows up in the comparison.
        for (const char* name : {"sxk", "zhk1", "zhk2", "日志.txt"})
            ASSERT_TRUE(writeFileAtomic(folder.file(QString::fromUtf8(name)), "live"));
        session.engine.closeAll();
        QHash<QString, QByteArray> before;
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
            before[name] = readWholeFile(folder.file(name)).value_or("?");
        ASSERT_TRUE(session.engine.open(folder.file(kLedgerFile), kLedgerAlias));

        ScriptedDialogs dialogs;
        dialogs.answerFile(archive);
        ASSERT_EQ(viewHistory(session, dialogs), ViewResult::Viewing);
        EXPECT_TRUE(session.showingBackup);
        EXPECT_EQ(session.viewedBackupName, dated ? QStringLiteral("2008年9月8日.bf") : QString());
        EXPECT_EQ(session.engine.recordCount(), 2);
        EXPECT_EQ(viewTree(session).size(), 1);
        CustomerSearchLists lists;
        lists.fill(session);
        // 乙 was added second, so its record in the viewed ledger is 2.
        EXPECT_EQ(lists.findName(QStringLiteral("乙")), 2);

        if (!dated)
            dialogs.answerNo(); // the daily archive is still offered
        closingProcedure(session, true, QByteArray("viewed tree"), dialogs, clock);
        EXPECT_TRUE(dialogs.unexpected().isEmpty());
        // After a dated view the program must close without asking; a question with no queued
        // answer would fail the check on unexpected() too.
        EXPECT_EQ(dialogs.texts(Kind::AskYesNo).size(), dated ? 0 : 1);
        EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("temp"))));
        // The snapshot holds the ledger files as they were before closing; they are deciphered
        // again here, or the byte comparison below could not match.
        ASSERT_TRUE(decipherLedgerFiles(folder.path()));
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() == QStringLiteral("日志.txt"))
                continue; // the closing procedure's own line
            EXPECT_EQ(readWholeFile(folder.file(it.key())), it.value()) << it.key().toStdString();
        }
    }
}

// Bytes that form no archive at all must leave the live ledger usable: its one customer still
// counts, and no temp folder stays behind.
TEST(ViewHistory, ARefusedArchiveKeepsTheCurrentLedgerOpen) {
    LedgerFolder folder;
    folder.addCustomer(QStringLiteral("甲"), QStringLiteral("1"));
    const QString path = folder.file(QStringLiteral("bad.bf"));
    ASSERT_TRUE(writeFileAtomic(path, "not an archive"));
    ScriptedDialogs dialogs;
    dialogs.answerFile(path);
    EXPECT_EQ(viewHistory(folder.session, dialogs), ViewResult::Refused);
    EXPECT_FALSE(folder.session.showingBackup);
    EXPECT_EQ(folder.session.engine.recordCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("temp"))));
}

// An archive whose tables hold what this program never makes is refused as 恢复数据 refuses it:
// the current ledger stays shown, and no file of the program folder changes.
TEST(ViewHistory, AnArchiveWithForeignTablesIsRefused) {
    for (const ForeignTableCase& c : kForeignTableCases) {
        SCOPED_TRACE(c.name);
        LedgerFolder folder;
        folder.writeUsersTable(withPasswords(QStringLiteral("1")));
        folder.addCustomer(QStringLiteral("甲"), QStringLiteral("1"));
        Session& session = folder.session;
        session.engine.closeAll();
        // A member that cannot be read becomes an empty entry instead of being skipped, which
        // keeps the list in step with kArchiveMembers.
        QList<QByteArray> members;
        for (const QString& name : kArchiveMembers)
            members << readWholeFile(folder.file(name)).value_or(QByteArray());
        const QString path = folder.file(QStringLiteral("2008年9月8日.bf"));
        ASSERT_TRUE(writeFileAtomic(path, packArchive(withForeignTable(members, c))));
        // Taken after the bad archive is written, so that the archive itself belongs to the
        // expected contents.
        const QMap<QString, QByteArray> before = folderSnapshot(folder.path());
        ASSERT_TRUE(session.engine.open(folder.file(kLedgerFile), kLedgerAlias));

        ScriptedDialogs dialogs;
        dialogs.answerFile(path);
        EXPECT_EQ(viewHistory(session, dialogs), ViewResult::Refused);
        // The whole list is compared: one warning, with the text that belongs to this kind of
        // foreign table.
        EXPECT_EQ(dialogs.texts(Kind::Warn), QStringList{c.refusal});
        EXPECT_FALSE(session.showingBackup);
        EXPECT_TRUE(session.viewedBackupName.isEmpty());
        EXPECT_EQ(session.engine.recordCount(), 1);
        EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("temp"))));
        EXPECT_FALSE(QFileInfo::exists(folder.file(kRestoreCheckFolder)));
        // Closed as it was for the first snapshot, so that both describe the files at rest.
        session.engine.closeAll();
        EXPECT_EQ(folderSnapshot(folder.path()), before);
    }
}

TEST(ViewHistory, StoppingTheProgressKeepsTheCurrentLedgerAndSaysNothing) {
    LedgerFolder folder;
    folder.writeUsersTable(withPasswords(QStringLiteral("1")));
    folder.addCustomer(QStringLiteral("甲"), QStringLiteral("1"));
    folder.session.engine.closeAll();
    const QString path = folder.file(QStringLiteral("2008年9月8日.bf"));
    ASSERT_TRUE(writeBackupArchive(folder.path(), path));
    ASSERT_TRUE(folder.session.engine.open(folder.file(kLedgerFile), kLedgerAlias));
    // The archive has one customer and the live ledger now two; the count of 2 below proves that
    // the live one is still shown.
    folder.addCustomer(QStringLiteral("乙"), QStringLiteral("2"));

    ScriptedDialogs dialogs;
    dialogs.answerFile(path);
    // The callback answers false, which asks the work to stop. That gives Cancelled, not Refused,
    // since nothing is wrong with the archive.
    EXPECT_EQ(viewHistory(folder.session, dialogs, [](int, int) { return false; }),
              ViewResult::Cancelled);
    // The notice is the one message allowed; the stop itself adds neither a message nor a warning.
    EXPECT_EQ(dialogs.texts(Kind::Inform), QStringList{kViewHistoryNotice});
    EXPECT_TRUE(dialogs.texts(Kind::Warn).isEmpty());
    EXPECT_FALSE(folder.session.showingBackup);
    EXPECT_TRUE(folder.session.viewedBackupName.isEmpty());
    EXPECT_EQ(folder.session.engine.recordCount(), 2);
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("temp"))));
}

} // namespace
} // namespace vt::test
