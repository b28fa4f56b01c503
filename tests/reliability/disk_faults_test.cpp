// Every operation that writes, run on a disk that fills up at a chosen point: vt_driver runs it
// with the fail_writes library preloaded, which lets the first N writes and syncs to regular
// files succeed and fails every later one with ENOSPC. For each N the driver must tell the clerk
// that the operation failed, or report it committed only when it is whole; and the next start,
// on a disk with room again, must open the folder and find the data exactly as before the
// operation or, when it was reported committed, exactly as after it.

#include "backup/backup_archive.h"
#include "backup/temporary_backup.h"
#include "billing/undo_copy.h"
#include "platform/numbers.h"
#include "reliability/driver.h"
#include "reliability/reliability_test_support.h"
#include "store/customer_ledger.h"
#include "store/log_file.h"
#include "store/receipt_number.h"
#include "store/users_table.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <vector>

namespace vt::test {
namespace {

constexpr int kCustomers = 12;
// Fault points tried per operation, besides those that find where it commits.
constexpr int kSpreadPoints = 6;

// The folders live in memory where the system has such a file system: the faults come from the
// library, not the disk, and each of the many runs syncs a dozen times.
QString scratchTemplate() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return shm.isDir() && shm.isWritable()
               ? QStringLiteral("/dev/shm/vt-disk-faults-XXXXXX")
               : QDir::tempPath() + QStringLiteral("/vt-disk-faults-XXXXXX");
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

struct DriverRun {
    bool normalExit = false; // ended by returning from main, code 0
    QString output;
    QString report;      // the line of the last step
    qint64 counted = -1; // writes and syncs the library counted after the start
};

// Runs vt_driver on `folder` with `script` and the fail_writes library preloaded, counting from
// the end of the start (from the load of the library, the start included, when `fromStart`);
// `failAfter` >= 0 arms the fault after that many calls of `kind` (VT_FAIL_KIND of fail_writes.c;
// writes and syncs when empty).
DriverRun runDriver(const QString& folder, const QString& script, qint64 failAfter = -1,
                    const QString& kind = {}, bool fromStart = false) {
    QTemporaryDir scratch;
    const QString scriptPath = scratch.filePath(QStringLiteral("script.txt"));
    const QString countPath = scratch.filePath(QStringLiteral("count.txt"));
    EXPECT_TRUE(writeScript(scriptPath, script));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELTRANE_FAIL_WRITES));
    environment.insert(QStringLiteral("VT_FAIL_FROM"),
                       fromStart ? QStringLiteral("start") : QStringLiteral("begin"));
    environment.insert(QStringLiteral("VT_FAIL_COUNT_FILE"), countPath);
    if (failAfter >= 0)
        environment.insert(QStringLiteral("VT_FAIL_AFTER"), QString::number(failAfter));
    if (!kind.isEmpty())
        environment.insert(QStringLiteral("VT_FAIL_KIND"), kind);
    // A sanitized driver checks that its runtime comes first; the library only wraps the C
    // library's calls and may come before it.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + u':') +
                           QStringLiteral("verify_asan_link_order=0"));
    QProcess driver;
    driver.setProcessEnvironment(environment);
    driver.start(QStringLiteral(VELTRANE_DRIVER), {folder, scriptPath});
    DriverRun run;
    if (!driver.waitForFinished(120000)) {
        driver.kill();
        driver.waitForFinished();
        return run;
    }
    run.normalExit = driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0;
    run.output = QString::fromUtf8(driver.readAllStandardOutput()) +
                 QString::fromUtf8(driver.readAllStandardError());
    for (const QString& line : run.output.split(u'\n', Qt::SkipEmptyParts))
        if (line.startsWith(QLatin1String("committed")) ||
            line.startsWith(QLatin1String("failed")) || line.startsWith(QLatin1String("refused")))
            run.report = line;
    bool ok = false;
    run.counted = QString::fromLatin1(fileBytes(countPath)).trimmed().toLongLong(&ok);
    if (!ok)
        run.counted = -1;
    return run;
}

