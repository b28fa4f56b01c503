// The backup commands through the main window: the temporary backup from the toolbar, the
// removable-drive backup onto a folder standing in for a drive, the restore of an archive over
// the current data, and the role rule that keeps operators away from the restore.
#include "app/login.h"
#include "app/session.h"
#include "backup/drive_backup.h"
#include "backup/restore_data.h"
#include "backup/temporary_backup.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "support/temp_folder.h"
// moc cannot read the ledger's field names; the compiler can.
#ifndef Q_MOC_RUN
#include "store/customer_ledger.h"
#include "store/users_table.h"
#endif
#include "ui/main_window.h"

#include <QDir>
#include <QtTest>

using namespace vt;

namespace {

using Kind = ScriptedDialogs::Kind;

struct Run {
    Run() {
        session.programFolder = folder.path();
        session.roleName = kAdministratorRole;
        session.readingPauseMs = 0;
        clock.set(QDateTime(QDate(2026, 12, 13), QTime(15, 30)));
        // A program folder always has its users table; an archive without one is refused.
        TableEngine users;
        if (!createUsersTable(users, folder.path()) || !sealUsersTable(users, folder.path()))
            qFatal("users table not made");
    }
    void addCustomer(int i) {
        TableEngine& engine = session.engine;
        engine.setCurrent(kLedgerAlias);
        QVERIFY(engine.append({{ledger::用户名称, QStringLiteral("用户%1").arg(i)},
                               {ledger::用户编号, QString::number(i)}}));
    }
    int records() {
        session.engine.setCurrent(kLedgerAlias);
        return session.engine.recordCount();
    }

    test::TempFolder folder;
    Session session;
    ScriptedDialogs dialogs;
    FixedClock clock;
};

} // namespace

class MainWindowBackupsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void temporaryBackupThenRestore() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        for (int i = 1; i <= 3; ++i)
            run.addCustomer(i);

        // The toolbar's button makes "临时备份.bf" of the three customers.
        QAction* button = window.toolbarButton(MainWindow::TemporaryBackupButton);
        QVERIFY(button && button->isEnabled());
        button->trigger();
        QCOMPARE(run.dialogs.texts(Kind::Inform).last(), kTemporaryBackupDoneMessage);
        QVERIFY(fileExists(run.folder.file(kNewestBackupFile)));
        QVERIFY(fileExists(run.folder.file(kTemporaryBackupNoteFile)));
        QCOMPARE(run.records(), 3);

        // A fourth customer, search lists on disk, then the archive restored over them.
        run.addCustomer(4);
        run.session.engine.goTo(2);
        QVERIFY(writeFileAtomic(run.folder.file(QStringLiteral("zhk1")), "stale"));
        run.dialogs.answerYes().answerFile(run.folder.file(kNewestBackupFile));
        window.runCommand(CommandId::RestoreData, CommandPlace::Menu);
        QVERIFY(run.dialogs.unexpected().isEmpty());
        QCOMPARE(run.dialogs.texts(Kind::Warn), QStringList());
        QVERIFY(run.dialogs.texts(Kind::Inform).last().startsWith(kRestoredMessage));
        QCOMPARE(run.records(), 3);
        QCOMPARE(run.session.returnPosition, 2);
        QVERIFY(!fileExists(run.folder.file(QStringLiteral("zhk1"))));
        QCOMPARE(QDir(run.folder.file(QStringLiteral("12"))).entryList(QDir::Files).size(), 1);

        // A foreign file is refused and changes nothing.
        QVERIFY(writeFileAtomic(run.folder.file(QStringLiteral("foreign.bf")), "foreign"));
        run.dialogs.answerYes().answerFile(run.folder.file(QStringLiteral("foreign.bf")));
        window.runCommand(CommandId::RestoreData, CommandPlace::Menu);
        QCOMPARE(run.dialogs.texts(Kind::Warn).last(), kNotAnArchiveMessage);
        QCOMPARE(run.records(), 3);
    }

    void viewingDisablesTheWritingCommandsUntilARestore() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        run.addCustomer(1);
        window.runCommand(CommandId::TemporaryBackup, CommandPlace::Toolbar);
        run.addCustomer(2);

        run.dialogs.answerFile(run.folder.file(kNewestBackupFile));
        window.runCommand(CommandId::ViewBackup, CommandPlace::Menu);
        QCOMPARE(run.dialogs.texts(Kind::Inform).last(), QStringLiteral("您载入的是的备份数据"));
        QVERIFY(run.session.showingBackup);
        QCOMPARE(run.records(), 1);
        QVERIFY(window.windowTitle().contains(QStringLiteral("查阅备份数据")));
        for (CommandId id : {CommandId::AddCustomer, CommandId::Payment, CommandId::MonthReading,
                             CommandId::TemporaryBackup})
            QVERIFY(!window.isCommandEnabled(id));
        QVERIFY(window.isCommandEnabled(CommandId::RestoreData));

        // A restore of the same archive: the program folder's data is the archive's, and the
        // commands are back.
        run.dialogs.answerYes().answerFile(run.folder.file(kNewestBackupFile));
        window.runCommand(CommandId::RestoreData, CommandPlace::Menu);
        QVERIFY(run.dialogs.unexpected().isEmpty());
        QVERIFY(!run.session.showingBackup);
        QCOMPARE(run.records(), 1);
        QVERIFY(window.isCommandEnabled(CommandId::AddCustomer));
        QVERIFY(!QFileInfo::exists(run.folder.file(QStringLiteral("temp"))));
    }

    void driveBackupOntoTheLastDrive() {
        Run run;
        test::TempFolder drive;
        setRemovableDriveFinder([&] { return QStringList{drive.path()}; });
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        run.addCustomer(1);
        window.runCommand(CommandId::DriveBackup, CommandPlace::Menu);
        setRemovableDriveFinder({});
        QCOMPARE(run.dialogs.texts(Kind::Inform).last(), kDriveBackupMovedMessage);
        QCOMPARE(QDir(drive.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("U盘备份2026年12月13日15时30分0秒.bf")});
        QVERIFY(!fileExists(run.folder.file(kDriveBackupFile)));
        QCOMPARE(run.records(), 1);
    }

    void operatorsCannotRestore() {
        Run run;
        run.session.roleName = kOperatorOneRole;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        QVERIFY(!window.isCommandEnabled(CommandId::RestoreData));
        QVERIFY(window.isCommandEnabled(CommandId::TemporaryBackup));
    }
};

QTEST_MAIN(MainWindowBackupsTest)
#include "main_window_backups_test.moc"
