// Every operation that rebuilds or swaps files, killed (SIGKILL, in a separate vt_driver process)
// at each step its step hook names: the next start opens the folder, finishes or takes back the
// interrupted change, and the ledger holds the data of before the operation or of after it, whole.

#include "app/startup.h"
#include "billing/undo_copy.h"
#include "platform/cipher.h"
#include "platform/ini_file.h"
#include "reliability/driver.h"
#include "reliability/reliability_test_support.h"
#include "session/program_settings.h"
#include "store/at_rest_password.h"
#include "store/customer_ledger.h"
#include "store/users_table.h"
#include "support/must.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace vt::test {
namespace {

constexpr int kCustomers = 12;

struct DriverRun {
    bool killed = false; // ended by SIGKILL
    int exitCode = -1;
    QString output;
};

// Runs vt_driver on `folder` with `script`, in a process of its own; `crashAtStart` arms a crash
// before the program's start ("KIND N").
DriverRun runDriver(const QString& folder, const QString& script,
                    const QString& crashAtStart = {}) {
    QTemporaryDir scripts;
    const QString scriptPath = scripts.filePath(QStringLiteral("script.txt"));
    EXPECT_TRUE(writeScript(scriptPath, script));
    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!crashAtStart.isEmpty())
        environment.insert(QStringLiteral("VT_DRIVER_CRASH"), crashAtStart);
    driver.setProcessEnvironment(environment);
    driver.start(QStringLiteral(VELTRANE_DRIVER), {folder, scriptPath});
    DriverRun run;
    if (!driver.waitForFinished(120000))
        return run;
    run.killed = driver.exitStatus() == QProcess::CrashExit;
    run.exitCode = driver.exitCode();
    run.output = QString::fromUtf8(driver.readAllStandardOutput());
    return run;
}

// What a start finds: every field and memo of every ledger record, or the reason it did not
// open or what it found amiss (startAndReadLedger).
QString startAndRead(const QString& folder) {
    const StartFindings found = startAndReadLedger(folder);
    return found.problem.isEmpty() ? found.ledger : found.problem;
}

// Every field of ledger record `record` of `folder` as text, "|" after each; empty when the ledger
// does not open.
QString ledgerRecordText(const QString& folder, int record) {
    TableEngine engine;
    if (!openLedger(engine, folder) || record > engine.recordCount())
        return {};
    engine.goTo(record);
    QString text;
    for (int field = 1; field <= ledger::kFieldCount; ++field)
        text += engine.read(field).toString() + u'|';
    return text;
}

// The record that the payment undo copy of ledger record `record` holds, as ledgerRecordText
// gives it; empty when there is no copy, "torn" when it does not open as a copy of one ledger
// record.
QString paymentUndoCopyText(const QString& folder, int record) {
    Driver program(folder);
    QString error;
    if (!program.start(error))
        return QStringLiteral("no start: ") + error;
    TableEngine& engine = program.session().engine;
    must(engine.setCurrent(kLedgerAlias));
    if (record > engine.recordCount())
        return QStringLiteral("no record");
    const UndoCopySearch search =
        findUndoCopy(program.session(), ledgerRecordAt(engine, record), kPaymentUndoFolder);
    if (search.result == UndoCopySearch::Result::Missing)
        return {};
    if (search.result == UndoCopySearch::Result::Unreadable ||
        search.copy.values.size() != ledger::kFieldCount)
        return QStringLiteral("torn");
    QString text;
    for (const auto& [field, value] : search.copy.values)
        text += value.toString() + u'|';
    return text;
}

// True when startAndRead read the ledger: not the reason the start or a check failed.
bool isLedgerContent(const QString& read) {
    return read.contains(u'|') && !read.startsWith(QStringLiteral("no start")) &&
           !read.startsWith(QStringLiteral("a swap")) && !read.startsWith(QStringLiteral("the ")) &&
           !read.startsWith(QStringLiteral("no users"));
}

// A program folder with village groups, a small generated ledger, the users table, and the
// main window's caches.
class CrashPoints : public ProgramFolderCopies {
protected:
    static void SetUpTestSuite() {
        base_ = new QTemporaryDir;
        village_ = makeBaseFolder(base_->path(), kCustomers);
        baseStarted_ = runDriver(base_->path(), QStringLiteral("caches\n")).output;
    }
    static void TearDownTestSuite() {
        delete base_;
        base_ = nullptr;
    }

    // A copy of the base folder with `setup` run in it.
    QString prepared(const QString& setup) {
        const QString folder = work_.filePath(QString::number(++copies_));
        EXPECT_TRUE(copyFolder(base_->path(), folder));
        if (!setup.isEmpty()) {
            const DriverRun run = runDriver(folder, setup);
            EXPECT_FALSE(run.output.contains(QStringLiteral("failed"))) << run.output.toStdString();
            EXPECT_FALSE(run.output.contains(QStringLiteral("refused")))
                << run.output.toStdString();
        }
        return folder;
    }

