// The backup commands through the main window: the temporary backup from the toolbar, the
// removable-drive backup onto a folder standing in for a drive, the restore of an archive over
// the current data, the role rule that keeps operators away from the restore, and every command
// left enabled while a backup is viewed, none of which may write the program folder's data.
#include "app/login.h"
#include "backup/drive_backup.h"
#include "backup/restore_data.h"
#include "backup/temporary_backup.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "session/session.h"
#include "store/log_file.h"
#include "support/must.h"
#include "support/program_folder.h"
#include "support/temp_folder.h"
// moc cannot read the ledger's field names; the compiler can.
#ifndef Q_MOC_RUN
#include "store/customer_ledger.h"
#include "store/users_table.h"
#endif
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QtTest>

using namespace vt;

namespace {

using Kind = ScriptedDialogs::Kind;

struct Run : test::ProgramRun {
    Run() : test::ProgramRun(kAdministratorRole, QDateTime(QDate(2026, 12, 13), QTime(15, 30))) {
        // A program folder always has its users table; an archive without one is refused.
        test::writeBlankUsersTable(folder.path());
    }
    void addCustomer(int i) {
        TableEngine& engine = session.engine;
        must(engine.setCurrent(kLedgerAlias));
        QVERIFY(engine.append({{ledger::用户名称, QStringLiteral("用户%1").arg(i)},
                               {ledger::用户编号, QString::number(i)}}));
    }
    int records() {
        must(session.engine.setCurrent(kLedgerAlias));
        return session.engine.recordCount();
    }
};

// Says Yes to every question and types "1" into every box, so that a command which could write
// goes all the way; an open-file dialog gives `file` (empty: cancelled), a save dialog is
// cancelled.
class AgreeingDialogs : public Dialogs {
public:
    QString file;

    void inform(const QString&, const QString&) override {}
    void warn(const QString&, const QString&) override {}
    bool askYesNo(const QString&, const QString&) override { return true; }
    bool askYesNoWarning(const QString&, const QString&) override { return true; }
    Answer askYesNoCancel(const QString&, const QString&) override { return Answer::Yes; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override {
        return QStringLiteral("1");
    }
    std::optional<double> inputNumber(const QString&, const QString&, double, int) override {
        return 1.0;
    }
    std::optional<int> inputInteger(const QString&, const QString&, int, int minimum,
                                    int) override {
        return minimum;
    }
    QString openFile(const QString&, const QString&) override { return file; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
};

// The files of a folder (not its subfolders) with their bytes; the list tables ("qd*", "id"),
// which the lists and reports write for the table browser and nobody keeps, left out.
QHash<QString, QByteArray> filesOf(const QString& folder) {
    QHash<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        if (name.startsWith(QStringLiteral("qd")) || name.startsWith(QStringLiteral("id.")))
            continue;
        files[name] = readWholeFile(QDir(folder).filePath(name)).value_or("?");
    }
    return files;
}

QString cell(const MainWindow& window, int row, int column) {
    return window.grid()->sheet().text(row, column);
}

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
        window.runCommand(CommandId::TemporaryBackup, CommandPlace::Menu);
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

    // Every role against the four backup commands, in every place each is shown.
    void backupCommandsByRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("enabled");
        const struct {
            CommandId id;
            const char* name;
            bool forOperators;
        } commands[] = {{CommandId::ViewBackup, "查阅数据", true},
                        {CommandId::RestoreData, "恢复数据", false},
                        {CommandId::TemporaryBackup, "临时备份", true},
                        {CommandId::DriveBackup, "U 盘备份", true}};
        for (const QString& role : {kAdministratorRole, kOperatorOneRole, kOperatorTwoRole}) {
            for (const auto& c : commands) {
                const bool enabled = role == kAdministratorRole || c.forOperators;
                QTest::addRow("%s %s", qUtf8Printable(role), c.name)
                    << role << int(c.id) << enabled;
            }
        }
    }
    void backupCommandsByRole() {
        QFETCH(QString, role);
        QFETCH(int, command);
        QFETCH(bool, enabled);
        Run run;
        run.session.roleName = role;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        const auto id = CommandId(command);
        QCOMPARE(window.isCommandEnabled(id), enabled);
        QVERIFY(!window.actionsFor(id).isEmpty());
        for (QAction* view : window.actionsFor(id))
            QCOMPARE(view->isEnabled(), enabled);
        // A disabled command does nothing, even when run directly.
        if (!enabled) {
            window.runCommand(id, CommandPlace::Menu);
            QVERIFY(run.dialogs.calls().isEmpty());
        }
    }

