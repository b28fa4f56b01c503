// The counter operations on the generated ledgers of 10,000 and 100,000 customers: reading,
// payment, cancel and add against a bare SQLite commit of the same rows (bare_counter.h), and
// insert-before, the main window's start, the customer search and the resident memory against
// absolute targets. See README.md for what each benchmark measures.

#include "bare_counter.h"
#include "bench_report.h"
#include "billing/bill_sheet.h"
#include "billing/late_fee.h"
#include "billing/meter_reading.h"
#include "billing/payment.h"
#include "counter_folder.h"
#include "customers/customer_records.h"
#include "customers/village_tree.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "session/session.h"
#include "splitmix64.h"
#include "store/customer_ledger.h"
#include "store/search_index.h"
#include "store/tree_cache.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vt::bench {

namespace {

// Times each counter operation through the engine and, where a baseline exists, through plain
// SQLite on a copy of the same ledger. The initialiser of `registered` sets the targets and
// registers the benchmarks before main; each benchmark function then opens a session on the cached
// folder for its size and loops over one operation. The engine loops prepare their input with the
// timer paused, so that mainly the operation itself is measured. The folders are shared by all
// benchmarks and not restored between them: readings, payments and new customers stay in the
// ledger for whatever runs next, which makes the order of registration matter.
constexpr int kSizes[] = {10000, 100000};

// Every value a run writes is new (SQLite leaves a page alone when an update writes what is
// already there), so the serial never starts over, not even between the runs of one benchmark.
quint64 serial = 0;

// Customers drawn in advance from the generated records, so that drawing them is not timed.
std::vector<int> randomRecordNumbers(int customers, quint64 seed) {
    // A fixed seed gives the same customers in each run. The engine and bare versions of an
    // operation pass the same seed and so draw from the same list. Records count from 1, hence the
    // added 1, and the loops wrap around after 4096 entries.
    SplitMix64 rng(seed);
    std::vector<int> numbers(4096);
    for (int& number : numbers)
        number = 1 + rng.below(customers);
    return numbers;
}

// A session as after the administrator's login, the ledger of the counter folder open.
struct CounterSession {
    // The folder belongs to the cache in counterFolder and outlives the session, so a reference is
    // enough.
    const CounterFolder& folder;
    Session session;
    FixedClock clock{QDateTime(QDate(2008, 10, 25), QTime(10, 0))};
    // False when the ledger did not open. The benchmark loop then runs no iteration, because
    // SkipWithError was called before it, but work placed outside the loop has to test this
    // itself.
    bool ok = false;