// What the next start finds in a program folder.
struct FolderState {
    QString start;  // empty when the program started and both tables opened
    QString ledger; // every field and memo of every record
    QByteArray receiptNumber;
    QByteArray log;
    QStringList files;  // every file and folder but the instance locks and the undo copies
    QString undoCopies; // the undo copies that do not open as one-record tables
};

FolderState startAndRead(const QString& folder) {
    FolderState state;
    const StartFindings found = startAndReadLedger(folder);
    state.start = found.problem;
    state.ledger = found.ledger;
    if (!found.started)
        return state;
    state.receiptNumber = fileBytes(QDir(folder).filePath(kReceiptNumberFile));
    state.log = fileBytes(QDir(folder).filePath(kLogFile));
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(folder).relativeFilePath(it.next());
        if (path.endsWith(QLatin1String(".lock")) || path == kReceiptNumberFile ||
            path == kLogFile || path == kNameIndexFile || path == kNumberIndexFile ||
            path == kTreeCacheFile)
            continue;
        // An undo copy is made before the change, whether or not the change then succeeds; it
        // is replaced whole or not at all.
        if (path.startsWith(kPaymentUndoFolder) || path.startsWith(kReadingUndoFolder)) {
            if (path.endsWith(QLatin1String("xdgj.kvr"))) {
                TableEngine copy;
                if (!copy.open(QDir(folder).filePath(path), QStringLiteral("copy")) ||
                    copy.recordCount() != 1 || copy.fieldCount() != ledger::kFieldCount)
                    state.undoCopies += path + u' ';
            }
            continue;
        }
        // Every archive left, whatever its name, is whole.
        if (path.endsWith(QLatin1String(".bf")) &&
            !unpackArchive(fileBytes(QDir(folder).filePath(path))))
            state.start = QStringLiteral("a torn archive: ") + path;
        // Left when a step failed, harmless to the next start: the safety archive of a batch
        // or a restore (a copy of the data of before, in the month folder), the list table of
        // "修改 ID", and the note beside the temporary backup.
        if (QRegularExpression(QStringLiteral("^[0-9]+/.*\\.bf$")).match(path).hasMatch() ||
            QRegularExpression(QStringLiteral("^[0-9]+$")).match(path).hasMatch() ||
            path == QLatin1String("qd.kvr") || path == QLatin1String("qd.edt") ||
            path == kTemporaryBackupNoteFile)
            continue;
        // The receipt stubs, with the log of their database: kept after a payment committed, as
        // far as the disk lets them; a copy is only ever made from the stub of a journal entry
        // the ledger holds (receipt_copy_test).
        if (path.startsWith(kReceiptStubFile))
            continue;
        state.files << path;
    }
    state.files.sort();
    return state;
}

// One operation: the steps that make the folder ready for it, and the step itself.
struct Operation {
    const char* name;
    QString setup;
    QString step;
    // A batch of this many customers, one step each ("settle #1 N"): the data may be that of
    // the first few settled, as "committed settle S failed F" says.
    int batch = 0;
};

// The fault points tried for an operation of `total` counted calls: the first calls, an even
// spread, and the last call. The points where the outcome turns from failed to committed are
// found afterwards.
std::set<qint64> spreadPoints(qint64 total) {
    std::set<qint64> points{0, 1, 2, total - 1};
    for (int i = 1; i <= kSpreadPoints; ++i)
        points.insert(total * i / (kSpreadPoints + 1));
    std::erase_if(points, [total](qint64 n) { return n < 0 || n >= total; });
    return points;
}

std::vector<Operation> operations(const QString& village, float price);

class DiskFaults : public ProgramFolderCopies {
protected:
    DiskFaults() : ProgramFolderCopies(scratchTemplate()) {}

    static void SetUpTestSuite() {
        base_ = new QTemporaryDir(scratchTemplate());
        const QString folder = base_->path();
        village_ = makeBaseFolder(folder, kCustomers);
        {
            TableEngine engine;
            if (engine.open(QDir(folder).filePath(kLedgerFile), QStringLiteral("probe"))) {
                engine.goTo(1);
                price_ = engine.read(ledger::生价).toFloat();
            }
        }
        baseStarted_ = runDriver(folder, QStringLiteral("caches\n")).output;
    }
    static void TearDownTestSuite() {
        delete base_;
        base_ = nullptr;
    }

