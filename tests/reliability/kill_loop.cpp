// kill_loop KILLS [MAX_DELAY_MS] [SEED]
//
// Makes a program folder with a ledger of 2,000 customers, then KILLS times: starts vt_driver on
// it with a script of random readings and payments, kills it with SIGKILL after a random delay
// (0 .. MAX_DELAY_MS, default 500; after the driver's start, or one time in five within it),
// opens the folder through the program's own start and checks it against what the driver
// reported committed. Prints the figures; exit code 0 when nothing
// was lost, duplicated or torn and no receipt number repeated, 1 otherwise (the folder is then
// kept and named).

#include "reliability/driver.h"
#include "reliability/kill_journal.h"
#include "store/customer_ledger.h"
#include "store/log_file.h"
#include "store/receipt_number.h"
#include "store/users_table.h"
#include "synthetic_ledger.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <sys/types.h>

namespace vt::test {

namespace {

constexpr int kCustomers = 2000;
constexpr int kStepsPerRun = 400;

void print(const QString& text) {
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
}

// The ledger of the loop: the generated one, with one price and neither gas loss nor monthly
// minimum, so that every charge is the meter difference times the price.
bool makeLedger(const QString& folder, quint64 seed) {
    const QString path = QDir(folder).filePath(kLedgerFile);
    if (!bench::generateLedger(path, kCustomers, 40, seed))
        return false;
    TableEngine engine;
    if (!engine.open(path, kLedgerAlias))
        return false;
    return engine.modifyAll({{ledger::生价, 3.0},
                             {ledger::营价, 3.0},
                             {ledger::月气损, 0.0},
                             {ledger::月最低消费, 0.0}}) > 0;
}

QList<LoopStep> makeScript(const KillJournal& journal, QRandomGenerator& random) {
    QList<LoopStep> steps;
    QHash<int, double> meter; // values written by this script so far
    for (int i = 0; i < kStepsPerRun; ++i) {
        LoopStep step;
        step.record = 1 + int(random.bounded(journal.customerCount()));
        if (random.bounded(2) == 0) {
            step.kind = LoopStep::Kind::Reading;
            const double from = meter.value(step.record, journal.customer(step.record).reading);
            step.value = from + 1 + random.bounded(40);
            meter[step.record] = step.value;
        } else {
            step.kind = LoopStep::Kind::Payment;
            step.value = 1 + random.bounded(200);
        }
        steps << step;
    }
    return steps;
}

QByteArray scriptText(const QList<LoopStep>& steps) {
    QByteArray text;
    for (const LoopStep& step : steps) {
        text += step.kind == LoopStep::Kind::Reading ? "reading #" : "payment #";
        text +=
            QByteArray::number(step.record) + ' ' + QByteArray::number(step.value, 'f', 0) + '\n';
    }
    return text;
}

void printFigures(const LoopFigures& figures, qint64 seconds) {
    print(QStringLiteral("kills %1, operations committed %2 (and %3 cut short but committed), "
                         "lost %4, duplicated %5, torn %6, receipt numbers repeated %7, "
                         "failed starts %8, failed steps %9, %10 s")
              .arg(figures.kills)
              .arg(figures.committed)
              .arg(figures.inFlightPresent)
              .arg(figures.lost)
              .arg(figures.duplicated)
              .arg(figures.torn)
              .arg(figures.receiptsRepeated)
              .arg(figures.startFailures)
              .arg(figures.stepFailures)
              .arg(seconds));
}

// Opens the folder as the program's start does and checks it. False when it did not open.
bool checkFolder(const QString& folder, KillJournal& journal,
                 const std::optional<LoopStep>& inFlight, LoopFigures& figures,
                 QStringList& problems) {
    Driver driver(folder);
    QString error;
    if (!driver.start(error)) {
        ++figures.startFailures;
        problems << QStringLiteral("the folder does not open: ") + error;
        return false;
    }
    TableEngine& engine = driver.session().engine;
    engine.setCurrent(kLedgerAlias);
    journal.check(engine, inFlight, figures, problems);
    // The login seals the users table (closed, enciphered); it opens again, and is sealed again.
    if (!openUsersTable(engine, folder) || !sealUsersTable(engine, folder)) {
        ++figures.startFailures;
        problems << QStringLiteral("the users table does not open");
    }
    journal.checkReceipts(readReceiptNumber(folder), figures, problems);
    QFile log(QDir(folder).filePath(kLogFile));
    journal.checkLog(log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray(), figures,
                     problems);
    return true;
}

int runLoop(int kills, int maxDelayMs, quint64 seed) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    QElapsedTimer timer;
    timer.start();
    if (!makeLedger(folder, seed)) {
        print(QStringLiteral("the ledger could not be made"));
        return 1;
    }
    KillJournal journal;
    {
        Driver first(folder); // the first start makes the users table
        QString error;
        if (!first.start(error)) {
            print(QStringLiteral("the first start failed: ") + error);
            return 1;
        }
        TableEngine& engine = first.session().engine;
        engine.setCurrent(kLedgerAlias);
        if (!journal.snapshot(engine)) {
            print(QStringLiteral("the ledger could not be read"));
            return 1;
        }
    }

