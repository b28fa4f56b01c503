// The day's accounts on the generated ledgers of 10,000 and 100,000 customers: the daily summary
// and the general ledger against a bare SQLite scan of the fields they read, and the batch
// settlement of 1,000 customers against 1,000 bare durable commits of the same rows. See
// README.md ("Accounts figures").

#include "bare_counter.h"
#include "bare_ledger.h"
#include "bench_report.h"
#include "billing/batch_settlement.h"
#include "counter_folder.h"
#include "platform/dialogs.h"
#include "reports/daily_summary.h"
#include "reports/general_ledger.h"
#include "reports/year_at_a_glance.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "support/fixed_clock.h"
#include "support/must.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>

namespace vt::bench {

namespace {

constexpr int kSizes[] = {10000, 100000};
// A batch has to be smaller than the smallest ledger: runStart takes a remainder by customers -
// kBatch, which must stay above zero.
constexpr int kBatch = 1000;
// One date serves three purposes: the fixed clock stands on it, the daily summary picks its
// payments, and its year, 2008, is the one charted.
const QDate kToday(2008, 10, 25);

// Every settled balance is new, so that every commit writes changed pages.
quint64 settleSerial = 1000000;

struct AccountsSession {
    const CounterFolder& folder;
    Session session;
    FixedClock clock{QDateTime(kToday, QTime(10, 0))};