    // Kills `operation` at every step of `steps` through the hook `kind` and checks each time;
    // `alsoCheck` is called with the folder the operation started from and each folder after it
    // (whether the operation ran whole).
    void killAtEachStep(const QString& setup, const QString& operation, const QString& kind,
                        int steps,
                        const std::function<void(const QString& ready, const QString& folder,
                                                 bool whole)>& alsoCheck = {}) {
        ASSERT_TRUE(baseStarted_.startsWith(QStringLiteral("started")))
            << baseStarted_.toStdString();
        const QString ready = prepared(setup);
        const QString before = copied(ready);
        const QString after = copied(ready);
        const DriverRun whole = runDriver(after, operation);
        ASSERT_TRUE(whole.output.contains(QStringLiteral("committed")))
            << whole.output.toStdString();
        const QString old = startAndRead(before);
        const QString done = startAndRead(after);
        ASSERT_NE(old, done);
        if (alsoCheck)
            alsoCheck(ready, after, true);
        for (int step = 1; step <= steps; ++step) {
            SCOPED_TRACE(kind.toStdString() + " step " + std::to_string(step));
            const QString folder = copied(ready);
            const DriverRun run =
                runDriver(folder, QStringLiteral("crash %1 %2\n").arg(kind).arg(step) + operation);
            EXPECT_TRUE(run.killed) << run.output.toStdString();
            const QString found = startAndRead(folder);
            EXPECT_TRUE(found == old || found == done) << found.left(300).toStdString();
            if (alsoCheck)
                alsoCheck(ready, folder, false);
        }
    }

    static inline QTemporaryDir* base_ = nullptr;
    static inline QString village_;
    static inline QString baseStarted_;
};

TEST_F(CrashPoints, IdReorderSwapsTheSortedLedger) {
    killAtEachStep({}, QStringLiteral("reorder\n"), QStringLiteral("replace"), 6);
}

// The payment's undo copy is replaced whole (a pair swap) before the ledger changes: killed at each
// step of that swap, the ledger is as before, and the copy, when there, opens and holds the
// customer's record as it was before the payment; after the whole payment it is there.
TEST_F(CrashPoints, UndoCopyOfAPaymentIsMadeBeforeTheLedgerChanges) {
    const auto copyHoldsTheRecordBefore = [this](const QString& ready, const QString& folder,
                                                 bool whole) {
        const QString record = ledgerRecordText(copied(ready), 4);
        ASSERT_FALSE(record.isEmpty());
        const QString copy = paymentUndoCopyText(folder, 4);
        if (whole)
            EXPECT_NE(copy, QString()) << "no undo copy after the payment";
        if (!copy.isEmpty())
            EXPECT_EQ(copy.toStdString(), record.toStdString());
    };
    killAtEachStep({}, QStringLiteral("payment #4 30\n"), QStringLiteral("replace"), 6,
                   copyHoldsTheRecordBefore);
}

TEST_F(CrashPoints, CancelPaymentAndCancelReadingPutTheRecordBackWhole) {
    killAtEachStep(QStringLiteral("payment #2 50\n"), QStringLiteral("cancel-payment #2\n"),
                   QStringLiteral("billing"), 4);
    killAtEachStep(QStringLiteral("answer yes\nreading #2 99999\n"),
                   QStringLiteral("cancel-reading #2\n"), QStringLiteral("billing"), 4);
}

TEST_F(CrashPoints, RestoreSwapsAllNineFilesOrNone) {
    killAtEachStep(QStringLiteral("backup\npayment #5 40\n"),
                   QStringLiteral("restore 临时备份.bf\n"), QStringLiteral("restore"), 14);
}

// Deleting (mark and pack) and inserting before a customer (order key) are one transaction each
// (a crash inside one: record_table_test, ledger_insert_test); a crash right after the commit,
// before any window has rebuilt its lists, finds no cache that still names customers by their old
// positions.
TEST_F(CrashPoints, ACrashAfterMovingRecordsLeavesNoStaleCache) {
    const QString steps[] = {
        QStringLiteral("delete #3\n"),
        QStringLiteral("insert #2 name=新户乙 number=N901 address=%1 reading=0 date=20090301\n")
            .arg(village_),
        QStringLiteral("reorder\n"),
    };
    for (const QString& step : steps) {
        SCOPED_TRACE(step.toStdString());
        const QString folder = prepared({});
        const QString whole = copied(folder);
        ASSERT_TRUE(runDriver(whole, step).output.contains(QStringLiteral("committed")));
        const QString done = startAndRead(whole);
        ASSERT_TRUE(isLedgerContent(done)) << done.toStdString();
        const DriverRun run = runDriver(folder, step + QStringLiteral("crash now\n"));
        EXPECT_TRUE(run.killed);
        EXPECT_TRUE(run.output.contains(QStringLiteral("committed"))) << run.output.toStdString();
        // The folder starts, no cache names a customer at an old position, and the data is that
        // of after the step.
        const QString found = startAndRead(folder);
        EXPECT_TRUE(isLedgerContent(found)) << found.toStdString();
        EXPECT_EQ(found, done);
    }
}