    CounterSession(benchmark::State& state, int customers) : folder(counterFolder(customers)) {
        session.programFolder = folder.path;
        session.readingPauseMs = 0;
        session.roleName = QStringLiteral("管理员");
        session.deadlineDayText = QStringLiteral("15");
        ok = openLedger(session.engine, folder.path);
        if (!ok)
            state.SkipWithError("the ledger of the program folder cannot be opened");
    }
    TableEngine& engine() { return session.engine; }
};

// The messages an operation showed, for the error of a refused step.
std::string shown(const ScriptedDialogs& dialogs) {
    // Each message goes in brackets, so a refused step reads like "the reading was not posted:
    // [message]".
    QString text;
    for (const ScriptedDialogs::Call& call : dialogs.calls())
        text += QStringLiteral(" [") + call.text + QLatin1Char(']');
    return text.toStdString();
}

void fail(benchmark::State& state, const char* what, const ScriptedDialogs& dialogs) {
    state.SkipWithError((std::string(what) + shown(dialogs)).c_str());
}

// --- meter reading ------------------------------------------------------------------------------

// The boxes of a valid reading of the current record: one month after its latest reading, a
// meter value above its latest by about the latest month's volume, as a month of the same
// customer uses, so that the reading volume check passes it without a question.
ReadingBoxes nextReading(const TableEngine& engine, quint64 serialNumber) {
    const double previous = engine.read(ledger::本次表数).toDouble();
    const double latestVolume = std::max(1.0, previous - engine.read(ledger::上次数).toDouble());
    const QDate latest = engine.read(ledger::本次日).toDateTime().date();
    ReadingBoxes boxes;
    boxes.name = engine.read(ledger::用户名称).toString();
    boxes.previousReading = numberToText(previous);
    boxes.newReading = numberToText(previous + latestVolume + double(serialNumber % 3));
    boxes.date = longDate(latest.addMonths(1));
    return boxes;
}

void engineReading(benchmark::State& state, int customers) {
    CounterSession open(state, customers);
    const std::vector<int> numbers = randomRecordNumbers(customers, 23);
    for (auto _ : state) {
        state.PauseTiming();
        const quint64 next = ++serial;
        const int number = numbers[next % numbers.size()];
        open.engine().goTo(number);
        const ReadingBoxes boxes = nextReading(open.engine(), next);
        const LedgerRecord customer = ledgerRecordAt(open.engine(), number);
        ScriptedDialogs dialogs;
        state.ResumeTiming();
        const ReadingOutcome outcome =
            postMeterReading(open.session, customer, boxes, dialogs, open.clock);
        if (outcome.result != ReadingOutcome::Result::Posted) {
            fail(state, "the reading was not posted:", dialogs);
            break;
        }
    }
}

// --- payment and its cancel
// -----------------------------------------------------------------------

PaymentBoxes nextPayment(quint64 serialNumber) {
    const QString amount = QString::number(10 + serialNumber % 90);
    return {amount, amount};
}

bool pay(CounterSession& open, int recordNumber, ScriptedDialogs& dialogs) {
    open.session.currentLateFee = Fen();
    const PaymentOutcome outcome =
        postPayment(open.session, ledgerRecordAt(open.engine(), recordNumber),
                    nextPayment(++serial), PaymentTrigger::OkButton, dialogs, open.clock);
    return outcome.result == PaymentOutcome::Result::Posted;
}

void enginePayment(benchmark::State& state, int customers) {
    CounterSession open(state, customers);
    const std::vector<int> numbers = randomRecordNumbers(customers, 29);
    for (auto _ : state) {
        state.PauseTiming();
        const quint64 next = ++serial;
        const LedgerRecord customer = ledgerRecordAt(open.engine(), numbers[next % numbers.size()]);
        open.session.currentLateFee = Fen();
        const PaymentBoxes boxes = nextPayment(next);
        ScriptedDialogs dialogs;
        state.ResumeTiming();
        const PaymentOutcome outcome = postPayment(open.session, customer, boxes,
                                                   PaymentTrigger::OkButton, dialogs, open.clock);
        if (outcome.result != PaymentOutcome::Result::Posted) {
            fail(state, "the payment was not posted:", dialogs);
            break;
        }
    }
}

// Each cancel undoes a payment made just before it, untimed.
void engineCancel(benchmark::State& state, int customers) {
    CounterSession open(state, customers);
    const std::vector<int> numbers = randomRecordNumbers(customers, 31);
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ScriptedDialogs payment;
        const int number = numbers[i++ % numbers.size()];
        if (!pay(open, number, payment)) {
            fail(state, "the payment to cancel was not posted:", payment);
            break;
        }
        const LedgerRecord customer = ledgerRecordAt(open.engine(), number);
        ScriptedDialogs dialogs;
        dialogs.answerYes();
        state.ResumeTiming();
        if (!cancelPayment(open.session, customer, dialogs, open.clock)) {
            fail(state, "the payment was not cancelled:", dialogs);
            break;
        }
    }
}

// --- adding customers
// -----------------------------------------------------------------------------

// A new customer of a village group of the ledger, with a name, number and address of its own.
CustomerBoxes newCustomer(const CounterFolder& folder, quint64 serialNumber) {
    CustomerBoxes boxes;
    const QString village = folder.villages[int(serialNumber % folder.villages.size())];
    boxes.name = QStringLiteral("新户%1").arg(serialNumber);
    boxes.address = village + QStringLiteral("%1号").arg(serialNumber);
    boxes.number = QStringLiteral("9%1").arg(serialNumber, 6, 10, QLatin1Char('0'));
    boxes.previousReading = QString::number(serialNumber % 1000);
    boxes.readingDate = QStringLiteral("2008年10月5日");
    boxes.residentialShare = QStringLiteral("100");
    boxes.monthlyMinimum = QStringLiteral("10");
    boxes.previousArrears = QStringLiteral("0");
    boxes.residentialPrice = QStringLiteral("2.8");
    boxes.commercialPrice = QStringLiteral("3.8");
    boxes.reader = QStringLiteral("周建国");
    boxes.monthlyGasLoss = QStringLiteral("1");
    return boxes;
}