    // After a restore the window and the session show the restored data: its unit name in the
    // caption, its colours; and closing writes the restored log plus the lines logged since.
    void restoreThenCloseKeepsTheRestoredLog() {
        Run run;
        const QString restoredLog = QStringLiteral("管理员登录    2026年12月1日8时0分0秒\r\n");
        QVERIFY(writeFileAtomic(run.folder.file(kLogFile), toGbk(restoredLog)));
        QVERIFY(writeFileAtomic(run.folder.file(QStringLiteral("peizi.ini")),
                                toGbk(QStringLiteral("[ys1]\r\nys1=255\r\n"))));
        {
            MainWindow maker(run.session, run.dialogs, run.clock);
            maker.prepare();
            run.addCustomer(1);
            maker.runCommand(CommandId::TemporaryBackup, CommandPlace::Menu);
            run.session.engine.closeAll();
        }
        // This run: another log and colour.
        QVERIFY(writeFileAtomic(run.folder.file(QStringLiteral("peizi.ini")),
                                toGbk(QStringLiteral("[ys1]\r\nys1=0\r\n"))));
        run.session.logText = QStringLiteral("this run's log\r\n");
        run.session.backgroundColour = 0;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        run.addCustomer(2);

        run.dialogs.answerYes().answerFile(run.folder.file(kNewestBackupFile));
        window.runCommand(CommandId::RestoreData, CommandPlace::Menu);
        QVERIFY(run.dialogs.texts(Kind::Inform).last().startsWith(kRestoredMessage));
        QCOMPARE(run.session.logText, restoredLog);
        QCOMPARE(run.session.backgroundColour, 255);
        QCOMPARE(run.records(), 1);

        run.dialogs.answerNo(); // the daily archive
        window.close();
        QVERIFY(run.dialogs.unexpected().isEmpty());
        QCOMPARE(loadLog(run.folder.path()),
                 restoredLog + logLine(QStringLiteral("退出系统"), run.clock.now()));
    }

    // With a backup viewed: the fee preview shows the viewed record, and every command still
    // enabled, run with Yes to every question, leaves the program folder's files byte for byte
    // as they were; so does the closing procedure (but its log line and the enciphering).
    void everyEnabledCommandLeavesTheProgramFolderAlone() {
        Run run;
        QVERIFY(writeFileAtomic(run.folder.file(QStringLiteral("pz.ini")),
                                toGbk(QStringLiteral("[用户]\r\nyy=用户\r\n"))));
        MainWindow maker(run.session, run.dialogs, run.clock);
        maker.prepare();
        run.addCustomer(1);
        run.addCustomer(2);
        maker.runCommand(CommandId::TemporaryBackup, CommandPlace::Menu);
        QVERIFY(QDir().mkpath(run.folder.file(QStringLiteral("9"))));
        QVERIFY(QFile::rename(run.folder.file(kNewestBackupFile),
                              run.folder.file(QStringLiteral("9/2026年9月8日.bf"))));
        // The program folder's own data moves on: a third customer, another name for the first.
        run.addCustomer(3);
        run.session.engine.goTo(1);
        QVERIFY(run.session.engine.modify({{ledger::用户名称, QStringLiteral("现在的名字")}}));
        for (const char* name : {"sxk", "zhk1", "zhk2", "编号.txt"})
            QVERIFY(writeFileAtomic(run.folder.file(QString::fromUtf8(name)), "live"));
        run.session.engine.closeAll();

        AgreeingDialogs agreeing;
        test::TempFolder drive;
        setRemovableDriveFinder([&] { return QStringList{drive.path()}; });
        MainWindow window(run.session, agreeing, run.clock);
        window.prepare();
        const QHash<QString, QByteArray> before = filesOf(run.folder.path());

        agreeing.file = run.folder.file(QStringLiteral("9/2026年9月8日.bf"));
        window.runCommand(CommandId::ViewBackup, CommandPlace::Menu);
        agreeing.file.clear();
        QCOMPARE(run.session.viewedBackupName, QStringLiteral("2026年9月8日.bf"));
        QVERIFY(window.windowTitle().contains(QStringLiteral("2026年9月8日.bf")));
        QCOMPARE(run.records(), 2);
        window.selectCustomer(1);
        QCOMPARE(cell(window, 3, 2), QStringLiteral("用户1"));

        // Modal windows a command opens are closed as soon as they show.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(20);
        QStringList ran;
        for (int i = 0; i < kCommandCount; ++i) {
            const auto id = CommandId(i);
            if (id == CommandId::CloseProgram || id == CommandId::RestoreData ||
                !window.isCommandEnabled(id))
                continue;
            for (CommandPlace place : {CommandPlace::Menu, CommandPlace::TreeMenu}) {
                window.selectCustomer(1);
                window.runCommand(id, place);
            }
            ran << QString::number(i);
            QVERIFY2(run.session.showingBackup, qPrintable(ran.last()));
        }
        closer.stop();
        QVERIFY2(ran.size() >= 15, qPrintable(ran.join(u' ')));

        window.closeProgram();
        setRemovableDriveFinder({});
        QVERIFY(!QFileInfo::exists(run.folder.file(QStringLiteral("temp"))));
        QVERIFY(decipherLedgerFiles(run.folder.path()));
        const QHash<QString, QByteArray> after = filesOf(run.folder.path());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() == kLogFile)
                continue; // the closing procedure's own line, checked below
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        }
        QVERIFY(after.value(kLogFile).startsWith(before.value(kLogFile)));
        // No archive of the day was made of the viewed data.
        QVERIFY(QDir(run.folder.file(QStringLiteral("12"))).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(MainWindowBackupsTest)
#include "main_window_backups_test.moc"
