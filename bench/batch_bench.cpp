// The whole-ledger batches (price adjustment, account-manager change, new-year carry-over) on the
// counter folder's ledger against one bare SQLite UPDATE of the same columns over all rows, and
// the safety archive against zlib on the same nine files. See README.md ("Batch figures").

#include "backup/backup_archive.h"
#include "backup/safety_archive.h"
#include "bare_ledger.h"
#include "bench_report.h"
#include "billing/batch_operations.h"
#include "counter_folder.h"
#include "platform/files.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "support/fixed_clock.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <zlib.h>

namespace vt::bench {

namespace {

// Customer counts; registerBatchBenchmarks registers the full set of benchmarks once for each.
constexpr int kSizes[] = {10000, 100000};

// Every value written is new, so that SQLite never finds a row unchanged.
int serial = 0;

// Runs from 1.000 to 1.899 and then repeats: 899 gives 1.899, 900 gives 1.000 again. Neighbouring
// serials therefore still give different prices.
double price(int k) {
    return 1.0 + 0.001 * (k % 900);
}
QString manager(int k) {
    return QStringLiteral("管户员%1").arg(k);
}

// The engine side of a benchmark: a session on the program folder's ledger, plus a clock that
// stands at 15:30:00 until a benchmark moves it on. A failed open marks the benchmark as skipped
// and leaves `ok` false; the timing loop then runs no iterations, but setup code before the loop
// has to check `ok` itself.
struct BatchSession {
    const CounterFolder& folder;
    Session session;
    FixedClock clock{QDateTime(QDate(2026, 12, 13), QTime(15, 30))};
    bool ok = false;