void engineAdd(benchmark::State& state, int customers, bool insertBefore) {
    CounterSession open(state, customers);
    for (auto _ : state) {
        state.PauseTiming();
        const CustomerBoxes boxes = newCustomer(open.folder, ++serial);
        std::optional<LedgerRecord> before;
        if (insertBefore)
            before = ledgerRecordAt(open.engine(), open.engine().recordCount() / 2);
        ScriptedDialogs dialogs;
        state.ResumeTiming();
        const CustomerOutcome outcome =
            addCustomer(open.session, boxes, before, dialogs, open.clock);
        if (!outcome.changed) {
            fail(state, "the customer was not added:", dialogs);
            break;
        }
    }
}

void engineAddAtEnd(benchmark::State& state, int customers) {
    engineAdd(state, customers, false);
}

// The ledger grows by one customer per iteration (restoring it would copy the whole ledger).
void engineInsertBefore(benchmark::State& state, int customers) {
    engineAdd(state, customers, true);
}

// --- the bare baselines
// ---------------------------------------------------------------------------

enum class Layout { Split, Pair };

class BareSession {
public:
    // The third argument names the memo database and is empty for Split, which has none. Each
    // layout has its own undo file, so the two baselines do not write over each other's.
    BareSession(benchmark::State& state, int customers, Layout layout = Layout::Split)
        : folder_(counterFolder(customers)),
          bare_(layout == Layout::Split ? folder_.bareSplitDb : folder_.barePairDb,
                folder_.file(layout == Layout::Split ? QStringLiteral("bare-undo")
                                                     : QStringLiteral("bare-pair-undo")),
                layout == Layout::Split ? QString() : folder_.barePairMemoDb) {
        if (!bare_.isOpen())
            state.SkipWithError(bare_.error().toStdString().c_str());
    }
    BareCounter& bare() { return bare_; }

private:
    // Must stay declared before bare_, whose initialiser takes its paths from folder_; members are
    // initialised in the order of declaration.
    const CounterFolder& folder_;
    BareCounter bare_;
};

void bareFailed(benchmark::State& state, BareCounter& bare) {
    state.SkipWithError(bare.error().toStdString().c_str());
}

// The layout is a template parameter because a BenchFunction takes only the state and the size, so
// each layout needs a function of its own. The loop has no pause: choosing a row from the list
// costs next to nothing beside a commit.
template <Layout layout> void bareReading(benchmark::State& state, int customers) {
    BareSession open(state, customers, layout);
    const std::vector<int> numbers = randomRecordNumbers(customers, 23);
    for (auto _ : state) {
        const quint64 next = ++serial;
        if (!open.bare().postReading(numbers[next % numbers.size()], next)) {
            bareFailed(state, open.bare());
            break;
        }
    }
}

// Uses the seed of enginePayment, so both draw from the same customers.
template <Layout layout> void barePayment(benchmark::State& state, int customers) {
    BareSession open(state, customers, layout);
    const std::vector<int> numbers = randomRecordNumbers(customers, 29);
    for (auto _ : state) {
        const quint64 next = ++serial;
        if (!open.bare().postPayment(numbers[next % numbers.size()], next)) {
            bareFailed(state, open.bare());
            break;
        }
    }
}

template <Layout layout> void bareCancel(benchmark::State& state, int customers) {
    BareSession open(state, customers, layout);
    const std::vector<int> numbers = randomRecordNumbers(customers, 31);
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int row = numbers[i++ % numbers.size()];
        // The result is kept and tested only after the timer resumes; if the payment failed, the
        // cancel is not tried and the payment's error is reported.
        const bool paid = open.bare().postPayment(row, ++serial);
        state.ResumeTiming();
        if (!paid || !open.bare().cancelPayment(row)) {
            bareFailed(state, open.bare());
            break;
        }
    }
}

// Uses the split layout only, so BM_AddCustomer has no pair baseline.
void bareAdd(benchmark::State& state, int customers) {
    BareSession open(state, customers);
    for (auto _ : state) {
        if (!open.bare().addCustomer(++serial)) {
            bareFailed(state, open.bare());
            break;
        }
    }
}

// --- the main window after login
// ------------------------------------------------------------------