    QRandomGenerator random{quint32(seed)};
    LoopFigures figures;
    const QString scriptPath = QDir(folder).filePath(QStringLiteral("vt-driver-script.txt"));
    while (figures.kills < kills) {
        const QList<LoopStep> steps = makeScript(journal, random);
        QFile script(scriptPath);
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            script.write(scriptText(steps)) < 0 || !script.flush()) {
            print(QStringLiteral("the script could not be written"));
            return 1;
        }
        script.close();

        QProcess driver;
        driver.start(QStringLiteral(VELTRANE_DRIVER), {folder, scriptPath});
        if (!driver.waitForStarted(30000)) {
            print(QStringLiteral("vt_driver did not start"));
            return 1;
        }
        // One kill in five falls into the start (deciphering, the login, sealing the users
        // table); the others come once the driver has started, in the middle of the steps.
        QByteArray output;
        const bool duringStart = random.bounded(5) == 0;
        if (!duringStart) {
            while (!output.contains("started\n") && driver.waitForReadyRead(30000))
                output += driver.readAllStandardOutput();
        }
        const int delay = int(random.bounded(maxDelayMs + 1));
        bool killed = false;
        if (!driver.waitForFinished(delay)) {
            ::kill(pid_t(driver.processId()), SIGKILL);
            killed = true;
        }
        driver.waitForFinished(30000);
        output += driver.readAllStandardOutput();

        // Complete lines only: a line cut short by the kill names a step still in flight.
        const QList<QByteArray> lines = output.split('\n');
        int done = 0;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QString line = QString::fromUtf8(lines.at(i));
            if (line == QStringLiteral("started"))
                continue;
            if (line.startsWith(QStringLiteral("not started"))) {
                ++figures.startFailures;
                print(line);
                continue;
            }
            if (done < steps.size())
                journal.reported(steps.at(done++), line, figures);
            if (!line.startsWith(QStringLiteral("committed ")))
                print(QStringLiteral("step failed: ") + line);
        }
        std::optional<LoopStep> inFlight;
        if (done < steps.size())
            inFlight = steps.at(done);
        figures.kills += killed ? 1 : 0;

        QStringList problems;
        checkFolder(folder, journal, inFlight, figures, problems);
        for (const QString& problem : problems)
            print(QStringLiteral("kill %1: ").arg(figures.kills) + problem);
        if (!problems.isEmpty()) {
            dir.setAutoRemove(false);
            print(QStringLiteral("folder kept: ") + folder);
        }
        if (killed && figures.kills % 100 == 0 && figures.kills < kills)
            printFigures(figures, timer.elapsed() / 1000);
    }

    const bool whole = figures.lost == 0 && figures.duplicated == 0 && figures.torn == 0 &&
                       figures.receiptsRepeated == 0 && figures.startFailures == 0;
    printFigures(figures, timer.elapsed() / 1000);
    return whole ? 0 : 1;
}

} // namespace

} // namespace vt::test

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const int kills = args.value(0, QStringLiteral("50")).toInt();
    const int maxDelay = args.value(1, QStringLiteral("500")).toInt();
    const quint64 seed = args.value(2, QStringLiteral("1")).toULongLong();
    if (kills < 1 || maxDelay < 0) {
        std::fprintf(stderr, "usage: kill_loop KILLS [MAX_DELAY_MS] [SEED]\n");
        return 2;
    }
    return vt::test::runLoop(kills, maxDelay, seed);
}
