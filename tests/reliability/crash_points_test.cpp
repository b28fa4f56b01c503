// Every operation that rebuilds or swaps files, killed (SIGKILL, in a separate vt_driver process)
// at each step its step hook names: the next start opens the folder, finishes or takes back the
// interrupted change, and the ledger holds the data of before the operation or of after it, whole.

#include "reliability/driver.h"
#include "synthetic_ledger.h"

#include "app/village_groups.h"
#include "backup/restore_swap.h"
#include "platform/at_rest_password.h"
#include "platform/cipher.h"
#include "platform/ini_file.h"
#include "store/customer_ledger.h"
#include "store/search_index.h"
#include "store/tree_cache.h"
#include "store/users_table.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vt::test {
namespace {

constexpr int kCustomers = 12;

bool copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
            return false;
    }
    return true;
}

struct DriverRun {
    bool killed = false; // ended by SIGKILL
    int exitCode = -1;
    QString output;
};

// Runs vt_driver on `folder` with `script`, in a process of its own; `crashAtStart` arms a crash
// before the program's start ("KIND N").
DriverRun runDriver(const QString& folder, const QString& script, const QString& crashAtStart = {}) {
    QTemporaryDir scripts;
    const QString scriptPath = scripts.filePath(QStringLiteral("script.txt"));
    QFile file(scriptPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    file.close();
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
// open. The position caches, where present, must name the customers at their positions.
QString startAndRead(const QString& folder) {
    Driver driver(folder);
    QString error;
    if (!driver.start(error))
        return QStringLiteral("no start: ") + error;
    TableEngine& engine = driver.session().engine;
    if (!engine.isOpen(kUsersAlias))
        return QStringLiteral("no users table");
    if (TableEngine::exists(QDir(folder).filePath(kLedgerFile) + QStringLiteral(".swap")) ||
        QFile::exists(QDir(folder).filePath(kRestoreIntentFile)))
        return QStringLiteral("a swap is still pending after the start");
    engine.setCurrent(kLedgerAlias);
    QStringList names{QString()};
    QString content;
    engine.readRecords(1, engine.recordCount(), [&](int, const RecordView& record) {
        names << record.value(ledger::用户名称).toString();
        for (int field = 1; field <= ledger::kFieldCount; ++field)
            content += (engine.field(field).type == FieldType::Memo
                            ? record.memo(field)
                            : record.value(field).toString()) +
                       u'|';
        content += u'\n';
        return true;
    });
    const auto index = readSearchIndex(QDir(folder).filePath(kNameIndexFile));
    for (const SearchEntry& entry : index.value_or(QList<SearchEntry>{}))
        if (names.value(entry.recordNumber) != entry.text)
            return QStringLiteral("the name index names ") + entry.text + QStringLiteral(" at ") +
                   QString::number(entry.recordNumber);
    const auto tree = readTreeCache(QDir(folder).filePath(kTreeCacheFile));
    for (const TreeCacheItem& village : tree.value_or(QList<TreeCacheItem>{}))
        for (const TreeCacheItem& customer : village.children)
            if (names.value(customer.value) != customer.text)
                return QStringLiteral("the tree cache names ") + customer.text +
                       QStringLiteral(" at ") + QString::number(customer.value);
    return content;
}

// A program folder with village groups, a small generated ledger, the users table, and the
// main window's caches.
class CrashPoints : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        base_ = new QTemporaryDir;
        const QString folder = base_->path();
        const QStringList groups = bench::villageGroupNames(2);
        for (const QString& group : groups)
            iniWrite(QDir(folder).filePath(kVillageGroupFile), group, kVillageGroupKey, group);
        bench::generateLedger(QDir(folder).filePath(kLedgerFile), kCustomers, 2, 7);
        village_ = groups.at(0);
        baseStarted_ = runDriver(folder, QStringLiteral("caches\n")).output;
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
            EXPECT_FALSE(run.output.contains(QStringLiteral("refused"))) << run.output.toStdString();
        }
        return folder;
    }

    // Kills `operation` at every step of `steps` through the hook `kind` and checks each time.
    void killAtEachStep(const QString& setup, const QString& operation, const QString& kind,
                        int steps) {
        ASSERT_TRUE(baseStarted_.startsWith(QStringLiteral("started"))) << baseStarted_.toStdString();
        const QString before = prepared(setup);
        const QString after = prepared(setup);
        const DriverRun whole = runDriver(after, operation);
        ASSERT_TRUE(whole.output.contains(QStringLiteral("committed"))) << whole.output.toStdString();
        const QString old = startAndRead(before);
        const QString done = startAndRead(after);
        ASSERT_NE(old, done);
        for (int step = 1; step <= steps; ++step) {
            SCOPED_TRACE(kind.toStdString() + " step " + std::to_string(step));
            const QString folder = prepared(setup);
            const DriverRun run = runDriver(
                folder, QStringLiteral("crash %1 %2\n").arg(kind).arg(step) + operation);
            EXPECT_TRUE(run.killed) << run.output.toStdString();
            const QString found = startAndRead(folder);
            EXPECT_TRUE(found == old || found == done) << found.left(300).toStdString();
        }
    }

    static inline QTemporaryDir* base_ = nullptr;
    static inline QString village_;
    static inline QString baseStarted_;
    QTemporaryDir work_;
    int copies_ = 0;
};