// The tree (from "sxk", or built when `cached` is false), then the late fee and the fee preview of
// the first customer.
void mainWindowReady(benchmark::State& state, int customers, bool cached) {
    CounterSession open(state, customers);
    const QString cache = open.session.file(kTreeCacheFile);
    if (cached && open.ok)
        buildVillageTree(open.session);
    if (cached && !QFile::exists(cache))
        state.SetLabel("no sxk was written: the tree was built");
    for (auto _ : state) {
        if (!cached) {
            state.PauseTiming();
            QFile::remove(cache);
            state.ResumeTiming();
        }
        const QList<TreeCacheItem> tree = loadOrBuildVillageTree(open.session);
        const LedgerRecord first = ledgerRecordAt(open.engine(), 1);
        const LateFee fee = computeLateFee(open.session, first, open.clock.now());
        const Sheet preview =
            feePreviewSheet(open.session, first, open.clock.now().date(), open.session.textColour);
        benchmark::DoNotOptimize(tree.size());
        benchmark::DoNotOptimize(fee.fee);
        benchmark::DoNotOptimize(&preview);
    }
}

void mainWindowTreeCached(benchmark::State& state, int customers) {
    mainWindowReady(state, customers, true);
}

void mainWindowTreeBuilt(benchmark::State& state, int customers) {
    mainWindowReady(state, customers, false);
}

// --- customer search
// ------------------------------------------------------------------------------

struct SearchTargets {
    QString name;   // the name whose first customer stands latest in the ledger
    QString number; // the number of a customer near the end
};

// The slowest names and numbers to find by a first-match search, read once per ledger size.
const SearchTargets& searchTargets(TableEngine& engine) {
    static std::map<int, SearchTargets> cache;
    const int count = engine.recordCount();
    auto found = cache.find(count);
    if (found != cache.end())
        return found->second;
    QHash<QString, int> firstRecord;
    for (engine.first(); !engine.atEnd(); engine.skip()) {
        const QString name = engine.read(ledger::用户名称).toString();
        // Only the first record of a name counts, as a first-match search stops there. With the
        // names A, B, A, C, B the first records are 1, 2 and 4, so C is the slowest to find.
        if (!firstRecord.contains(name))
            firstRecord.insert(name, engine.recordNumber());
    }
    SearchTargets targets;
    int latest = 0;
    for (auto it = firstRecord.cbegin(); it != firstRecord.cend(); ++it) {
        if (it.value() > latest) {
            latest = it.value();
            targets.name = it.key();
        }
    }
    // The sixth record from the end, 9995 of 10000; the lower bound of 1 keeps the position valid
    // in a tiny ledger.
    engine.goTo(std::max(1, count - 5));
    targets.number = engine.read(ledger::用户编号).toString();
    // Moves back to the first record, so the benchmark does not start where the scan ended.
    engine.first();
    return cache.emplace(count, targets).first->second;
}

// Measures filling the lists without saved indexes plus one search by name.
void firstSearch(benchmark::State& state, int customers) {
    CounterSession open(state, customers);
    if (!open.ok)
        return;
    const SearchTargets targets = searchTargets(open.engine());
    for (auto _ : state) {
        state.PauseTiming();
        // Both index files go before each iteration, and the lists are new each time, so nothing
        // from the previous fill can be reused.
        QFile::remove(open.session.file(kNameIndexFile));
        QFile::remove(open.session.file(kNumberIndexFile));
        state.ResumeTiming();
        CustomerSearchLists lists;
        lists.fill(open.session);
        benchmark::DoNotOptimize(lists.findName(targets.name));
    }
}

// Fills the lists once, untimed, so that only the lookup is measured.
void laterSearch(benchmark::State& state, int customers, bool byName) {
    CounterSession open(state, customers);
    if (!open.ok)
        return;
    const SearchTargets targets = searchTargets(open.engine());
    CustomerSearchLists lists;
    lists.fill(open.session);
    const QString& text = byName ? targets.name : targets.number;
    const auto find = [&] { return byName ? lists.findName(text) : lists.findNumber(text); };
    // One trial search before the loop labels a miss, which would otherwise pass for an ordinary
    // time.
    if (!find())
        state.SetLabel("not found");
    for (auto _ : state)
        benchmark::DoNotOptimize(find());
}

void laterSearchName(benchmark::State& state, int customers) {
    laterSearch(state, customers, true);
}

void laterSearchNumber(benchmark::State& state, int customers) {
    laterSearch(state, customers, false);
}

// --- resident memory
// ------------------------------------------------------------------------------

