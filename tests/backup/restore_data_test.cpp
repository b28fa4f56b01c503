#include "backup/backup_archive.h"
#include "backup/backup_test_support.h"
#include "backup/closing_procedure.h"
#include "backup/restore_data.h"
#include "backup/restore_swap.h"
#include "backup/temporary_backup.h"
#include "billing/billing_test_support.h"
#include "billing/payment.h"
#include "platform/cipher.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "store/at_rest_password.h"
#include "store/log_file.h"
#include "store/receipt_number.h"
#include "store/search_index.h"
#include "store/users_table.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <vector>

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

// A running program folder of three customers whose nine files were archived ("saved.bf"
// holds them), and which changed afterwards: a fourth customer, another pz.ini, undo copies
// and search lists.
struct RestoreRun {
    LedgerFolder folder;
    FixedClock clock{at(2026, 12, 13, 15, 30)};
    QList<QByteArray> saved; // the nine member files as archived

    RestoreRun() {
        folder.writeUsersTable(withPasswords(QStringLiteral("1")));
        addNumberedCustomers(folder, 3);
        for (const char* name : {"pz.ini", "peizi.ini", "编号.txt", "日志.txt", "sxk"})
            EXPECT_TRUE(writeFileAtomic(file(name), QByteArray("saved ") + name));
        saved = closedFiles();
        TableEngine& engine = folder.session.engine;
        EXPECT_TRUE(engine.open(folder.file(kLedgerFile), kLedgerAlias));

        folder.addCustomer(QStringLiteral("用户4"), QStringLiteral("4"));
        EXPECT_TRUE(writeFileAtomic(file("pz.ini"), "changed pz.ini"));
        for (const char* name : {"抄表备份/5", "交费备份/6", "zhk1", "zhk2"}) {
            EXPECT_TRUE(QDir().mkpath(QFileInfo(file(name)).path()));
            EXPECT_TRUE(writeFileAtomic(file(name), "old data"));
        }
        folder.goTo(2);
    }

    QString file(const char* name) const { return folder.file(QString::fromUtf8(name)); }

    // The nine member files, read with the tables closed (they stay closed).
    QList<QByteArray> closedFiles() {
        folder.session.engine.closeAll();
        QList<QByteArray> files;
        for (const QString& name : kArchiveMembers)
            files << readWholeFile(folder.file(name)).value_or("missing");
        return files;
    }

    QString writeArchive(const QList<QByteArray>& members) const {
        const QString path = folder.file(QStringLiteral("chosen.bf"));
        EXPECT_TRUE(writeFileAtomic(path, packArchive(members)));
        return path;
    }

    QStringList safetyArchives() const {
        return QDir(folder.file(QStringLiteral("12"))).entryList({QStringLiteral("*.bf")});
    }
};

// Whether the users table of `folder` opens when deciphered with `password` (tried on a copy).
bool openUsersTableWith(const QString& folder, const QString& password) {
    QTemporaryDir scratch;
    for (const QString& name : {kUsersFile, TableEngine::companionPath(kUsersFile)})
        if (!QFile::copy(QDir(folder).filePath(name), scratch.filePath(name)))
            return false;
    if (!iniWrite(scratch.filePath(QStringLiteral("peizi.ini")), QStringLiteral("jmkl"),
                  QStringLiteral("jmkl"), password))
        return false;
    TableEngine engine;
    return openUsersTable(engine, scratch.path());
}