    BatchSession(benchmark::State& state, int customers) : folder(counterFolder(customers)) {
        session.programFolder = folder.path;
        ok = openLedger(session.engine, folder.path);
        if (!ok)
            state.SkipWithError("the ledger of the program folder cannot be opened");
    }
    TableEngine& engine() { return session.engine; }
    // `change` in one committed step; false when it failed.
    template <typename Change> bool step(Change change) {
        if (!engine().beginStep())
            return false;
        // A negative result from `change` means failure and undoes the step; zero or a positive
        // count goes on to the commit.
        if (change() < 0) {
            engine().rollbackStep();
            return false;
        }
        return engine().commitStep();
    }
};

// The SQLite side: a connection to the split copy, closed with the object. When opening fails the
// benchmark is marked as skipped, so the timing loop is not entered and update() never sees the
// null handle.
struct BareSession {
    sqlite3* db = nullptr;
    explicit BareSession(benchmark::State& state, int customers)
        : db(openBare(counterFolder(customers).bareSplitDb)) {
        if (!db)
            state.SkipWithError("the bare-split copy cannot be opened");
    }
    ~BareSession() { sqlite3_close(db); }
    // One UPDATE over all rows in one transaction; `bind` binds its values.
    template <typename Bind> bool update(const char* sql, Bind bind) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        // Preparing and binding come before BEGIN, so a statement that cannot be prepared leaves
        // no transaction open.
        bind(statement);
        // An UPDATE returns no rows, so a single step carries it through all of them and yields
        // SQLITE_DONE.
        const bool ok = execBare(db, "BEGIN") && sqlite3_step(statement) == SQLITE_DONE &&
                        execBare(db, "COMMIT");
        sqlite3_finalize(statement);
        return ok;
    }
};

void bindText(sqlite3_stmt* statement, int index, const QString& text) {
    // The UTF-8 bytes live only until this function returns, before the statement is stepped,
    // hence SQLITE_TRANSIENT.
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// --- price adjustment: every customer's two prices match, so every row changes -----------------

void engineAdjustPrices(benchmark::State& state, int customers) {
    BatchSession open(state, customers);
    const int first = ++serial;
    // Gives both price fields of every customer one known value, so that the first timed
    // adjustment finds them all. It runs before the loop and is not timed.
    if (!open.ok || !open.step([&] {
            return open.engine().modifyAll(
                {{ledger::生价, float(price(first))}, {ledger::营价, float(price(first))}});
        })) {
        state.SkipWithError("the prices could not be set up");
        return;
    }
    int from = first;
    for (auto _ : state) {
        const int to = ++serial;
        // Stays at -1 when the step cannot begin, so the check below catches that case as well.
        int count = -1;
        open.step([&] { return count = adjustPriceFields(open.engine(), price(from), price(to)); });
        // Two price fields per customer are counted: 10000 customers must give 20000. A lower
        // count would mean that less work was timed than in the bare UPDATE.
        if (count != 2 * customers) {
            state.SkipWithError("not every price was adjusted");
            break;
        }
        // The next adjustment looks for the price just written; with a stale `from` it would
        // search for a price the rows no longer hold.
        from = to;
    }
}

void bareAdjustPrices(benchmark::State& state, int customers) {
    BareSession bare(state, customers);
    for (auto _ : state) {
        const double to = price(++serial);
        // ?1 appears twice, so one bind fills both columns. Going through float gives the value
        // the precision of the float prices written on the engine side.
        if (!bare.update("UPDATE ledger SET \"生价\" = ?1, \"营价\" = ?1",
                         [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 1, double(float(to))); })) {
            state.SkipWithError(sqlite3_errmsg(bare.db));
            break;
        }
    }
}

// --- account-manager change: every customer has the old manager ----------------------------------

void engineChangeAccountManager(benchmark::State& state, int customers) {
    BatchSession open(state, customers);
    const int first = ++serial;
    // Puts every customer under one manager, untimed, so that the first replacement has all rows
    // to change.
    if (!open.ok || !open.step([&] {
            return open.engine().modifyAll({{ledger::管户员, manager(first)}});
        })) {
        state.SkipWithError("the managers could not be set up");
        return;
    }
    int from = first;
    for (auto _ : state) {
        const int to = ++serial;
        int count = -1;
        open.step([&] {
            return count = replaceAccountManager(open.engine(), manager(from), manager(to));
        });
        // One field per customer here, so 10000 customers must give 10000, not twice that as with
        // the prices.
        if (count != customers) {
            state.SkipWithError("not every manager was changed");
            break;
        }
        from = to;
    }
}

// Has no setup step, unlike the engine's version: the UPDATE has no WHERE clause and rewrites each
// row whatever manager it holds.
void bareChangeAccountManager(benchmark::State& state, int customers) {
    BareSession bare(state, customers);
    for (auto _ : state) {
        const QString to = manager(++serial);
        if (!bare.update("UPDATE ledger SET \"管户员\" = ?1",
                         [&](sqlite3_stmt* s) { bindText(s, 1, to); })) {
            state.SkipWithError(sqlite3_errmsg(bare.db));
            break;
        }
    }
}

// --- new-year carry-over: the year totals are set again, untimed, before each
// ----------------------

void engineNewYearCarryOver(benchmark::State& state, int customers) {
    BatchSession open(state, customers);
    for (auto _ : state) {
        // Clearing leaves the totals at zero, so without new values the second iteration would
        // have nothing left to clear. The refill is as large as the clearing itself and must stay
        // out of the timing.
        state.PauseTiming();
        // Incremented before use, so the total is at least 1 and never the zero that clearing
        // writes.
        const double total = ++serial;
        const bool set = open.step([&] {
            return open.engine().modifyAll({{ledger::本年已交, total},
                                            {ledger::照度, total},
                                            {ledger::营度, total},
                                            {ledger::累交滞纳金, total}});
        });
        state.ResumeTiming();
        // A failed refill short-circuits here, so clearing is not run on totals that were not set.
        if (!set || !open.step([&] { return clearYearTotals(open.engine()); })) {
            state.SkipWithError("the year totals could not be cleared");
            break;
        }
    }
}

void bareNewYearCarryOver(benchmark::State& state, int customers) {
    BareSession bare(state, customers);
    // One statement text serves both passes: bound to the new total it fills the four columns,
    // bound to 0.0 it clears them.
    const char* sql =
        "UPDATE ledger SET \"本年已交\" = ?1, \"照度\" = ?1, \"营度\" = ?1, \"累交滞纳金\" = ?1";
    for (auto _ : state) {
        state.PauseTiming();
        const double total = ++serial;
        const bool set =
            bare.update(sql, [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 1, total); });
        state.ResumeTiming();
        if (!set || !bare.update(sql, [](sqlite3_stmt* s) { sqlite3_bind_double(s, 1, 0.0); })) {
            state.SkipWithError(sqlite3_errmsg(bare.db));
            break;
        }
    }
}

// --- the safety archive
// ------------------------------------------------------------------------------