    // Runs `operation` with the disk filling up at many points; returns the number of fault
    // points tried.
    int faultEverywhere(const Operation& operation, const QString& kind = {}) {
        SCOPED_TRACE(operation.name);
        EXPECT_TRUE(baseStarted_.startsWith(QStringLiteral("started")))
            << baseStarted_.toStdString();
        const QString ready = copied(base_->path());
        if (!operation.setup.isEmpty()) {
            const DriverRun setup = runDriver(ready, operation.setup);
            EXPECT_FALSE(setup.output.contains(QStringLiteral("failed")) ||
                         setup.output.contains(QStringLiteral("refused")))
                << setup.output.toStdString();
        }
        // Before: a start and nothing else, as the faulted runs have; after: the step whole.
        const QString beforeFolder = copied(ready);
        runDriver(beforeFolder, {});
        const FolderState before = startAndRead(beforeFolder);
        const QString afterFolder = copied(ready);
        const DriverRun whole = runDriver(afterFolder, operation.step, -1, kind);
        EXPECT_TRUE(whole.report.startsWith(QStringLiteral("committed")))
            << whole.output.toStdString();
        EXPECT_GT(whole.counted, 0) << "the library counted nothing; was it preloaded?";
        const FolderState after = startAndRead(afterFolder);
        EXPECT_EQ(before.start, QString());
        EXPECT_EQ(after.start, QString());
        if (!whole.report.startsWith(QStringLiteral("committed")) || whole.counted <= 0 ||
            !before.start.isEmpty() || !after.start.isEmpty())
            return 0;

        // A batch cut short: the data with the first S customers settled, for each S.
        std::map<int, FolderState> settled{{0, before}};
        for (int count = 1; count <= operation.batch; ++count) {
            const QString folder = count == operation.batch ? afterFolder : copied(ready);
            const DriverRun run =
                count == operation.batch
                    ? whole
                    : runDriver(folder, QStringLiteral("settle #1 %1\n").arg(count));
            settled[run.report.section(u' ', 2, 2).toInt()] =
                count == operation.batch ? after : startAndRead(folder);
        }

        std::map<qint64, bool> committedAt;
        QString outcomes;
        auto tryAt = [&](qint64 n) {
            if (committedAt.count(n))
                return;
            SCOPED_TRACE("writes allowed: " + std::to_string(n) + " of " +
                         std::to_string(whole.counted));
            const QString folder = copied(ready);
            const DriverRun run = runDriver(folder, operation.step, n, kind);
            committedAt[n] = run.report.startsWith(QStringLiteral("committed"));
            outcomes += QStringLiteral(" %1:%2").arg(n).arg(run.report.section(u' ', 0, 0));
            if (operation.batch > 0)
                checkBatchRun(run, startAndRead(folder), settled);
            else
                checkRun(run, startAndRead(folder), before, after);
        };
        for (const qint64 n : spreadPoints(whole.counted))
            tryAt(n);
        // Where the outcome turns from failed to committed, the two calls on either side.
        for (int round = 0; round < 12; ++round) {
            auto it = std::adjacent_find(committedAt.begin(), committedAt.end(),
                                         [](const auto& a, const auto& b) {
                                             return !a.second && b.second && b.first - a.first > 1;
                                         });
            if (it == committedAt.end())
                break;
            tryAt((it->first + std::next(it)->first) / 2);
        }
        std::printf("%s: %lld calls%s; %s\n", operation.name, qint64(whole.counted),
                    kind.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + kind + u')'),
                    qPrintable(outcomes));
        return int(committedAt.size());
    }

    // Why the fail_writes library does not work in the driver (not loaded: a sanitized build
    // checks what is loaded before its runtime; or its faults do not reach the program); empty
    // when it does. Without it nothing can be tested, and the tests fail.
    QString libraryRefused() {
        const DriverRun probe = runDriver(copied(base_->path()), {});
        if (probe.counted < 0)
            return QStringLiteral("the fail_writes library was not loaded into vt_driver: ") +
                   probe.output;
        const DriverRun faulted =
            runDriver(copied(base_->path()), {}, 0, QStringLiteral("every"), true);
        if (faulted.output.startsWith(QStringLiteral("started")))
            return QStringLiteral("vt_driver started on a disk that fails every write: ") +
                   faulted.output;
        return {};
    }

    // The run told the clerk the truth, and the next start finds the data of before or after.
    void checkRun(const DriverRun& run, const FolderState& found, const FolderState& before,
                  const FolderState& after) {
        const QStringList problems = problemsOf(run, found, before, after);
        EXPECT_TRUE(problems.isEmpty())
            << run.report.toStdString() << "\n  "
            << problems.join(QStringLiteral("\n  ")).toStdString() << "\n"
            << run.output.toStdString();
    }

    // A batch: every customer settled or counted as failed; the data that with the first S
    // settled; the numbers of receipts handed out never taken back.
    void checkBatchRun(const DriverRun& run, const FolderState& found,
                       const std::map<int, FolderState>& settled) {
        const int all = settled.rbegin()->first;
        const QStringList words = run.report.split(u' ');
        QStringList problems;
        if (!run.normalExit)
            problems << QStringLiteral("the driver did not end normally: ") + run.output;
        int count = 0;
        if (words.value(0) == QLatin1String("committed")) {
            count = words.value(2).toInt();
            if (count + words.value(4).toInt() != all)
                problems << QStringLiteral("not every customer is counted: %1 in all").arg(all);
        } else if (!run.report.contains(QRegularExpression(QStringLiteral("[^\\x00-\\x7f]")))) {
            problems << QStringLiteral("the clerk was told nothing");
        }
        const auto expected = settled.find(count);
        if (!found.start.isEmpty())
            problems << found.start;
        if (expected == settled.end()) {
            problems << QStringLiteral("no run settles %1").arg(count);
        } else {
            if (found.ledger != expected->second.ledger)
                problems << QStringLiteral("the ledger is not that of %1 settled").arg(count);
            if (found.receiptNumber.toLongLong() < expected->second.receiptNumber.toLongLong())
                problems << QStringLiteral("receipt number ") +
                                QString::fromLatin1(found.receiptNumber);
            if (found.files != expected->second.files)
                problems << QStringLiteral("files: ") + found.files.join(u' ');
        }
        EXPECT_TRUE(problems.isEmpty()) << run.report.toStdString() << "\n  "
                                        << problems.join(QStringLiteral("\n  ")).toStdString();
    }

    QStringList problemsOf(const DriverRun& run, const FolderState& found,
                           const FolderState& before, const FolderState& after) {
        QStringList problems;
        if (!run.normalExit)
            problems << QStringLiteral("the driver did not end normally: ") + run.output;
        const bool committed = run.report.startsWith(QStringLiteral("committed"));
        // The words after the step are what the dialogs and labels said to the clerk.
        if (!committed &&
            !run.report.contains(QRegularExpression(QStringLiteral("[^\\x00-\\x7f]"))))
            problems << QStringLiteral("the clerk was told nothing");
        const FolderState& expected = committed ? after : before;
        const QString as = committed ? QStringLiteral("after") : QStringLiteral("before");
        if (!found.start.isEmpty())
            problems << found.start;
        if (found.ledger != expected.ledger) {
            const QStringList got = found.ledger.split(u'\n');
            const QStringList want = expected.ledger.split(u'\n');
            int row = 0;
            while (row < got.size() && row < want.size() && got.at(row) == want.at(row))
                ++row;
            problems << QStringLiteral("the ledger is not as %1: %2 records, %3 wanted; record %4 "
                                       "is %5")
                            .arg(as)
                            .arg(got.size() - 1)
                            .arg(want.size() - 1)
                            .arg(row + 1)
                            .arg(got.value(row).left(120));
        }
        // A receipt number once written is never handed out again, even if its payment failed.
        if (found.receiptNumber != expected.receiptNumber &&
            (committed || found.receiptNumber != after.receiptNumber))
            problems << QStringLiteral("receipt number ") +
                            QString::fromLatin1(found.receiptNumber);
        // A committed step may lose its log line when the disk is full by then; a failed step
        // never leaves one.
        if (found.log != expected.log && !(committed && found.log == before.log))
            problems << QStringLiteral("the log is not as %1 (%2 bytes, %3 before, %4 after)")
                            .arg(as)
                            .arg(found.log.size())
                            .arg(before.log.size())
                            .arg(after.log.size());
        if (committed && found.log != after.log)
            ++logLinesLost_;
        QStringList extra, missing;
        for (const QString& path : found.files)
            if (!expected.files.contains(path))
                extra << path;
        for (const QString& path : expected.files)
            if (!found.files.contains(path))
                missing << path;
        if (!extra.isEmpty())
            problems << QStringLiteral("files left: ") + extra.join(u' ');
        if (!missing.isEmpty())
            problems << QStringLiteral("files gone: ") + missing.join(u' ');
        if (!found.undoCopies.isEmpty())
            problems << QStringLiteral("torn undo copies: ") + found.undoCopies;
        return problems;
    }

    // Every row of `operations` with only the calls that make a name failing.
    void failNamesRows() {
        const QString only = qEnvironmentVariable("VT_DISK_FAULTS_ONLY");
        for (const Operation& operation : operations(village_, price_)) {
            if (only.isEmpty() || only == QLatin1String(operation.name))
                EXPECT_GT(faultEverywhere(operation, QStringLiteral("names")), 1) << operation.name;
        }
    }

    static inline QTemporaryDir* base_ = nullptr;
    static inline QString village_;
    static inline QString baseStarted_;
    static inline float price_ = 0;
    void TearDown() override {
        std::printf("committed steps whose log line was lost: %d\n", logLinesLost_);
    }

    int logLinesLost_ = 0;
};