TEST(RestoreData, SwapsInTheArchiveKeepsTheCurrentDataAndReopensAtTheRecord) {
    const std::pair<const char*, bool> cases[] = {{"plain ledger", false},
                                                  {"ledger enciphered at rest", true}};
    for (const auto& [name, enciphered] : cases) {
        SCOPED_TRACE(name);
        RestoreRun run;
        QList<QByteArray> members = run.saved;
        if (enciphered) {
            members[2] = encipherBytes(members[2], QString::fromUtf16(kDefaultAtRestPassword));
            members[3] = encipherBytes(members[3], QString::fromUtf16(kDefaultAtRestPassword));
        }
        const QString path = run.writeArchive(members);
        ScriptedDialogs dialogs;
        dialogs.answerYes().answerFile(path);
        Session& session = run.folder.session;

        EXPECT_EQ(restoreFromBackup(session, dialogs, run.clock), RestoreResult::Restored);
        EXPECT_TRUE(dialogs.unexpected().isEmpty());
        EXPECT_EQ(dialogs.texts(Kind::AskYesNo), QStringList{kRestoreQuestion});
        const QStringList safety = run.safetyArchives();
        ASSERT_EQ(safety.size(), 1);
        EXPECT_EQ(dialogs.texts(Kind::Inform),
                  QStringList{kRestoredMessage + QStringLiteral("\n恢复前的数据已备份在 12\\") +
                              safety.first()});

        // The restored ledger, open at the record it was on.
        TableEngine& engine = session.engine;
        EXPECT_EQ(engine.currentAlias(), kLedgerAlias);
        EXPECT_EQ(engine.recordCount(), 3);
        EXPECT_EQ(engine.recordNumber(), 2);
        EXPECT_EQ(engine.read(ledger::用户名称).toString(), QStringLiteral("用户2"));
        for (const char* gone : {"抄表备份", "交费备份", "zhk1", "zhk2", "vt-restore-check"})
            EXPECT_FALSE(QFileInfo::exists(run.file(gone))) << gone;

        // Every member but the ledger pair (deciphered by the open) is the archived one.
        const QList<QByteArray> now = run.closedFiles();
        for (int i : {0, 1, 4, 5, 6, 7, 8})
            EXPECT_EQ(now[i], members[i]) << kArchiveMembers[i].toStdString();
        EXPECT_EQ(now[2], run.saved[2]);

        // The safety archive holds the data as it was before: four customers, the changed pz.ini.
        const auto before =
            unpackArchive(readWholeFile(run.folder.file(QStringLiteral("12/") + safety.first()))
                              .value_or(QByteArray()));
        ASSERT_TRUE(before);
        EXPECT_EQ((*before)[4], QByteArray("changed pz.ini"));
        ASSERT_TRUE(writeFileAtomic(run.file("before.kvr"), (*before)[2]));
        ASSERT_TRUE(writeFileAtomic(run.file("before.edt"), (*before)[3]));
        TableEngine check;
        ASSERT_TRUE(check.open(run.file("before.kvr"), QStringLiteral("b")));
        EXPECT_EQ(check.recordCount(), 4);
    }
}

// The undo copies and search lists of the old data are gone before the new data goes in: a
// restore that dies once its files are swapped (the next start finishing it) leaves no undo copy
// that would put a record of the old data back over the restored one.
TEST(RestoreData, ACrashAfterTheSwapLeavesNoUndoCopyOfTheOldData) {
    RestoreRun run;
    const QString path = run.writeArchive(run.saved);
    ScriptedDialogs dialogs;
    dialogs.answerYes().answerFile(path);
    Session& session = run.folder.session;
    setRestoreStepHook([](int step) { return step < 12; }); // all nine in place, intent left
    restoreFromBackup(session, dialogs, run.clock);
    setRestoreStepHook({});
    session.engine.closeAll();
    ASSERT_TRUE(finishPendingRestore(run.folder.path()));
    EXPECT_EQ(run.closedFiles()[4], run.saved[4]); // finished forward: the restored data
    for (const char* gone : {"抄表备份", "交费备份", "zhk1", "zhk2"})
        EXPECT_FALSE(QFileInfo::exists(run.file(gone))) << gone;
}

TEST(RestoreData, ARefusedArchiveChangesNothing) {
    RestoreRun shape;
    const QByteArray good = packArchive(shape.saved);
    QList<QByteArray> otherPassword = shape.saved;
    otherPassword[2] = encipherBytes(otherPassword[2], QStringLiteral("other"));
    otherPassword[3] = encipherBytes(otherPassword[3], QStringLiteral("other"));
    QList<QByteArray> junkLedger = shape.saved;
    junkLedger[2] = "not a table";
    QList<QByteArray> noUsers = shape.saved;
    noUsers[0].clear();
    noUsers[1].clear();
    struct Case {
        const char* name;
        QByteArray archive;
        QString message;
    };
    std::vector<Case> cases = {
        {"foreign file", "plain text, never an archive", kNotAnArchiveMessage},
        {"empty file", QByteArray(), kNotAnArchiveMessage},
        {"truncated", good.chopped(9), kNotAnArchiveMessage},
        {"eight members", good.left(good.lastIndexOf("kvrrvk", good.size() - 7) + 6),
         kNotAnArchiveMessage},
        {"ledger of another password", packArchive(otherPassword), kOtherPasswordMessage},
        {"ledger not a table", packArchive(junkLedger), kArchiveTablesBrokenMessage},
        {"no users table", packArchive(noUsers), kArchiveTablesBrokenMessage},
    };
    for (const ForeignTableCase& foreign : kForeignTableCases)
        cases.push_back(
            {foreign.name, packArchive(withForeignTable(shape.saved, foreign)), foreign.refusal});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreRun run;
        const QString path = run.folder.file(QStringLiteral("chosen.bf"));
        ASSERT_TRUE(writeFileAtomic(path, c.archive));
        const QList<QByteArray> before = run.closedFiles();
        ScriptedDialogs dialogs;
        dialogs.answerYes().answerFile(path);

        EXPECT_EQ(restoreFromBackup(run.folder.session, dialogs, run.clock),
                  RestoreResult::Refused);
        EXPECT_EQ(dialogs.texts(Kind::Warn), QStringList{c.message});
        EXPECT_EQ(run.closedFiles(), before);
        EXPECT_TRUE(run.safetyArchives().isEmpty());
        for (const char* kept : {"抄表备份/5", "zhk1"})
            EXPECT_TRUE(QFileInfo::exists(run.file(kept))) << kept;
        EXPECT_FALSE(QFileInfo::exists(run.file("vt-restore-check")));
    }
}