// VmRSS of this process in MB (1024 × 1024 bytes).
double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// The ledger opened, the tree built and the search lists filled, as the main window holds them
// after the first search. Memory freed by earlier benchmarks is handed back first.
void residentMemory(benchmark::State& state, int customers) {
    // Fetched before the first measurement, since the first call for a size prepares the whole
    // folder and its memory should count as already in use.
    const CounterFolder& folder = counterFolder(customers);
    malloc_trim(0);
    const double before = residentMegabytes();
    // The session, the tree and the lists live outside the loop, so they are still held when the
    // second measurement is taken.
    auto session = std::make_unique<Session>();
    QList<TreeCacheItem> tree;
    CustomerSearchLists lists;
    for (auto _ : state) {
        session->programFolder = folder.path;
        if (!openLedger(session->engine, folder.path)) {
            state.SkipWithError("the ledger of the program folder cannot be opened");
            break;
        }
        tree = buildVillageTree(*session);
        lists.fill(*session);
    }
    // Hands back what was only needed while building, so that the figure shows what the window
    // keeps.
    malloc_trim(0);
    const double after = residentMegabytes();
    // These names must match those given to setCounterLimit, or the summary finds no value to
    // print.
    state.counters["VmRSS_MB"] = after;
    state.counters["before_MB"] = before;
    benchmark::DoNotOptimize(tree.size());
}

// --- registration
// ---------------------------------------------------------------------------------

using BenchFunction = void (*)(benchmark::State&, int);

// A `minTime` of 0 runs one iteration.
void add(const char* operation, const char* implementation, BenchFunction function, int n,
         double minTime) {
    const std::string name =
        std::string(operation) + "/" + implementation + "/" + std::to_string(n);
    benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(name.c_str(), function, n)
                                                ->UseRealTime()
                                                ->Unit(benchmark::kMillisecond);
    if (minTime > 0)
        bench->MinTime(minTime);
    else
        bench->Iterations(1);
}

// The operation and its bare baseline side by side for every N, and the baseline in the engine's
// two-file layout where there is one.
void addCompared(const char* operation, BenchFunction engine, BenchFunction bare, double minTime,
                 BenchFunction barePair = nullptr) {
    for (const int n : kSizes) {
        add(operation, "engine", engine, n, minTime);
        add(operation, "bare-split", bare, n, minTime);
        if (barePair != nullptr)
            add(operation, "bare-pair", barePair, n, minTime);
    }
}

bool registerCounterBenchmarks() {
    // Each name must equal the one registered below, or the row appears without a verdict. The
    // engine may take at most twice the time of a split baseline.
    for (const char* operation :
         {"BM_PostReading", "BM_PostPayment", "BM_CancelPayment", "BM_AddCustomer"})
        setRatioTarget(operation, 2.0);
    // Time limits are in seconds, so 0.010 is 10 ms; they hold for both sizes alike.
    setTimeLimit("BM_InsertBefore", 0.5);
    setTimeLimit("BM_MainReady", 1.0);
    setTimeLimit("BM_FirstSearch", 0.5);
    setTimeLimit("BM_LaterSearch", 0.010);
    setCounterLimit("BM_ResidentMemory", "VmRSS_MB", 200, "MB", "before_MB");

    // First, while the process holds the least.
    for (const int n : kSizes)
        add("BM_ResidentMemory", "engine", residentMemory, n, 0);
    addCompared("BM_PostReading", engineReading, bareReading<Layout::Split>, 1.0,
                bareReading<Layout::Pair>);
    addCompared("BM_PostPayment", enginePayment, barePayment<Layout::Split>, 1.0,
                barePayment<Layout::Pair>);
    addCompared("BM_CancelPayment", engineCancel, bareCancel<Layout::Split>, 1.0,
                bareCancel<Layout::Pair>);
    addCompared("BM_AddCustomer", engineAddAtEnd, bareAdd, 1.0);
    // These have no bare counterpart. Where an operation has two variants, each is checked against
    // the same limit.
    for (const int n : kSizes) {
        add("BM_InsertBefore", "engine", engineInsertBefore, n, 0.5);
        add("BM_MainReady", "tree-cached", mainWindowTreeCached, n, 0.5);
        add("BM_MainReady", "tree-built", mainWindowTreeBuilt, n, 0.5);
        add("BM_FirstSearch", "engine", firstSearch, n, 0.5);
        add("BM_LaterSearch", "name", laterSearchName, n, 0.2);
        add("BM_LaterSearch", "number", laterSearchNumber, n, 0.2);
    }
    return true;
}

// Only the initialisation matters: it runs the registration before main starts the benchmarks.
const bool registered = registerCounterBenchmarks();

} // namespace

} // namespace vt::bench