void engineSafetyArchive(benchmark::State& state, int customers) {
    BatchSession open(state, customers);
    for (auto _ : state) {
        const std::optional<QString> name =
            writeSafetyArchive(open.session, QStringLiteral("价格调整"), open.clock);
        // Only writing the archive is timed; checking, deleting and moving the clock are not.
        state.PauseTiming();
        if (!name) {
            state.SkipWithError("the safety archive was not written");
            break;
        }
        // The archives of the run would fill the disk: each goes once timed.
        removeFile(open.folder.file(QStringLiteral("12/") + *name));
        // Gives the next archive a later time: the first is made at 15:30:00, the second at
        // 15:30:01.
        open.clock.advanceSeconds(1);
        state.ResumeTiming();
    }
}

// The nine files read, each compressed by zlib at the archive's level, the result written and
// synced: what any archive of these files costs.
void zlibSafetyArchive(benchmark::State& state, int customers) {
    const CounterFolder& folder = counterFolder(customers);
    const QString target = folder.file(QStringLiteral("zlib.bf"));
    for (auto _ : state) {
        QByteArray archive;
        for (const QString& name : kArchiveMembers) {
            const QByteArray plain = readWholeFile(folder.file(name)).value_or(QByteArray());
            // compress2 reads `size` as the room in the buffer and overwrites it with the length
            // used. compressBound covers the worst case, and the truncate below cuts off the
            // unused rest.
            uLongf size = compressBound(uLong(plain.size()));
            QByteArray packed(qsizetype(size), Qt::Uninitialized);
            compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                      reinterpret_cast<const Bytef*>(plain.constData()), uLong(plain.size()), 6);
            packed.truncate(qsizetype(size));
            archive += packed;
            archive += kArchiveSeparator;
        }
        QFile file(target);
        // The order matters: flush hands Qt's buffer to the system, and only then can fsync force
        // those bytes to disk.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(archive) != archive.size() || !file.flush() || ::fsync(file.handle()) != 0) {
            state.SkipWithError("the zlib archive was not written");
            break;
        }
    }
    QFile::remove(target);
}

// --- registration
// ------------------------------------------------------------------------------------

using BenchFunction = void (*)(benchmark::State&, int);

// Registers one benchmark under a name such as "BM_AdjustPrices/engine/10000"; `n` is passed on to
// `function` as its customer count. Real time is measured because waiting for a disk sync uses
// hardly any CPU time.
void add(const char* operation, const char* implementation, BenchFunction function, int n,
         int iterations) {
    const std::string name =
        std::string(operation) + "/" + implementation + "/" + std::to_string(n);
    benchmark::RegisterBenchmark(name.c_str(), function, n)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations);
}

// Returns a value only so that it can initialise a constant. The operation names given to
// setRatioTarget are the same as those passed to add and have to be kept in step.
bool registerBatchBenchmarks() {
    setRatioTarget("BM_AdjustPrices", 2.0);
    setRatioTarget("BM_ChangeAccountManager", 2.0);
    setRatioTarget("BM_NewYearCarryOver", 2.0);
    setRatioTarget("BM_SafetyArchive", 1.2);
    for (const int n : kSizes) {
        // Fewer passes for the large ledger: 5 over 100000 customers touch 500000 rows, 20 over
        // 10000 touch 200000.
        const int walks = n >= 100000 ? 5 : 20;
        add("BM_AdjustPrices", "engine", engineAdjustPrices, n, walks);
        add("BM_AdjustPrices", "bare-split", bareAdjustPrices, n, walks);
        add("BM_ChangeAccountManager", "engine", engineChangeAccountManager, n, walks);
        add("BM_ChangeAccountManager", "bare-split", bareChangeAccountManager, n, walks);
        add("BM_NewYearCarryOver", "engine", engineNewYearCarryOver, n, walks);
        add("BM_NewYearCarryOver", "bare-split", bareNewYearCarryOver, n, walks);
        const int archives = n >= 100000 ? 2 : 5;
        add("BM_SafetyArchive", "engine", engineSafetyArchive, n, archives);
        add("BM_SafetyArchive", "zlib", zlibSafetyArchive, n, archives);
    }
    return true;
}

// Initialising this constant runs the registration before main starts.
const bool registered = registerBatchBenchmarks();

} // namespace

} // namespace vt::bench
