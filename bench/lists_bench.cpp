// The printed lists on the generated ledgers of 10,000 and 100,000 customers: the four customer
// lists of 列出清单 and the year payers' list, each against a bare SQLite scan and copy of the
// same fields into a new database, durably, in one transaction. See README.md ("Lists figures").

#include "bare_ledger.h"
#include "bench_ledgers.h"
#include "bench_report.h"
#include "reports/customer_lists.h"
#include "reports/record_reports.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "support/must.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>

namespace vt::bench {

namespace {

// Times five printed lists made by the report functions and, for each, a bare SQLite statement
// that writes comparable rows to a new database. A table of cases pairs the two sides, and
// registration turns every case and size into one benchmark per side. The engine side works in a
// session with its own program folder, the bare side on an attached database file. Both delete
// their output after each iteration, outside the timing.
constexpr int kSizes[] = {10000, 100000};

// A session on the generated ledger (opened read-only in practice: the lists only read it) whose
// program folder, where "qd.kvr" goes, is a folder of its own beside the ledger.
struct ListsSession {
    Session session;

    ListsSession(benchmark::State& state, int customers) {
        const BenchLedger& ledger = benchLedger(customers);
        session.programFolder = ledger.file(QStringLiteral("lists"));
        // The folder may not exist yet; mkpath also succeeds when it does.
        QDir().mkpath(session.programFolder);
        if (!session.engine.open(ledger.kvr, kLedgerAlias))
            state.SkipWithError("the generated ledger cannot be opened");
    }
    ~ListsSession() {
        // The engine has to let go of its tables before the files of the list are removed.
        session.engine.closeAll();
        must(TableEngine::removePair(session.file(QStringLiteral("qd.kvr"))));
    }
};

using EngineList = bool (*)(Session&);

// make writes the list into the session's program folder as qd.kvr and returns false on failure.
// The list is removed untimed after each iteration, so every one starts without it.
void engineList(benchmark::State& state, int customers, EngineList make) {
    ListsSession open(state, customers);
    for (auto _ : state) {
        if (!make(open.session)) {
            state.SkipWithError("the list was not written");
            break;
        }
        state.PauseTiming();
        must(TableEngine::removePair(open.session.file(QStringLiteral("qd.kvr"))));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * customers);
}

// These wrappers give the report functions the one signature that EngineList needs.
bool customerInfo(Session& s) {
    return listCustomerInfo(s);
}
bool fullList(Session& s) {
    return listAllCustomers(s);
}
// A default Fen is the threshold here; bareArrearsList has to select the same customers with its
// own condition.
bool arrearsList(Session& s) {
    return listArrearsAbove(s, Fen());
}
bool addressList(Session& s) {
    return listByAddress(s);
}
bool yearPayers(Session& s) {
    return yearPayersList(s);
}

// The bare baseline: `build` (CREATE TABLE … AS SELECT … on the attached database "lists") in
// one transaction on the bare-split copy; the new database is removed outside the timing.
void bareList(benchmark::State& state, int customers, const std::string& build) {
    const BenchLedger& ledger = benchLedger(customers);
    sqlite3* db = openBare(ledger.bareSplitDb);
    if (db == nullptr) {
        state.SkipWithError("bare SQLite cannot open the ledger");
        return;
    }
    const QString lists = ledger.file(QStringLiteral("bare-list.db"));
    // Clears what an interrupted run may have left: CREATE TABLE lists.qd fails if the table is
    // already there.
    QFile::remove(lists);
    const QByteArray attach =
        (QStringLiteral("ATTACH DATABASE '") + lists + QStringLiteral("' AS lists")).toUtf8();
    // build must end with a semicolon, because COMMIT is appended directly behind it.
    const std::string transaction = "BEGIN; " + build + " COMMIT";
    for (auto _ : state) {
        if (!execBare(db, attach.constData()) || !execBare(db, "PRAGMA lists.synchronous=FULL") ||
            !execBare(db, transaction.c_str()) || !execBare(db, "DETACH DATABASE lists")) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        state.PauseTiming();
        QFile::remove(lists);
        state.ResumeTiming();
    }
    // After a failure the new database may still be attached; closing the connection releases it
    // before the file is removed.
    sqlite3_close(db);
    QFile::remove(lists);
    state.SetItemsProcessed(state.iterations() * customers);
}

const std::string kFullFields = "\"用户编号\", \"用户名称\", \"用户欠费\", \"本年已交\", "
                                "\"上次交费日\", \"上次数\", \"本次表数\", \"管户员\"";

// Takes every column and copies the memos table too, so this baseline moves far more data than the
// other four.
void bareCustomerInfo(benchmark::State& state, int customers) {
    bareList(state, customers,
             "CREATE TABLE lists.qd AS SELECT * FROM ledger ORDER BY rowid; "
             "CREATE TABLE lists.memos AS SELECT * FROM memos;");
}
void bareFullList(benchmark::State& state, int customers) {
    bareList(state, customers,
             "CREATE TABLE lists.qd AS SELECT " + kFullFields + " FROM ledger ORDER BY rowid;");
}
// The small limit leaves out a balance of 0 and keeps one of 0.01. bareYearPayers uses the same
// limit on its own field.
void bareArrearsList(benchmark::State& state, int customers) {
    bareList(state, customers,
             "CREATE TABLE lists.qd AS SELECT " + kFullFields +
                 " FROM ledger WHERE \"用户欠费\" > 0.0000001 ORDER BY rowid;");
}
// Sorting by rowid as second key keeps customers with the same address in ledger order.
void bareAddressList(benchmark::State& state, int customers) {
    bareList(state, customers,
             "CREATE TABLE lists.qd AS SELECT \"用户编号\", \"用户名称\", \"用户欠费\", "
             "\"本年已交\", \"上次交费日\", \"上次数\", \"本次表数\", \"用户地址\", \"管户员\" "
             "FROM ledger ORDER BY \"用户地址\", rowid;");
}
void bareYearPayers(benchmark::State& state, int customers) {
    bareList(state, customers,
             "CREATE TABLE lists.qd AS SELECT \"用户编号\", \"用户名称\", \"本年已交\", "
             "\"累交滞纳金\", \"上次交费日\", \"上次数\", \"本次表数\" FROM ledger "
             "WHERE \"本年已交\" > 0.0000001 ORDER BY rowid;");
}

// --- registration --------------------------------------------------------------------------------

struct ListCase {
    const char* operation;
    EngineList engine;
    void (*bare)(benchmark::State&, int);
};

// Each row joins an engine list to the bare statement it is measured against. Five rows, two sizes
// and two sides make 20 benchmarks.
const ListCase kCases[] = {
    {"BM_ListCustomerInfo", customerInfo, bareCustomerInfo},
    {"BM_ListAllCustomers", fullList, bareFullList},
    {"BM_ListArrears", arrearsList, bareArrearsList},
    {"BM_ListByAddress", addressList, bareAddressList},
    {"BM_YearPayersList", yearPayers, bareYearPayers},
};

bool registerListsBenchmarks() {
    for (const ListCase& c : kCases) {
        setRatioTarget(c.operation, 2.0);
        for (const int n : kSizes) {
            const std::string suffix = "/" + std::to_string(n);
            // The lambdas run long after this loop has ended, so they capture the case and the
            // size by value.
            benchmark::RegisterBenchmark(
                (std::string(c.operation) + "/engine" + suffix).c_str(),
                [c, n](benchmark::State& state) { engineList(state, n, c.engine); })
                ->UseRealTime()
                ->MinTime(0.5)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(
                (std::string(c.operation) + "/bare-split" + suffix).c_str(),
                [c, n](benchmark::State& state) { c.bare(state, n); })
                ->UseRealTime()
                ->MinTime(0.5)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}

const bool registered = registerListsBenchmarks();

} // namespace

} // namespace vt::bench