bool sealed(const QString& folder) {
    for (const QString& name :
         {kLedgerFile, QStringLiteral("xdgj.edt"), kUsersFile, QStringLiteral("daik.edt")})
        if (!fileBytes(QDir(folder).filePath(name)).startsWith("VLTCIPH1"))
            return false;
    return true;
}

// One row per operation that writes: the steps that make the folder ready, and the step.
std::vector<Operation> operations(const QString& village, float price) {
    const QString newCustomer =
        QStringLiteral("name=%1 number=%2 address=%3 reading=0 date=20090301");
    return {
        {"reading", {}, QStringLiteral("answer yes\nreading #3 99999\n")},
        {"payment", {}, QStringLiteral("payment #4 30\n")},
        {"cancel-payment", QStringLiteral("payment #2 50\n"),
         QStringLiteral("cancel-payment #2\n")},
        {"cancel-reading", QStringLiteral("answer yes\nreading #2 99999\n"),
         QStringLiteral("cancel-reading #2\n")},
        {"add",
         {},
         QStringLiteral("add ") +
             newCustomer.arg(QStringLiteral("新户甲"), QStringLiteral("N900"), village) + u'\n'},
        {"insert",
         {},
         QStringLiteral("insert #2 ") +
             newCustomer.arg(QStringLiteral("新户乙"), QStringLiteral("N901"), village) + u'\n'},
        {"modify", {}, QStringLiteral("modify #5 remark=改过备注 reader=李四\n")},
        {"delete", {}, QStringLiteral("delete #3\n")},
        {"settle", {}, QStringLiteral("settle #1 3\n"), 3},
        {"adjust-prices",
         {},
         QStringLiteral("adjust-prices %1 %2\n")
             .arg(numberToText(price), numberToText(price + 0.5))},
        {"backup", {}, QStringLiteral("backup\n")},
        {"restore", QStringLiteral("backup\npayment #5 40\n"),
         QStringLiteral("restore 临时备份.bf\n")},
        {"reorder", {}, QStringLiteral("reorder\n")},
        {"close", {}, QStringLiteral("close\n")},
    };
}