// The upgrade of a ledger of an older layout runs at the start: killed at each step of its swap,
// the next start still finds every value.
TEST_F(CrashPoints, LedgerUpgradeAtStart) {
    const QString folder = prepared({});
    const QString ledgerPath = QDir(folder).filePath(kLedgerFile);
    // An older layout: the last five fields missing.
    {
        TableEngine engine;
        ASSERT_TRUE(engine.open(ledgerPath, QStringLiteral("new")));
        ASSERT_TRUE(engine.copyMatching(QDir(folder).filePath(QStringLiteral("old.kvr")), {}, [] {
            QStringList names;
            const FieldList fields = ledgerFields();
            for (int i = 0; i < ledger::kFieldCount - 5; ++i)
                names << fields.at(i).name;
            return names;
        }()));
    }
    ASSERT_TRUE(
        TableEngine::replacePair(ledgerPath, QDir(folder).filePath(QStringLiteral("old.kvr"))));
    const QString upgraded = work_.filePath(QStringLiteral("upgraded"));
    ASSERT_TRUE(copyFolder(folder, upgraded));
    const QString expected = startAndRead(upgraded);
    ASSERT_FALSE(expected.startsWith(QStringLiteral("no start")));
    for (int step = 1; step <= 6; ++step) {
        SCOPED_TRACE(step);
        const QString copy = work_.filePath(QStringLiteral("upgrade%1").arg(step));
        ASSERT_TRUE(copyFolder(folder, copy));
        const DriverRun run = runDriver(copy, {}, QStringLiteral("replace %1").arg(step));
        EXPECT_TRUE(run.killed) << run.output.toStdString();
        EXPECT_EQ(startAndRead(copy), expected);
    }
}

// The ledger and the users table are enciphered and deciphered one file after the other (each
// file replaced atomically): a crash between the two files of a table leaves one of each kind,
// and the next start still opens both tables whole.
TEST_F(CrashPoints, CipherOfOneFileOfATableOnly) {
    const QString folder = prepared({});
    const QString expected = startAndRead(folder);
    const DriverRun closed = runDriver(folder, QStringLiteral("close\n"));
    ASSERT_TRUE(closed.output.contains(QStringLiteral("committed close")));
    const QString kvr = QDir(folder).filePath(kLedgerFile);
    const QString edt = TableEngine::companionPath(kvr);
    const QString users = QDir(folder).filePath(kUsersFile);
    const QString usersMemo = TableEngine::companionPath(users);
    for (const QString& file : {kvr, edt, users, usersMemo})
        ASSERT_TRUE(isEnciphered(file)) << file.toStdString();
    for (const QString& half : {kvr, edt, users, usersMemo}) {
        SCOPED_TRACE(half.toStdString());
        const QString copy = work_.filePath(QFileInfo(half).fileName());
        ASSERT_TRUE(copyFolder(folder, copy));
        const QString path = QDir(copy).filePath(QFileInfo(half).fileName());
        ASSERT_TRUE(decipherFile(path, atRestPassword(copy).value()));
        EXPECT_EQ(startAndRead(copy), expected);
    }
}

// Settings files are rewritten whole (temporary file, sync, rename): a program killed while it
// saves settings again and again leaves a file whose every value is one save's, whole.
TEST_F(CrashPoints, SettingsFileKilledWhileSavedReadsWhole) {
    const QString folder = prepared({});
    // The file holds more than the place: the at-rest password, which must never be lost.
    const QString settings = QDir(folder).filePath(QStringLiteral("peizi.ini"));
    iniWrite(settings, QStringLiteral("jmkl"), QStringLiteral("jmkl"),
             QString::fromUtf16(kDefaultAtRestPassword));
    saveMainWindowPosition(folder, 1000, 1000);
    QString script;
    for (int i = 1; i <= 400; ++i)
        script += QStringLiteral("position %1 %1\n").arg(1000 + i);
    for (int delay : {150, 250, 350, 450, 600}) {
        SCOPED_TRACE(delay);
        QTemporaryDir scripts;
        const QString scriptPath = scripts.filePath(QStringLiteral("s.txt"));
        ASSERT_TRUE(writeScript(scriptPath, script));
        QProcess driver;
        driver.start(QStringLiteral(VELTRANE_DRIVER), {folder, scriptPath});
        if (!driver.waitForFinished(delay))
            driver.kill(); // SIGKILL
        driver.waitForFinished(30000);
        const WindowGeometry place = mainWindowPosition(folder);
        // The file is there whole, with every key; each value is one save's; the two are saved
        // one after the other, so the top may be one save behind.
        EXPECT_TRUE(QFile::exists(settings));
        EXPECT_EQ(iniRead(settings, QStringLiteral("jmkl"), QStringLiteral("jmkl"), {}),
                  QString::fromUtf16(kDefaultAtRestPassword));
        EXPECT_TRUE(place.left >= 1000 && place.left <= 1400) << place.left;
        EXPECT_TRUE(place.top == place.left || place.top == place.left - 1)
            << place.left << " " << place.top;
    }
}

} // namespace
} // namespace vt::test