// Ledgers the program itself writes in another shape than a new one restore as well: with the
// order key of a customer inserted before another (format 2), and of an older layout that the
// next start upgrades.
TEST(RestoreData, LedgersOfEveryShapeTheProgramWritesRestore) {
    const struct {
        const char* name;
        std::function<void(const QString& kvr)> change;
    } cases[] = {
        {"order key",
         [](const QString& kvr) {
             TableEngine engine;
             ASSERT_TRUE(engine.open(kvr, kLedgerAlias));
             ASSERT_TRUE(engine.insertBefore(1, {{ledger::用户名称, QStringLiteral("用户0")}}));
         }},
        {"record identities (of undo copies) and the search of 用户编号",
         [](const QString& kvr) {
             TableEngine engine;
             ASSERT_TRUE(engine.open(kvr, kLedgerAlias));
             ASSERT_TRUE(engine.insertBefore(1, {{ledger::用户名称, QStringLiteral("用户0")}}));
             ASSERT_NE(engine.giveIdentity(), 0);
             ASSERT_TRUE(engine.findEqual(ledger::用户编号, QStringLiteral("9"), 2));
         }},
        {"older layout",
         [](const QString& kvr) {
             ASSERT_TRUE(TableEngine::create(kvr, ledgerFields().mid(0, 40)));
             TableEngine engine;
             ASSERT_TRUE(engine.open(kvr, kLedgerAlias));
             ASSERT_TRUE(engine.append({{ledger::用户名称, QStringLiteral("用户0")}}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreRun run;
        QList<QByteArray> members = run.saved;
        {
            TempFolder scratch;
            const QString kvr = scratch.file(kLedgerFile);
            ASSERT_TRUE(writeFileAtomic(kvr, members[2]));
            ASSERT_TRUE(writeFileAtomic(TableEngine::companionPath(kvr), members[3]));
            c.change(kvr);
            members[2] = readWholeFile(kvr).value_or(QByteArray());
            members[3] = readWholeFile(TableEngine::companionPath(kvr)).value_or(QByteArray());
        }
        ScriptedDialogs dialogs;
        dialogs.answerYes().answerFile(run.writeArchive(members));
        ASSERT_EQ(restoreFromBackup(run.folder.session, dialogs, run.clock),
                  RestoreResult::Restored);
        TableEngine& engine = run.folder.session.engine;
        engine.goTo(1);
        EXPECT_EQ(engine.read(ledger::用户名称).toString(), QStringLiteral("用户0"));
    }
}

// Payment, 临时备份, two payments, 恢复数据 from that archive, two more payments: the receipt
// numbers after the restore go on from the ones handed out before it.
TEST(RestoreData, ReceiptNumbersAreNotHandedOutAgain) {
    LedgerFolder folder;
    folder.writeUsersTable(withPasswords(QStringLiteral("1")));
    folder.addCustomer(QStringLiteral("张三"), QStringLiteral("7"), {{ledger::用户欠费, 100.0}});
    Session& session = folder.session;
    const FixedClock clock(at(2026, 12, 13, 15, 30));
    const auto pay = [&] {
        ScriptedDialogs dialogs;
        const PaymentOutcome outcome = postPayment(session, folder.ledgerRecord(1),
                                                   {QStringLiteral("10"), QStringLiteral("10")},
                                                   PaymentTrigger::OkButton, dialogs, clock);
        EXPECT_EQ(outcome.result, PaymentOutcome::Result::Posted);
        return outcome.receipt.text(2, 5).right(8);
    };

    EXPECT_EQ(pay(), QStringLiteral("00000000"));
    ScriptedDialogs backup;
    ASSERT_TRUE(temporaryBackup(session, std::nullopt, backup, clock));
    EXPECT_EQ(pay(), QStringLiteral("00000001"));
    EXPECT_EQ(pay(), QStringLiteral("00000002"));
    ScriptedDialogs restore;
    restore.answerYes().answerFile(folder.file(kNewestBackupFile));
    ASSERT_EQ(restoreFromBackup(session, restore, clock), RestoreResult::Restored);
    EXPECT_EQ(pay(), QStringLiteral("00000003"));
    EXPECT_EQ(pay(), QStringLiteral("00000004"));

    // An archive whose number is ahead of the one in use keeps its own.
    session.engine.closeAll();
    ASSERT_TRUE(writeReceiptNumber(folder.path(), 90));
    ASSERT_TRUE(writeBackupArchive(folder.path(), QStringLiteral("ahead.bf")));
    ASSERT_TRUE(writeReceiptNumber(folder.path(), 6));
    ASSERT_TRUE(session.engine.open(folder.file(kLedgerFile), kLedgerAlias));
    restore.answerYes().answerFile(folder.file(QStringLiteral("ahead.bf")));
    ASSERT_EQ(restoreFromBackup(session, restore, clock), RestoreResult::Restored);
    EXPECT_EQ(pay(), QStringLiteral("00000090"));
}

// Archives the program itself made of another office's folder, whose users table is enciphered
// at rest with another password that the folder's own peizi.ini names: a temporary backup while
// the program runs, and the daily archive of the close. Restored, they come back whole: the
// folder then holds the other office's data and opens with its password.
TEST(RestoreData, AnArchiveOfAFolderWithAnotherPasswordComesBackWhole) {
    const QString otherPassword = QStringLiteral("7391");
    using MakeArchive = QString (*)(LedgerFolder&, const FixedClock&);
    const std::pair<const char*, MakeArchive> cases[] = {
        {"temporary backup",
         [](LedgerFolder& other, const FixedClock& clock) {
             ScriptedDialogs dialogs;
             EXPECT_TRUE(temporaryBackup(other.session, std::nullopt, dialogs, clock));
             return other.file(kNewestBackupFile);
         }},
        {"daily archive of the close",
         [](LedgerFolder& other, const FixedClock& clock) {
             ScriptedDialogs dialogs;
             dialogs.answerYes();
             closingProcedure(other.session, true, std::nullopt, dialogs, clock);
             const QStringList made =
                 QDir(other.file(QStringLiteral("12"))).entryList({QStringLiteral("*.bf")});
             EXPECT_EQ(made.size(), 1);
             return other.file(QStringLiteral("12/") + made.value(0));
         }},
    };
    for (const auto& [name, makeArchive] : cases) {
        SCOPED_TRACE(name);
        LedgerFolder other;
        ASSERT_TRUE(iniWrite(other.file(QStringLiteral("peizi.ini")), QStringLiteral("jmkl"),
                             QStringLiteral("jmkl"), otherPassword));
        other.writeUsersTable(withPasswords(QStringLiteral("9")));
        ASSERT_FALSE(openUsersTableWith(other.path(), QString::fromUtf16(kDefaultAtRestPassword)));
        other.addCustomer(QStringLiteral("外村用户1"), QStringLiteral("901"));
        other.addCustomer(QStringLiteral("外村用户2"), QStringLiteral("902"));
        RestoreRun run;
        const QString archive = makeArchive(other, run.clock);
        const QString path = run.folder.file(QStringLiteral("chosen.bf"));
        ASSERT_TRUE(QFile::copy(archive, path)) << archive.toStdString();

        ScriptedDialogs dialogs;
        dialogs.answerYes().answerFile(path);
        Session& session = run.folder.session;
        ASSERT_EQ(restoreFromBackup(session, dialogs, run.clock), RestoreResult::Restored)
            << dialogs.texts(Kind::Warn).join(u' ').toStdString();
        EXPECT_EQ(session.engine.recordCount(), 2);
        EXPECT_EQ(run.folder.read(2, ledger::用户名称).toString(), QStringLiteral("外村用户2"));
        // The folder is the other office's: its password, its users table; the next start opens
        // both tables.
        EXPECT_EQ(atRestPassword(run.folder.path()), otherPassword);
        session.engine.closeAll();
        TableEngine next;
        EXPECT_TRUE(openUsersTable(next, run.folder.path()));
        EXPECT_TRUE(openLedger(next, run.folder.path()));
        EXPECT_EQ(next.recordCount(), 2);
    }
}

TEST(RestoreData, DecliningOrCancellingLeavesTheTablesOpen) {
    for (bool declined : {true, false}) {
        SCOPED_TRACE(declined);
        RestoreRun run;
        ScriptedDialogs dialogs;
        if (declined)
            dialogs.answerNo();
        else
            dialogs.answerYes().answerCancel();
        EXPECT_EQ(restoreFromBackup(run.folder.session, dialogs, run.clock),
                  declined ? RestoreResult::Declined : RestoreResult::Cancelled);
        EXPECT_EQ(dialogs.texts(Kind::Inform),
                  declined ? QStringList{kRestoreDeclinedMessage} : QStringList());
        EXPECT_TRUE(dialogs.unexpected().isEmpty());
        EXPECT_EQ(run.folder.session.engine.recordNumber(), 2);
        EXPECT_TRUE(QFileInfo::exists(run.file("zhk1")));
    }
}

// After a restore the session holds the restored log and settings: a close writes the restored
// log plus only the lines logged since, never the run's log over it.
TEST(RestoreData, TheSessionTakesTheRestoredLogAndSettings) {
    RestoreRun run;
    QList<QByteArray> members = run.saved;
    {
        ProgramFolder other;
        UsersValues values = withPasswords(QStringLiteral("1"));
        values.unitName = QStringLiteral("城关燃气站");
        values.deadlineDay = QStringLiteral("15");
        values.reminder = 50;
        values.gasLoss = 2.5f;
        other.writeUsersTable(values);
        members[0] = readWholeFile(other.file(QStringLiteral("daik.kvr"))).value_or("?");
        members[1] = readWholeFile(other.file(QStringLiteral("daik.edt"))).value_or("?");
    }
    const QString restoredLog = QStringLiteral("管理员登录    2026年12月1日8时0分0秒\r\n");
    members[5] = toGbk(QStringLiteral("[ys1]\r\nys1=255\r\n[ys2]\r\nys2=65280\r\n"));
    members[7] = toGbk(restoredLog);
    const QString path = run.writeArchive(members);

    Session& session = run.folder.session;
    session.logText = QStringLiteral("the run's log, a month longer\r\n");
    session.backgroundColour = 1;
    session.textColour = 2;
    ScriptedDialogs dialogs;
    dialogs.answerYes().answerFile(path);
    ASSERT_EQ(restoreFromBackup(session, dialogs, run.clock), RestoreResult::Restored);
    EXPECT_EQ(session.logText, restoredLog);
    EXPECT_EQ(session.backgroundColour, 255);
    EXPECT_EQ(session.textColour, 65280);
    EXPECT_EQ(session.unitName, QStringLiteral("城关燃气站"));
    EXPECT_EQ(session.deadlineDayText, QStringLiteral("15"));
    EXPECT_EQ(session.reminderAmount, 50);
    EXPECT_FLOAT_EQ(session.monthlyGasLoss, 2.5f);

    const QDateTime later = at(2026, 12, 13, 16, 0);
    appendLog(session, QStringLiteral("交费"), later);
    ScriptedDialogs closing;
    closing.answerNo();
    closingProcedure(session, false, std::nullopt, closing, FixedClock(later));
    EXPECT_EQ(loadLog(run.folder.path()), restoredLog + logLine(QStringLiteral("交费"), later) +
                                              logLine(QStringLiteral("退出系统"), later));
}

// "取消" in the progress dialog, at the check of the archive or during the safety archive, stops
// the restore with nothing changed and nothing said.
TEST(RestoreData, StoppingTheProgressChangesNothing) {
    // The check of a small archive speaks ten times (its start and each member); the eleventh
    // word is the safety archive's first.
    for (const int stopAt : {1, 11}) {
        SCOPED_TRACE(stopAt);
        RestoreRun run;
        const QString path = run.writeArchive(run.saved);
        const QList<QByteArray> before = run.closedFiles();
        Session& session = run.folder.session;
        ASSERT_TRUE(session.engine.open(run.folder.file(kLedgerFile), kLedgerAlias));
        run.folder.goTo(2);
        int calls = 0;
        const ProgressCallback progress = [&](int done, int total) {
            EXPECT_LE(done, total);
            return ++calls < stopAt;
        };
        ScriptedDialogs dialogs;
        dialogs.answerYes().answerFile(path);
        EXPECT_EQ(restoreFromBackup(session, dialogs, run.clock, progress),
                  RestoreResult::Cancelled);
        EXPECT_EQ(calls, stopAt);
        EXPECT_TRUE(dialogs.texts(Kind::Inform).isEmpty());
        EXPECT_TRUE(dialogs.texts(Kind::Warn).isEmpty());
        EXPECT_EQ(session.engine.recordNumber(), 2);
        EXPECT_EQ(run.closedFiles(), before);
        EXPECT_TRUE(run.safetyArchives().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(run.file("zhk1")));
    }
}

} // namespace
} // namespace vt::test