TEST_F(DiskFaults, EveryOperationFailsWholeOrCommitsWhole) {
    const QString refused = libraryRefused();
    ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();
    const QString only = qEnvironmentVariable("VT_DISK_FAULTS_ONLY"); // one row, when debugging
    for (const Operation& operation : operations(village_, price_)) {
        if (!only.isEmpty() && only != QLatin1String(operation.name))
            continue;
        const int points = faultEverywhere(operation);
        EXPECT_GT(points, 3) << operation.name;
    }
}

// The start deciphers the users table in place: on a full disk the clerk is told so, never that
// the password is wrong, and the next start on a disk with room finds everything as it was.
TEST_F(DiskFaults, AFullDiskAtTheStartIsNamedAndNeverTakenForAWrongPassword) {
    if (const QString refused = libraryRefused(); !refused.isEmpty())
        GTEST_SKIP() << refused.toStdString();
    const QString folder = copied(base_->path());
    const QByteArray users = fileBytes(QDir(folder).filePath(kUsersFile));
    ASSERT_TRUE(users.startsWith("VLTCIPH1"));
    for (const QString& kind : {QStringLiteral("write"), QStringLiteral("sync")}) {
        SCOPED_TRACE(kind.toStdString());
        const DriverRun run = runDriver(folder, {}, 0, kind, true);
        EXPECT_TRUE(run.output.startsWith(QStringLiteral("not started start: 磁盘已满")))
            << run.output.toStdString();
        EXPECT_FALSE(run.output.contains(QStringLiteral("密码不对")));
        EXPECT_EQ(fileBytes(QDir(folder).filePath(kUsersFile)), users);
    }
    EXPECT_EQ(startAndRead(folder).start, QString());
}