TEST_F(CrashPoints, InsertBeforeSwapsTheWholeLedger) {
    killAtEachStep({},
                   QStringLiteral("insert #3 name=新户甲 number=N900 address=%1 reading=0 "
                                  "date=20090301\n")
                       .arg(village_),
                   QStringLiteral("replace"), 6);
}

TEST_F(CrashPoints, IdReorderSwapsTheSortedLedger) {
    killAtEachStep({}, QStringLiteral("reorder\n"), QStringLiteral("replace"), 6);
}

TEST_F(CrashPoints, UndoCopyOfAPaymentIsMadeBeforeTheLedgerChanges) {
    killAtEachStep({}, QStringLiteral("payment #4 30\n"), QStringLiteral("replace"), 6);
}

TEST_F(CrashPoints, PaymentAndReadingCommitWhole) {
    killAtEachStep({}, QStringLiteral("payment #4 30\n"), QStringLiteral("billing"), 5);
    killAtEachStep({}, QStringLiteral("reading #5 99999\n"), QStringLiteral("billing"), 4);
}

TEST_F(CrashPoints, CancelPaymentAndCancelReadingPutTheRecordBackWhole) {
    killAtEachStep(QStringLiteral("payment #2 50\n"), QStringLiteral("cancel-payment #2\n"),
                   QStringLiteral("billing"), 3);
    killAtEachStep(QStringLiteral("reading #2 99999\n"), QStringLiteral("cancel-reading #2\n"),
                   QStringLiteral("billing"), 3);
}

TEST_F(CrashPoints, RestoreSwapsAllNineFilesOrNone) {
    killAtEachStep(QStringLiteral("backup\npayment #5 40\n"),
                   QStringLiteral("restore 临时备份.bf\n"), QStringLiteral("restore"), 14);
}

// Deleting (mark and pack) and adding are one transaction each; a crash right after the commit
// finds no cache that still names customers by their old positions.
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
        const DriverRun run = runDriver(folder, step + QStringLiteral("crash now\n"));
        EXPECT_TRUE(run.killed);
        EXPECT_TRUE(run.output.contains(QStringLiteral("committed"))) << run.output.toStdString();
        EXPECT_FALSE(startAndRead(folder).contains(QStringLiteral("cache names")));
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
        ASSERT_TRUE(engine.copyMatching(QDir(folder).filePath(QStringLiteral("old.kvr")), {},
                                        [] {
                                            QStringList names;
                                            const FieldList fields = ledgerFields();
                                            for (int i = 0; i < ledger::kFieldCount - 5; ++i)
                                                names << fields.at(i).name;
                                            return names;
                                        }()));
    }
    ASSERT_TRUE(TableEngine::replacePair(ledgerPath, QDir(folder).filePath(QStringLiteral("old.kvr"))));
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

// The ledger is enciphered at the close and deciphered at the start one file after the other
// (each file replaced atomically): a crash between the two leaves one file of each kind, and
// the next start still opens the ledger whole.
TEST_F(CrashPoints, CipherOfOneFileOfTheLedgerOnly) {
    const QString folder = prepared({});
    const QString expected = startAndRead(folder);
    const DriverRun closed = runDriver(folder, QStringLiteral("close\n"));
    ASSERT_TRUE(closed.output.contains(QStringLiteral("committed close")));
    const QString kvr = QDir(folder).filePath(kLedgerFile);
    const QString edt = TableEngine::companionPath(kvr);
    ASSERT_TRUE(isEnciphered(kvr) && isEnciphered(edt));
    for (const QString& half : {kvr, edt}) {
        SCOPED_TRACE(half.toStdString());
        const QString copy = work_.filePath(QFileInfo(half).suffix());
        ASSERT_TRUE(copyFolder(folder, copy));
        const QString path = QDir(copy).filePath(QFileInfo(half).fileName());
        ASSERT_TRUE(decipherFile(path, atRestPassword(copy)));
        EXPECT_EQ(startAndRead(copy), expected);
    }
}

} // namespace
} // namespace vt::test
