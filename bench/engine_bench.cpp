// The record-table engine against bare SQLite doing the same work with the same durability
// (rollback journal, synchronous=FULL), on generated ledgers of 1,000, 10,000 and 100,000
// customers. See README.md for what each benchmark measures.

#include "bare_ledger.h"
#include "bench_ledgers.h"
#include "bench_report.h"
#include "platform/files.h"
#include "splitmix64.h"
#include "store/customer_ledger.h"
#include "store/record_table.h"
#include "support/must.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace vt::bench {

namespace {

// Times the record-table engine on opening, scanning, modifying, copying, sorting and positioning,
// and runs all but the positioning on a bare SQLite copy of the ledger too. The initialiser of the
// last constant registers the benchmarks during static initialisation. The library later calls
// each function with its state and a customer count; the function opens a ledger, prepares its
// input untimed and does the measured work inside the state loop. Two things outlive a single
// call: the serial number behind the modified values and the cached ledgers with inserted
// customers.
constexpr int kSizes[] = {1000, 10000, 100000};

// openAndClose closes the table by this name, so it has to open it under the same one.
const QString& alias() {
    static const QString name = QStringLiteral("xdgj");
    return name;
}

// The five fields a list or a search reads per customer.
constexpr int kScanFields[] = {ledger::用户名称, ledger::用户编号, ledger::用户地址,
                               ledger::本次表数, ledger::用户欠费};
// The columns stand in the order of kScanFields because bareScan5 reads them by index: 0 to 2 as
// text, 3 and 4 as doubles.
constexpr const char* kBareScan =
    "SELECT \"用户名称\", \"用户编号\", \"用户地址\", \"本次表数\", \"用户欠费\" FROM ledger";
// bareModifyCommit binds the four parameters in this order. Record numbers go straight into rowid,
// so the bare copy needs a row for each number from 1 to the customer count.
constexpr const char* kBareUpdate = "UPDATE ledger SET \"本次表数\" = ?, \"用户欠费\" = ?, "
                                    "\"最后交款日\" = ? WHERE rowid = ?";

// Positions drawn in advance so that drawing them is not timed.
std::vector<int> randomRecordNumbers(int customers, quint64 seed) {
    // The seed fixes the sequence: the engine and bare modify benchmarks both pass 7 and so draw
    // the same positions.
    SplitMix64 rng(seed);
    std::vector<int> numbers(4096);
    // Record numbers start at 1, hence the shift of the drawn value. Callers wrap their index
    // around the vector's size, so more iterations than positions are fine.
    for (int& number : numbers)
        number = 1 + rng.below(customers);
    return numbers;
}

// The ledger of `customers` records, open in an engine for one benchmark.
class EngineLedger {
public:
    // A failed open marks the state as skipped. The state loop then runs no iteration, so the
    // benchmark functions need no check of their own after constructing this holder.
    EngineLedger(benchmark::State& state, int customers) : ledger_(benchLedger(customers)) {
        if (!engine_.open(ledger_.kvr, alias()))
            state.SkipWithError("the engine cannot open the ledger");
    }
    ~EngineLedger() { engine_.closeAll(); }
    TableEngine& engine() { return engine_; }
    const BenchLedger& ledger() const { return ledger_; }

private:
    const BenchLedger& ledger_;
    TableEngine engine_;
};

// Picks the copy that BareLedger opens: OneTable takes bareDb, Split takes bareSplitDb.
enum class Layout { OneTable, Split };

// A bare copy of the ledger, open for one benchmark.
class BareLedger {
public:
    BareLedger(benchmark::State& state, int customers, Layout layout = Layout::OneTable)
        : ledger_(benchLedger(customers)),
          db_(openBare(layout == Layout::OneTable ? ledger_.bareDb : ledger_.bareSplitDb)) {
        if (db_ == nullptr)
            state.SkipWithError("bare SQLite cannot open the ledger");
    }
    // Closing a null handle does nothing, so a failed open needs no special case. SQLite refuses
    // to close while statements are still open; the benchmarks declare their Statement after the
    // BareLedger, so it is destroyed first.
    ~BareLedger() { sqlite3_close(db_); }
    sqlite3* db() { return db_; }

private:
    // Must stay declared before db_: members are initialised in declaration order, and the
    // initialiser of db_ takes its path from here.
    const BenchLedger& ledger_;
    sqlite3* db_;
};

// Holds one prepared statement for a whole benchmark, which keeps the preparing out of the timing.
// With a null db it stays null: BareLedger has already marked the state as skipped, and finalising
// a null statement does nothing.
class Statement {
public:
    Statement(benchmark::State& state, sqlite3* db, const char* sql) {
        if (db != nullptr && sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(statement_); }
    sqlite3_stmt* get() { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// Builds a QString because the engine's scan ends with one too, so both sides pay for the string.
// The bytes must be copied: SQLite's buffer lasts only until the statement is stepped, reset or
// finalised. A NULL column gives a null pointer and so a null string.
QString columnText(sqlite3_stmt* statement, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// A copy of the ledger into which 1% more customers were inserted at random places, so that its
// stored order is no longer row-id order (made once per run, untimed). Aborts when it fails.
const QString& insertedLedger(int customers) {
    // Keeps each temporary folder next to the path inside it. The folder is deleted with its
    // QTemporaryDir, so the map has to own that object for the rest of the run. Map entries do not
    // move, which keeps the returned references valid when another size is added.
    static std::map<int, std::pair<std::unique_ptr<QTemporaryDir>, QString>> made;
    auto found = made.find(customers);
    if (found != made.end())
        return found->second.second;
    auto dir = std::make_unique<QTemporaryDir>();
    const BenchLedger& ledger = benchLedger(customers);
    const QString kvr = dir->filePath(QStringLiteral("xdgj.kvr"));
    TableEngine engine;
    // Each part runs only if the one before it succeeded, and the insert loop and the commit below
    // test the same flag. The table and its companion file are copied before the engine opens the
    // copy, so the generated ledger itself is not changed.
    bool ok = dir->isValid() && copyFile(ledger.kvr, kvr) &&
              copyFile(TableEngine::companionPath(ledger.kvr), TableEngine::companionPath(kvr)) &&
              engine.open(kvr, alias()) && engine.beginStep();
    SplitMix64 rng(31);
    // Integer division gives the 1%: 10 inserts for 1,000 customers, 1,000 for 100,000.
    for (int i = 0; ok && i < customers / 100; ++i) {
        // The count is read again each time because it grows with the inserts, so a new customer
        // can also land in front of one inserted earlier.
        const int place = 1 + rng.below(engine.recordCount());
        ok = engine.insertBefore(place,
                                 {{ledger::用户名称, QStringLiteral("插入%1").arg(i)},
                                  {ledger::用户编号, QStringLiteral("9%1").arg(i)},
                                  {ledger::用户地址, QStringLiteral("东风村一组%1号").arg(i)}});
    }
    // All inserts belong to the one step begun above and are committed together here.
    ok = ok && engine.commitStep();
    engine.closeAll();
    if (!ok) {
        std::fprintf(stderr, "cannot make the ledger with inserted customers\n");
        std::abort();
    }
    return made.emplace(customers, std::pair{std::move(dir), kvr}).first->second.second;
}

// --- open: the engine's open and close, against open, first read and close -------------------

void openAndClose(benchmark::State& state, const QString& kvr) {
    // The engine object is built once, outside the loop, so its construction is not timed. Opening
    // and closing both are.
    TableEngine engine;
    for (auto _ : state) {
        if (!engine.open(kvr, alias())) {
            state.SkipWithError("the engine cannot open the ledger");
            // SkipWithError does not leave a range-based state loop by itself; the break has to do
            // it, here and in the other loops.
            break;
        }
        engine.close(alias());
    }
}

void engineOpen(benchmark::State& state, int customers) {
    openAndClose(state, benchLedger(customers).kvr);
}

void engineOpenInserted(benchmark::State& state, int customers) {
    openAndClose(state, insertedLedger(customers));
}

// SQLite reads hardly anything of a database file until the first statement needs it, so opening
// alone would look too cheap. The timed work therefore goes on to the first row.
void bareOpen(benchmark::State& state, int customers) {
    const QByteArray path = benchLedger(customers).bareDb.toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        // The chain stops at the first failure, leaving the later handles null. The finalize and
        // close below accept null, so they run on success and failure alike.
        const bool ok =
            sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT \"用户名称\" FROM ledger LIMIT 1", -1, &statement,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW;
        if (ok)
            benchmark::DoNotOptimize(columnText(statement, 0));
        // The statement must go before the connection, which would otherwise refuse to close.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        if (!ok) {
            state.SkipWithError("bare SQLite cannot open the ledger");
            break;
        }
    }
}

// --- full scan reading five fields --------------------------------------------------------------

void scan5(benchmark::State& state, TableEngine& engine, int customers) {
    // Each iteration walks the whole table from the first record. The customers argument only
    // feeds the items-per-second figure and does not limit the walk.
    for (auto _ : state) {
        for (engine.first(); !engine.atEnd(); engine.skip()) {
            const QString name = engine.read(kScanFields[0]).toString();
            const QString number = engine.read(kScanFields[1]).toString();
            const QString address = engine.read(kScanFields[2]).toString();
            const double reading = engine.read(kScanFields[3]).toDouble();
            const double balance = engine.read(kScanFields[4]).toDouble();
            // The sums give the optimiser a result that depends on all five fields, so none of the
            // conversions can be dropped as unused.
            benchmark::DoNotOptimize(name.size() + number.size() + address.size());
            benchmark::DoNotOptimize(reading + balance);
        }
    }
    state.SetItemsProcessed(state.iterations() * customers);
}

void engineScan5(benchmark::State& state, int customers) {
    EngineLedger open(state, customers);
    scan5(state, open.engine(), customers);
}

void engineScan5Inserted(benchmark::State& state, int customers) {
    TableEngine engine;
    if (!engine.open(insertedLedger(customers), alias())) {
        state.SkipWithError("the engine cannot open the ledger");
        return;
    }
    // Passes the real record count, not the customer count, so that the rate includes the inserted
    // records: 1,010 for a ledger of 1,000.
    scan5(state, engine, engine.recordCount());
}

void bareScan5(benchmark::State& state, int customers, Layout layout) {
    BareLedger open(state, customers, layout);
    Statement scan(state, open.db(), kBareScan);
    for (auto _ : state) {
        sqlite3_stmt* statement = scan.get();
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const QString name = columnText(statement, 0);
            const QString number = columnText(statement, 1);
            const QString address = columnText(statement, 2);
            const double reading = sqlite3_column_double(statement, 3);
            const double balance = sqlite3_column_double(statement, 4);
            benchmark::DoNotOptimize(name.size() + number.size() + address.size());
            benchmark::DoNotOptimize(reading + balance);
        }
        // Rewinds the statement so that the next iteration starts again at the first row.
        sqlite3_reset(statement);
    }
    state.SetItemsProcessed(state.iterations() * customers);
}

// --- one-record modify, committed ------------------------------------------------------------

// Every modify of the run writes values never written before: SQLite leaves a page alone when
// an update writes what is already there, and a commit without a changed page syncs nothing. A
// benchmark function runs several times (to size its iterations, and per repetition), so the
// values must not start over with it.
quint64 modifySerial = 0;

struct ModifyValues {
    int recordNumber;
    double reading;
    double balance;
};

// Serial 1 takes numbers[1] with reading 1001 and balance 0.25. At serial 4096 the index wraps to
// numbers[0], but reading and balance keep rising, so a record that is visited again still gets
// new values.
ModifyValues nextModify(const std::vector<int>& numbers) {
    const quint64 serial = ++modifySerial;
    return {numbers[serial % numbers.size()], 1000.0 + double(serial), double(serial) / 4};
}

void engineModifyCommit(benchmark::State& state, int customers) {
    EngineLedger open(state, customers);
    TableEngine& engine = open.engine();
    const std::vector<int> numbers = randomRecordNumbers(customers, 7);
    const QString deadline = QStringLiteral("2008年10月20日");
    for (auto _ : state) {
        const ModifyValues next = nextModify(numbers);
        // modify takes no record number and works on the current record, so the move comes first
        // and is part of the timing.
        engine.goTo(next.recordNumber);
        if (!engine.modify({{ledger::本次表数, next.reading},
                            {ledger::用户欠费, next.balance},
                            {ledger::最后交款日, deadline}})) {
            state.SkipWithError("the engine's modify failed");
            break;
        }
    }
}

void bareModifyCommit(benchmark::State& state, int customers, Layout layout) {
    BareLedger open(state, customers, layout);
    Statement update(state, open.db(), kBareUpdate);
    const std::vector<int> numbers = randomRecordNumbers(customers, 7);
    const QByteArray deadline = QStringLiteral("2008年10月20日").toUtf8();
    for (auto _ : state) {
        const ModifyValues next = nextModify(numbers);
        sqlite3_stmt* statement = update.get();
        sqlite3_bind_double(statement, 1, next.reading);
        sqlite3_bind_double(statement, 2, next.balance);
        // SQLITE_STATIC makes SQLite keep the pointer without copying the text. That works because
        // deadline is built before the loop and not changed in it.
        sqlite3_bind_text(statement, 3, deadline.constData(), int(deadline.size()), SQLITE_STATIC);
        sqlite3_bind_int(statement, 4, next.recordNumber);
        // No transaction is open, so each step is a transaction of its own and includes the
        // commit. An UPDATE that matches no row also ends with SQLITE_DONE; the change count
        // catches that case.
        const bool ok = sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(open.db()) == 1;
        // Values can be bound again only after a reset, so it comes before the next iteration.
        sqlite3_reset(statement);
        if (!ok) {
            state.SkipWithError("the bare update failed");
            break;
        }
    }
}

// Registration takes functions of state and count only, so these four wrappers fix the layout.
void bareScan5OneTable(benchmark::State& state, int customers) {
    bareScan5(state, customers, Layout::OneTable);
}
void bareScan5Split(benchmark::State& state, int customers) {
    bareScan5(state, customers, Layout::Split);
}
void bareModifyCommitOneTable(benchmark::State& state, int customers) {
    bareModifyCommit(state, customers, Layout::OneTable);
}
void bareModifyCommitSplit(benchmark::State& state, int customers) {
    bareModifyCommit(state, customers, Layout::Split);
}

// --- copy every 100th customer into a new table -------------------------------------------------

void engineCopy1pct(benchmark::State& state, int customers) {
    EngineLedger open(state, customers);
    const QString target = open.ledger().file(QStringLiteral("copy1.kvr"));
    // Selects by the id field, not by position: id 200 leaves remainder 0 and is copied, 201
    // leaves 1 and is not. The WHERE clause of bareCopy1pct has to express the same choice.
    const RecordCondition everyHundredth = [](const RecordView& record) {
        return qRound(record.value(ledger::id).toFloat()) % 100 == 0;
    };
    for (auto _ : state) {
        if (!open.engine().copyMatching(target, everyHundredth)) {
            state.SkipWithError("the engine's copyMatching failed");
            break;
        }
        state.PauseTiming();
        // Removes the table just written, so that each iteration creates its target anew.
        must(TableEngine::removePair(target));
        state.ResumeTiming();
    }
}

// Runs `fill` (an INSERT … SELECT into `table`) in one transaction with the CREATE TABLE; the
// table is dropped again outside the timing.
void bareCopyInto(benchmark::State& state, int customers, const char* table, const char* fill) {
    BareLedger open(state, customers);
    // The columns come from ledgerFields() because the fill statements use SELECT *, which matches
    // columns by position and needs the same number on both sides.
    const std::string create = std::string("CREATE TABLE ") + table + " " +
                               bareColumnsSql(ledgerFields()).toUtf8().toStdString();
    const std::string drop = std::string("DROP TABLE ") + table;
    for (auto _ : state) {
        // A failure stops the chain with the transaction still open; SQLite rolls it back when the
        // BareLedger closes the connection.
        const bool ok = execBare(open.db(), "BEGIN") && execBare(open.db(), create.c_str()) &&
                        execBare(open.db(), fill) && execBare(open.db(), "COMMIT");
        if (!ok) {
            state.SkipWithError(sqlite3_errmsg(open.db()));
            break;
        }
        state.PauseTiming();
        // Without the drop, the next iteration's CREATE TABLE would fail because the name is
        // taken.
        execBare(open.db(), drop.c_str());
        state.ResumeTiming();
    }
}

void bareCopy1pct(benchmark::State& state, int customers) {
    bareCopyInto(state, customers, "copy1",
                 "INSERT INTO copy1 SELECT * FROM ledger WHERE CAST(\"id\" AS INTEGER) % 100 = 0");
}

// --- sort by customer name into a new table -----------------------------------------------------

void engineSortByName(benchmark::State& state, int customers) {
    EngineLedger open(state, customers);
    const QString target = open.ledger().file(QStringLiteral("sorted.kvr"));
    const QStringList keys = {QStringLiteral("用户名称")};
    for (auto _ : state) {
        if (!open.engine().sortTo(target, keys)) {
            state.SkipWithError("the engine's sortTo failed");
            break;
        }
        state.PauseTiming();
        must(TableEngine::removePair(target));
        state.ResumeTiming();
    }
}

void bareSortByName(benchmark::State& state, int customers) {
    bareCopyInto(state, customers, "sorted",
                 "INSERT INTO sorted SELECT * FROM ledger ORDER BY \"用户名称\"");
}

// --- go-to and skip at random positions (engine only) -------------------------------------------

void engineGoTo(benchmark::State& state, int customers) {
    EngineLedger open(state, customers);
    TableEngine& engine = open.engine();
    const std::vector<int> numbers = randomRecordNumbers(customers, 11);
    std::size_t i = 0;
    for (auto _ : state) {
        engine.goTo(numbers[i++ % numbers.size()]);
        benchmark::DoNotOptimize(engine.recordNumber());
    }
}

void engineSkip(benchmark::State& state, int customers) {
    EngineLedger open(state, customers);
    TableEngine& engine = open.engine();
    SplitMix64 rng(13);
    std::vector<int> steps(4096);
    // Steps go both ways, so the walk drifts around the middle of the table and does not run
    // straight to one end.
    for (int& step : steps)
        step = rng.between(-100, 100);
    engine.goTo(customers / 2);
    std::size_t i = 0;
    for (auto _ : state) {
        engine.skip(steps[i++ % steps.size()]);
        // A step past either end puts the walk back in the middle. With 1,000 customers, a step of
        // 50 from record 980 leads to record 500. This check and the move are timed as well.
        if (engine.atEnd() || engine.atStart())
            engine.goTo(customers / 2);
        benchmark::DoNotOptimize(engine.recordNumber());
    }
}

// The loop of engineGoTo with one field read added, so comparing the two shows what the read
// costs.
void engineGoToRead(benchmark::State& state, int customers) {
    EngineLedger open(state, customers);
    TableEngine& engine = open.engine();
    const std::vector<int> numbers = randomRecordNumbers(customers, 17);
    std::size_t i = 0;
    for (auto _ : state) {
        engine.goTo(numbers[i++ % numbers.size()]);
        benchmark::DoNotOptimize(engine.read(ledger::用户名称).toString());
    }
}

// --- registration -------------------------------------------------------------------------------

using BenchFunction = void (*)(benchmark::State&, int);

// Builds names such as BM_Open/engine/1000. The first part has to be spelled as in the
// setRatioTarget calls. Real time is used because waiting for the disk in a commit does not show
// up as CPU time.
void add(const char* operation, const char* implementation, BenchFunction function, int n,
         double minTime) {
    const std::string name =
        std::string(operation) + "/" + implementation + "/" + std::to_string(n);
    benchmark::RegisterBenchmark(name.c_str(), function, n)
        ->UseRealTime()
        ->MinTime(minTime)
        ->Unit(benchmark::kMicrosecond);
}

struct Baseline {
    const char* name;
    BenchFunction function;
};

// The engine and its baselines side by side for every N.
void addCompared(const char* operation, BenchFunction engine,
                 std::initializer_list<Baseline> baselines, double minTime) {
    // Size is the outer loop so that the engine and its baselines for one size are registered next
    // to each other.
    for (const int n : kSizes) {
        add(operation, "engine", engine, n, minTime);
        for (const Baseline& baseline : baselines)
            add(operation, baseline.name, baseline.function, n, minTime);
    }
}

void addEngineOnly(const char* operation, BenchFunction engine, double minTime) {
    for (const int n : kSizes)
        add(operation, "engine", engine, n, minTime);
}

bool registerEngineBenchmarks() {
    setRatioTarget("BM_Scan5", 2.0);
    setRatioTarget("BM_ModifyCommit", 1.5);
    addCompared("BM_Open", engineOpen, {{"bare", bareOpen}}, 0.3);
    addCompared("BM_Scan5", engineScan5,
                {{"bare", bareScan5OneTable}, {"bare-split", bareScan5Split}}, 0.5);
    addCompared("BM_ModifyCommit", engineModifyCommit,
                {{"bare", bareModifyCommitOneTable}, {"bare-split", bareModifyCommitSplit}}, 1.0);
    addCompared("BM_Copy1pct", engineCopy1pct, {{"bare", bareCopy1pct}}, 0.5);
    addCompared("BM_SortByName", engineSortByName, {{"bare", bareSortByName}}, 0.5);
    addEngineOnly("BM_GoTo", engineGoTo, 0.2);
    addEngineOnly("BM_Skip", engineSkip, 0.2);
    addEngineOnly("BM_GoToRead", engineGoToRead, 0.2);
    // the same on a ledger whose stored order is no longer row-id order
    addEngineOnly("BM_OpenInserted", engineOpenInserted, 0.3);
    addEngineOnly("BM_Scan5Inserted", engineScan5Inserted, 0.5);
    return true;
}

// Exists for its initialiser, which does the registering; the returned true has no other use.
const bool registered = registerEngineBenchmarks();

} // namespace

} // namespace vt::bench