// The close enciphers the ledger and the users table; whatever it cannot seal on a full disk is
// told to the clerk, and a close that says nothing has sealed everything.
TEST_F(DiskFaults, ACloseThatCannotSealSaysWhatStaysPlain) {
    if (const QString refused = libraryRefused(); !refused.isEmpty())
        GTEST_SKIP() << refused.toStdString();
    const QString ready = copied(base_->path());
    const DriverRun whole = runDriver(copied(ready), QStringLiteral("close\n"));
    ASSERT_EQ(whole.report, QStringLiteral("committed close")) << whole.output.toStdString();
    ASSERT_GT(whole.counted, 0);
    int plain = 0;
    for (qint64 n = 0; n < whole.counted; ++n) {
        SCOPED_TRACE("writes allowed: " + std::to_string(n));
        const QString folder = copied(ready);
        const DriverRun run = runDriver(folder, QStringLiteral("close\n"), n);
        EXPECT_TRUE(run.report.startsWith(QStringLiteral("committed close")))
            << run.output.toStdString();
        const bool told = run.report.contains(QStringLiteral("数据未能加密"));
        EXPECT_EQ(told, !sealed(folder)) << run.report.toStdString();
        plain += told;
        if (told)
            EXPECT_TRUE(run.report.contains(QStringLiteral("磁盘已满")))
                << run.report.toStdString();
    }
    EXPECT_GT(plain, 0);
    std::printf("close: %lld calls, %d left data plain\n", qint64(whole.counted), plain);
}

// Only the syncs fail (the writes went to the cache; the disk refuses them when flushed): the
// steps of one table file and of two, and a batch settlement.
TEST_F(DiskFaults, FailingSyncsAloneAreReportedTruthfully) {
    const QString refused = libraryRefused();
    ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();
    for (const Operation& operation : operations(village_, price_)) {
        const QString name = QString::fromLatin1(operation.name);
        if (name == QLatin1String("payment") || name == QLatin1String("modify") ||
            name == QLatin1String("settle"))
            EXPECT_GT(faultEverywhere(operation, QStringLiteral("sync")), 3) << operation.name;
    }
}

// Only the calls that make a name fail: a new file (an open that creates), a rename, a new folder,
// a new link. A full disk refuses them as it refuses writes.
TEST_F(DiskFaults, FailingCreatesRenamesFoldersAndLinksAreReportedTruthfully) {
    const QString refused = libraryRefused();
    ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();
    failNamesRows();
}