    AccountsSession(benchmark::State& state, int customers) : folder(counterFolder(customers)) {
        session.programFolder = folder.path;
        session.roleName = QStringLiteral("管理员");
        session.batchViewingStopped = true;
        // SkipWithError only marks the run as failed. The constructor still completes, and the
        // caller's timing loop then makes no passes, so callers need no check of their own.
        if (!openLedger(session.engine, folder.path))
            state.SkipWithError("the ledger of the program folder cannot be opened");
    }
};

// A bare connection to the counter folder's bare-split copy, for reading.
class BareReader {
public:
    BareReader(benchmark::State& state, int customers)
        : db_(openBare(counterFolder(customers).bareSplitDb)) {
        if (db_ == nullptr)
            state.SkipWithError("bare SQLite cannot open the ledger");
    }
    // SQLite refuses to close a connection that still has statements, so every user of prepare
    // finalizes its statement before the reader goes out of scope. Closing a null connection does
    // nothing.
    ~BareReader() { sqlite3_close(db_); }
    sqlite3* db() { return db_; }
    // The caller owns the statement. It is null when the database did not open or the SQL did not
    // compile; the run is then already marked as failed, the timing loop is passed over, and
    // finalizing null is harmless.
    sqlite3_stmt* prepare(benchmark::State& state, const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (db_ && sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db_));
        return statement;
    }

private:
    sqlite3* db_;
};

// The bytes are decoded into a QString of its own, because SQLite's buffer is valid only until the
// statement is stepped, reset or finalized.
QString columnText(sqlite3_stmt* statement, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// The engine keeps a date-time as milliseconds from the start of the Julian day count.
QDate columnDate(sqlite3_stmt* statement, int column) {
    // A day has 86,400,000 milliseconds, and the integer division drops the time of day: 10:00 on
    // 25 October 2008 is 2454765 × 86400000 + 36000000, which gives Julian day 2454765. A NULL
    // reads as 0 and so never equals kToday.
    return QDate::fromJulianDay(sqlite3_column_int64(statement, column) / 86400000);
}

// --- daily summary ----------------------------------------------------------------------------

void engineDailySummary(benchmark::State& state, int customers) {
    AccountsSession open(state, customers);
    for (auto _ : state)
        benchmark::DoNotOptimize(dailySummary(open.session, kToday).size());
    // The rate counts ledger records walked, not payments found, so engine and baseline report the
    // same unit.
    state.SetItemsProcessed(state.iterations() * customers);
}

// The five fields the summary reads, every one of every record.
void bareDailySummary(benchmark::State& state, int customers) {
    BareReader bare(state, customers);
    // Compiled once, outside the timing loop. Ordering by rowid follows the table's own order, so
    // no sort is added to the scan.
    sqlite3_stmt* scan = bare.prepare(state, "SELECT \"上次交费日\", \"用户名称\", \"已交气费\", "
                                             "\"交滞纳金\", \"经办员\" FROM ledger ORDER BY rowid");
    for (auto _ : state) {
        int today = 0;
        while (sqlite3_step(scan) == SQLITE_ROW) {
            const QDate paid = columnDate(scan, 0);
            const QString name = columnText(scan, 1);
            const double fee = sqlite3_column_double(scan, 2);
            const double lateFee = sqlite3_column_double(scan, 3);
            const QString role = columnText(scan, 4);
            today += paid == kToday;
            // Feeding the values to DoNotOptimize keeps the compiler from dropping the decoding of
            // fields that nothing else uses.
            benchmark::DoNotOptimize(name.size() + role.size() + fee + lateFee);
        }
        // Rewinds the statement so that the next iteration scans from the first record again.
        sqlite3_reset(scan);
        benchmark::DoNotOptimize(today);
    }
    sqlite3_finalize(scan);
    state.SetItemsProcessed(state.iterations() * customers);
}

// --- general ledger ----------------------------------------------------------------------------

void engineGeneralLedger(benchmark::State& state, int customers) {
    AccountsSession open(state, customers);
    for (auto _ : state) {
        const GeneralLedgerReport report = generalLedger(open.session);
        // A report without its lists would have done less work than the timing claims.
        // SkipWithError does not leave the loop by itself, hence the break.
        if (!report.listsWritten) {
            state.SkipWithError("the lists were not written");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * customers);
}

// The chart of the tab 全年图表: one more walk, reading the two memos of every record.
void engineYearAtAGlance(benchmark::State& state, int customers) {
    AccountsSession open(state, customers);
    for (auto _ : state) {
        const YearAtAGlance year = yearAtAGlance(open.session, kToday.year());
        if (!year.complete) {
            state.SkipWithError("the ledger was not read to its end");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * customers);
}

// bareLedgerScan reads these columns by position: 0 to 4 are summed, 5 to 7 are text, 8 and 9 are
// the two readings, 10 is text. A change of order here has to be made there too.
const char* kLedgerScan = "SELECT \"照度\", \"营度\", \"用户欠费\", \"本年已交\", \"累交滞纳金\", "
                          "\"用户地址\", \"用户名称\", \"用户编号\", \"上次数\", \"本次表数\", "
                          "\"管户员\" FROM ledger ORDER BY rowid";

// The eleven fields the general ledger reads, every one of every record, summed up.
int bareLedgerScan(sqlite3_stmt* scan) {
    double sums[5] = {};
    int owing = 0;
    while (sqlite3_step(scan) == SQLITE_ROW) {
        for (int column = 0; column < 5; ++column)
            sums[column] += sqlite3_column_double(scan, column);
        const double balance = sqlite3_column_double(scan, 2);
        // Adds 1 for a balance above the threshold: 0.01 counts, 0.00000005 does not. The list qd1
        // uses the same limit, so this count matches its rows; balances within the limit on either
        // side of zero fall in neither list.
        owing += balance > 0.0000001;
        const QString address = columnText(scan, 5);
        const QString name = columnText(scan, 6);
        const QString number = columnText(scan, 7);
        const double readings = sqlite3_column_double(scan, 8) + sqlite3_column_double(scan, 9);
        const QString manager = columnText(scan, 10);
        benchmark::DoNotOptimize(address.size() + name.size() + number.size() + manager.size() +
                                 readings);
    }
    // Leaves the statement ready for the next call, and ends its read so that the connection has
    // no scan open when the lists are attached, built and detached.
    sqlite3_reset(scan);
    benchmark::DoNotOptimize(sums);
    return owing;
}

void bareGeneralLedger(benchmark::State& state, int customers) {
    BareReader bare(state, customers);
    sqlite3_stmt* scan = bare.prepare(state, kLedgerScan);
    for (auto _ : state)
        benchmark::DoNotOptimize(bareLedgerScan(scan));
    sqlite3_finalize(scan);
    state.SetItemsProcessed(state.iterations() * customers);
}

// The scan, then both lists written into a new database of their own, durably, in one
// transaction.
void bareGeneralLedgerWithLists(benchmark::State& state, int customers) {
    BareReader bare(state, customers);
    sqlite3_stmt* scan = bare.prepare(state, kLedgerScan);
    const QString lists =
        QDir(counterFolder(customers).path).filePath(QStringLiteral("bare-lists.db"));
    const QByteArray attach =
        (QStringLiteral("ATTACH DATABASE '") + lists + QStringLiteral("' AS lists")).toUtf8();
    // Shared by both lists, so qd1 and qd2 always have the same columns.
    const char* columns = "\"用户名称\", \"用户编号\", \"本年已交\", \"用户欠费\", \"上次数\", "
                          "\"本次表数\", \"用户地址\", \"管户员\"";
    // Starting from a QByteArray makes each + a concatenation; two plain literals could not be
    // added.
    const QByteArray build =
        QByteArray("BEGIN; CREATE TABLE lists.qd1 AS SELECT ") + columns +
        " FROM ledger WHERE \"用户欠费\" > 0.0000001 ORDER BY rowid; CREATE TABLE lists.qd2 AS "
        "SELECT " +
        columns + " FROM ledger WHERE \"用户欠费\" < -0.0000001 ORDER BY rowid; COMMIT";
    for (auto _ : state) {
        benchmark::DoNotOptimize(bareLedgerScan(scan));
        state.PauseTiming();
        // CREATE TABLE would fail on the lists of the previous iteration, so their file is deleted
        // first, off the clock. The DETACH that ends each iteration has released it by then.
        QFile::remove(lists);
        state.ResumeTiming();
        // The order matters: the build names the schema that ATTACH creates, and SQLite cannot
        // detach a database inside a transaction, so DETACH follows the COMMIT. The first failure
        // stops the chain.
        if (!execBare(bare.db(), attach.constData()) || !execBare(bare.db(), build.constData()) ||
            !execBare(bare.db(), "DETACH DATABASE lists")) {
            state.SkipWithError("the bare lists were not written");
            break;
        }
    }
    sqlite3_finalize(scan);
    QFile::remove(lists);
    state.SetItemsProcessed(state.iterations() * customers);
}

// --- batch settlement of 1,000 customers --------------------------------------------------------

// The first record of the iteration's run: runs follow each other through the ledger.
int runStart(int customers, quint64 serial) {
    // With 10,000 customers, serial 1000000 gives 1000000 % 9000 = 1000, so the run is records
    // 1001 to 2000; serial 1008000 gives 0 and starts again at record 1. The remainder stays below
    // customers - kBatch, so start + kBatch - 1 never passes the last record.
    return 1 + int((serial / kBatch) * kBatch % quint64(customers - kBatch));
}

void engineBatchSettlement(benchmark::State& state, int customers) {
    AccountsSession open(state, customers);
    TableEngine& engine = open.session.engine;
    for (auto _ : state) {
        state.PauseTiming();
        // Every customer of the run owes a new amount of at least 1 yuan (untimed).
        const int start = runStart(customers, settleSerial);
        must(engine.setCurrent(kLedgerAlias));
        // All the new debts go into one step, and ok carries the first failure through the
        // preparation to the check after the settlement.
        bool ok = engine.beginStep();
        engine.goTo(start);
        // Serial 1000001 gives 20.01 yuan; the amounts lie between 20.00 and 1019.99 and repeat
        // only after 100,000 serials. The loop stops at the first refused change.
        for (int i = 0; ok && i < kBatch; ++i, engine.skip())
            ok =
                engine.modify({{ledger::用户欠费, 20.0 + double(++settleSerial % 100000) / 100.0}});
        ok = ok && engine.commitStep();
        // Taken once the debts are committed, and before the clock resumes, so that fetching the
        // starting record is not timed.
        const LedgerRecord from = ledgerRecordAt(engine, start);
        ScriptedDialogs dialogs;
        dialogs.answerInteger(kBatch).answerYes(); // the count, confirmed
        state.ResumeTiming();
        const BatchSettlementOutcome outcome =
            batchSettlement(open.session, from, dialogs, open.clock);
        // A settled count below the full batch means the timing covers less work than the
        // baseline's, so it is reported as an error and not as a fast run.
        if (!ok || outcome.settled != kBatch) {
            state.SkipWithError("the batch did not settle every customer of the run");
            break;
        }
    }
    // Counts customers settled, not the size of the ledger as in the scans above.
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void bareBatchSettlement(benchmark::State& state, int customers) {
    const CounterFolder& folder = counterFolder(customers);
    // The constructor needs an undo folder, though settle itself makes no undo copy.
    BareCounter bare(folder.bareSplitDb, folder.file(QStringLiteral("bare-undo")));
    if (!bare.isOpen())
        state.SkipWithError("bare SQLite cannot open the ledger");
    for (auto _ : state) {
        // Read before the inner loop advances the serial: from 1000000, rows 1001 to 2000 get
        // serials 1000001 to 1001000, and the next iteration starts at row 2001.
        const int start = runStart(customers, settleSerial);
        for (int i = 0; i < kBatch; ++i) {
            // Each call commits its own transaction, so one iteration pays for 1,000 durable
            // commits.
            if (!bare.settle(start + i, ++settleSerial)) {
                state.SkipWithError(bare.error().toStdString().c_str());
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// --- registration --------------------------------------------------------------------------------

using BenchFunction = void (*)(benchmark::State&, int);

// The summary finds an engine and its baseline through names of the form
// OPERATION/IMPLEMENTATION/N, so both must be added under the same operation and n. Real time is
// used because CPU time would leave out the waiting for disk syncs.
void add(const char* operation, const char* implementation, BenchFunction function, int n,
         double minTime) {
    const std::string name =
        std::string(operation) + "/" + implementation + "/" + std::to_string(n);
    benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(name.c_str(), function, n)
                                                ->UseRealTime()
                                                ->Unit(benchmark::kMillisecond);
    // A minimum time lets the library repeat the function until it is reached; 0 asks for exactly
    // one iteration, which for a batch is already 1,000 settlements.
    if (minTime > 0)
        bench->MinTime(minTime);
    else
        bench->Iterations(1);
}

bool registerAccountsBenchmarks() {
    // Only operations with a bare baseline get a ratio. BM_YearAtAGlance is measured for the
    // engine alone, so the summary lists its growth over N.
    setRatioTarget("BM_DailySummary", 2.0);
    setRatioTarget("BM_GeneralLedger", 2.0);
    setRatioTarget("BM_BatchSettlement1000", 2.0);
    for (const int n : kSizes) {
        add("BM_DailySummary", "engine", engineDailySummary, n, 0.5);
        add("BM_DailySummary", "bare-split", bareDailySummary, n, 0.5);
        add("BM_GeneralLedger", "engine", engineGeneralLedger, n, 0.5);
        add("BM_GeneralLedger", "bare-split", bareGeneralLedger, n, 0.5);
        add("BM_GeneralLedger", "bare-split-lists", bareGeneralLedgerWithLists, n, 0.5);
        add("BM_YearAtAGlance", "engine", engineYearAtAGlance, n, 0.5);
        add("BM_BatchSettlement1000", "engine", engineBatchSettlement, n, 0);
        add("BM_BatchSettlement1000", "bare-split", bareBatchSettlement, n, 0);
    }
    return true;
}

// Initializing this constant runs the registration before main, so the benchmarks are known when
// the library starts its run. The function returns a value only to make this possible.
const bool registered = registerAccountsBenchmarks();

} // namespace

} // namespace vt::bench