// A restore removes the undo copies of the data it replaces before the new data goes in. Deletes
// that fail on the way (a damaged disk, a file another program holds) never leave part of a copy,
// nor an old copy beside the restored data: each undo folder is whole or gone, and gone once
// restored.
TEST_F(DiskFaults, ARestoreWhoseDeletesFailLeavesNoPartOfAnOldUndoCopy) {
    const QString refused = libraryRefused();
    ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();
    const QString ready = copied(base_->path());
    ASSERT_TRUE(
        runDriver(ready, QStringLiteral("backup\npayment #5 40\nanswer yes\nreading #3 99999\n"))
            .report.startsWith(QStringLiteral("committed")));
    const QString unlink = QStringLiteral("unlink");
    const QString step = QStringLiteral("restore 临时备份.bf\n");
    const DriverRun whole = runDriver(copied(ready), step, -1, unlink);
    ASSERT_TRUE(whole.report.startsWith(QStringLiteral("committed"))) << whole.output.toStdString();
    ASSERT_GT(whole.counted, 0);
    QString outcomes;
    for (qint64 n = 0; n < whole.counted; ++n) {
        SCOPED_TRACE("deletes allowed: " + std::to_string(n) + " of " +
                     std::to_string(whole.counted));
        const QString folder = copied(ready);
        const DriverRun run = runDriver(folder, step, n, unlink);
        const bool restored = run.report.startsWith(QStringLiteral("committed"));
        outcomes += QStringLiteral(" %1:%2").arg(n).arg(run.report.section(u' ', 0, 0));
        for (const QString& undo : {kPaymentUndoFolder, kReadingUndoFolder}) {
            const QStringList files = QDir(QDir(folder).filePath(undo)).entryList(QDir::Files);
            if (restored) {
                EXPECT_EQ(files, QStringList()) << "an old undo copy beside the restored data";
            } else {
                EXPECT_TRUE(files.size() == 2 || files.isEmpty())
                    << "part of an undo copy: " << files.join(u' ').toStdString();
            }
        }
    }
    std::printf("restore: %lld deletes;%s\n", qint64(whole.counted), qPrintable(outcomes));
}

// The disk full from the very beginning of the process: the start deciphers the tables, makes and
// seals the users table and writes the log, and every call that writes, syncs or makes a name
// fails from a point on. The driver either starts or says that it did not, and a start with room
// again finds every value as before.
TEST_F(DiskFaults, AFullDiskDuringTheStartLosesNothing) {
    const QString refused = libraryRefused();
    ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();
    const QString every = QStringLiteral("every");
    const std::pair<const char*, QString> folders[] = {
        {"left open by a run that was not closed", QString()},
        {"closed, the tables enciphered", QStringLiteral("close\n")},
    };
    for (const auto& [name, setup] : folders) {
        SCOPED_TRACE(name);
        const QString ready = copied(base_->path());
        if (!setup.isEmpty())
            ASSERT_TRUE(runDriver(ready, setup).report.startsWith(QStringLiteral("committed")));
        const QString wholeFolder = copied(ready);
        const DriverRun whole = runDriver(wholeFolder, {}, -1, every, true);
        ASSERT_TRUE(whole.output.startsWith(QStringLiteral("started")))
            << whole.output.toStdString();
        ASSERT_GT(whole.counted, 0);
        const FolderState expected = startAndRead(wholeFolder);
        ASSERT_EQ(expected.start, QString());
        std::set<qint64> points = spreadPoints(whole.counted);
        for (qint64 n = 0; n < whole.counted; n += std::max<qint64>(1, whole.counted / 40))
            points.insert(n);
        QString outcomes;
        for (const qint64 n : points) {
            SCOPED_TRACE("calls allowed: " + std::to_string(n) + " of " +
                         std::to_string(whole.counted));
            const QString folder = copied(ready);
            const DriverRun run = runDriver(folder, {}, n, every, true);
            const bool started = run.output.startsWith(QStringLiteral("started"));
            const bool told = run.output.startsWith(QStringLiteral("not started "));
            outcomes +=
                QStringLiteral(" %1:%2").arg(n).arg(QLatin1String(started ? "started" : "not"));
            EXPECT_TRUE(started || told)
                << "neither started nor told: " << run.output.toStdString();
            const FolderState found = startAndRead(folder);
            EXPECT_EQ(found.start, QString());
            EXPECT_EQ(found.ledger, expected.ledger);
            EXPECT_EQ(found.receiptNumber, expected.receiptNumber);
            EXPECT_EQ(found.files, expected.files);
            EXPECT_EQ(found.undoCopies, QString());
        }
        std::printf("start, %s: %lld calls;%s\n", name, qint64(whole.counted),
                    qPrintable(outcomes));
    }
}

} // namespace
} // namespace vt::test
