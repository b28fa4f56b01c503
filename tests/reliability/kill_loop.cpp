// kill_loop KILLS [MAX_DELAY_MS] [SEED] [--without KIND,...]
//
// Makes a program folder with a ledger of 2,000 customers, then KILLS times: starts vt_driver on
// it with a script of a random mix of every step that writes (readings, payments and their
// cancels, adding, inserting and deleting customers, batch settlements, price adjustments,
// temporary backups, restores of the last one, and the close with its enciphering), kills it
// with SIGKILL after a random delay (0 .. MAX_DELAY_MS, default 1500; after the driver's start, or
// one time in five within it), opens the folder through the program's own start and checks it
// against a model of what the driver reported committed: the ledger, the undo copies, the
// archives, the log and the receipt numbers. Steps of the kinds named after --without are left
// out of the mix. Prints the figures; exit code 0 when nothing was lost, duplicated or torn, no
// receipt number was handed out twice and every start opened the folder, 1 otherwise (the
// folder is then kept and named).

#include "backup/backup_archive.h"
#include "backup/temporary_backup.h"
#include "billing/undo_copy.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "reliability/driver.h"
#include "reliability/kill_journal.h"
#include "session/village_groups.h"
#include "store/customer_ledger.h"
#include "store/log_file.h"
#include "store/receipt_number.h"
#include "store/users_table.h"
#include "support/must.h"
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
constexpr int kVillageGroups = 40;
constexpr int kStepsPerRun = 400;
// The prices the loop's price adjustments move between.
constexpr double kPrices[] = {3.0, 3.5, 4.0};

void print(const QString& text) {
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
}

// The ledger of the loop: the generated one, with one price and neither gas loss nor monthly
// minimum, so that every charge is the meter difference times the price, and every name unique
// (the customer's number after "户"), so that no two customers share an undo copy; its village
// groups are set, so that customers can be added to them.
bool makeLedger(const QString& folder, quint64 seed) {
    const QString path = QDir(folder).filePath(kLedgerFile);
    if (!bench::generateLedger(path, kCustomers, kVillageGroups, seed))
        return false;
    for (const QString& group : bench::villageGroupNames(kVillageGroups))
        if (!iniWrite(QDir(folder).filePath(kVillageGroupFile), group, kVillageGroupKey, group))
            return false;
    TableEngine engine;
    if (!engine.open(path, kLedgerAlias) || !engine.beginStep())
        return false;
    bool named = true;
    for (int record = 1; record <= engine.recordCount() && named; ++record) {
        engine.goTo(record);
        named = engine.write(ledger::用户名称,
                             QStringLiteral("户") + engine.read(ledger::用户编号).toString());
    }
    if (!named || !engine.commitStep())
        return false;
    return engine.modifyAll({{ledger::生价, kPrices[0]},
                             {ledger::营价, kPrices[0]},
                             {ledger::月气损, 0.0},
                             {ledger::月最低消费, 0.0}}) > 0;
}

// Makes the scripts of the loop from the model as the checks left it.
class ScriptMaker {
public:
    ScriptMaker(quint64 seed, const QStringList& without)
        : random_(quint32(seed)), without_(without) {}

    QStringList script(const LedgerModel& start) {
        LedgerModel model = start;
        QStringList lines;
        while (lines.size() < kStepsPerRun) {
            const QString line = step(model);
            if (line.isEmpty() || without_.contains(line.section(u' ', 0, 0)))
                continue;
            lines << line;
            model = modelsAfter(model, line, std::nullopt).last();
            if (line == QLatin1String("close"))
                break;
        }
        return lines;
    }

private:
    const CustomerState& anyone(const LedgerModel& model) {
        return model.customers.at(int(random_.bounded(qsizetype(model.customers.size()))));
    }

    QString anyKey(const QHash<QString, CustomerState>& undo) {
        if (undo.isEmpty())
            return {};
        auto it = undo.begin();
        std::advance(it, random_.bounded(int(undo.size())));
        return it.key();
    }

    // The boxes of a customer no one had before.
    QString newCustomer() {
        const int n = ++added_;
        const double price = kPrices[random_.bounded(3)];
        return QStringLiteral("name=新户%1 number=99%2 address=%3新%1号 reading=%4 date=20090301 "
                              "price=%5 commercial=%5 share=100 minimum=0 loss=0")
            .arg(n)
            .arg(n, 5, 10, QLatin1Char('0'))
            .arg(bench::villageGroupNames(1).at(0))
            .arg(random_.bounded(500))
            .arg(price);
    }

    QString step(const LedgerModel& model) {
        if (model.customers.isEmpty())
            return QStringLiteral("add ") + newCustomer();
        const int roll = int(random_.bounded(100));
        const CustomerState& c = anyone(model);
        if (roll < 22) {
            // A new meter value above every value this customer ever had, even one cancelled.
            double& high = highest_[c.number];
            high = std::max(high, c.meter) + 1 + random_.bounded(40);
            return QStringLiteral("reading %1 %2").arg(c.number).arg(high, 0, 'f', 0);
        }
        if (roll < 44)
            return QStringLiteral("payment %1 %2").arg(c.number).arg(1 + random_.bounded(200));
        if (roll < 52) {
            const QString who = anyKey(model.paymentUndo);
            return who.isEmpty() ? QString() : QStringLiteral("cancel-payment ") + who;
        }
        if (roll < 60) {
            const QString who = anyKey(model.readingUndo);
            return who.isEmpty() ? QString() : QStringLiteral("cancel-reading ") + who;
        }
        if (roll < 65)
            return QStringLiteral("add ") + newCustomer();
        if (roll < 70)
            return QStringLiteral("insert %1 ").arg(c.number) + newCustomer();
        if (roll < 75)
            return QStringLiteral("delete ") + c.number;
        if (roll < 81)
            return QStringLiteral("settle %1 %2").arg(c.number).arg(1 + random_.bounded(150));
        if (roll < 86) {
            const double to = kPrices[random_.bounded(3)];
            return c.price == float(to)
                       ? QString()
                       : QStringLiteral("adjust-prices %1 %2").arg(double(c.price)).arg(to);
        }
        if (roll < 92)
            return QStringLiteral("backup");
        if (roll < 97)
            return model.backup ? QStringLiteral("restore ") + kNewestBackupFile : QString();
        return QStringLiteral("close");
    }

    QRandomGenerator random_;
    QStringList without_;
    QHash<QString, double> highest_;
    int added_ = 0;
};

void printFigures(const LoopFigures& figures, qint64 seconds) {
    print(QStringLiteral("kills %1, operations committed %2 (%3; and %4 cut short but committed), "
                         "lost %5, duplicated %6, torn %7, receipt numbers repeated %8, "
                         "failed starts %9, failed steps %10, %11 s")
              .arg(figures.kills)
              .arg(figures.committedSteps())
              .arg(figures.committedText())
              .arg(figures.inFlightPresent)
              .arg(figures.lost)
              .arg(figures.duplicated)
              .arg(figures.torn)
              .arg(figures.receiptsRepeated)
              .arg(figures.startFailures)
              .arg(figures.stepFailures)
              .arg(seconds));
}

// The undo copy in `folder` ("抄表备份" or "交费备份") of ledger record `record`, found as a
// cancel finds it: absent, torn (nullopt) or the record it holds.
void readUndoCopyOf(Session& session, const QString& folder, const CustomerState& customer,
                    int record, QHash<QString, std::optional<CustomerState>>& found) {
    TableEngine& engine = session.engine;
    must(engine.setCurrent(kLedgerAlias));
    engine.goTo(record);
    // A copy cut short, one file of its pair there without the other, counts as torn.
    if (const qint64 identity = engine.identity()) {
        const QString path = undoCopyPath(session, folder, identity);
        if (!TableEngine::exists(path) &&
            (QFile::exists(path) || QFile::exists(TableEngine::companionPath(path)))) {
            found.insert(customer.number, std::nullopt);
            return;
        }
    }
    const UndoCopySearch search = findUndoCopy(session, ledgerRecordAt(engine, record), folder);
    if (search.result == UndoCopySearch::Result::Missing)
        return;
    if (search.result == UndoCopySearch::Result::Unreadable) {
        found.insert(customer.number, std::nullopt);
        return;
    }
    found.insert(customer.number, customerState([&](int field) {
                     for (const auto& [position, value] : search.copy.values)
                         if (position == field)
                             return value;
                     return QVariant();
                 }));
}

// What the program folder holds, read through a start of the program.
FolderView readFolder(Driver& driver, const QString& folder, LoopFigures& figures,
                      QStringList& problems) {
    FolderView view;
    TableEngine& engine = driver.session().engine;
    must(engine.setCurrent(kLedgerAlias));
    // A ledger that cannot be read shows as customers missing, which the check reports.
    std::ignore = engine.readRecords(1, engine.recordCount(), [&](int, const RecordView& record) {
        view.ledger << customerState([&](int field) {
            return engine.field(field).type == FieldType::Memo ? QVariant(record.memo(field))
                                                               : record.value(field);
        });
        return true;
    });
    for (int i = 0; i < view.ledger.size(); ++i) {
        readUndoCopyOf(driver.session(), kReadingUndoFolder, view.ledger.at(i), i + 1,
                       view.readingUndo);
        readUndoCopyOf(driver.session(), kPaymentUndoFolder, view.ledger.at(i), i + 1,
                       view.paymentUndo);
    }
    // The temporary backups are whole archives, whatever the kill cut short.
    for (const QString& name : {kNewestBackupFile, kPreviousBackupFile}) {
        const QString path = QDir(folder).filePath(name);
        if (QFile::exists(path) && !unpackArchive(readWholeFile(path).value_or(QByteArray()))) {
            ++figures.torn;
            problems << QStringLiteral("a torn archive: ") + name;
        }
    }
    QFile log(QDir(folder).filePath(kLogFile));
    KillJournal::readLog(log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray(), view,
                         figures, problems);
    return view;
}

// Opens the folder as the program's start does and checks it. False when it did not open.
bool checkFolder(const QString& folder, KillJournal& journal,
                 const std::optional<QString>& inFlight, LoopFigures& figures,
                 QStringList& problems) {
    Driver driver(folder);
    QString error;
    if (!driver.start(error)) {
        ++figures.startFailures;
        problems << QStringLiteral("the folder does not open: ") + error;
        return false;
    }
    const FolderView view = readFolder(driver, folder, figures, problems);
    journal.check(view, inFlight, figures, problems);
    // A backup cut short leaves the earlier archive or the new one: the loop makes one of its
    // own, so that a restore later brings back data it knows.
    if (inFlight && inFlight->startsWith(QStringLiteral("backup"))) {
        if (const QString report = driver.run(QStringLiteral("backup"));
            report.startsWith(QStringLiteral("committed")))
            journal.backedUp();
        else
            problems << QStringLiteral("the loop's own backup failed: ") + report;
    }
    // The login seals the users table (closed, enciphered); it opens again, and is sealed again.
    TableEngine& engine = driver.session().engine;
    if (!openUsersTable(engine, folder) || !sealUsersTable(engine, folder)) {
        ++figures.startFailures;
        problems << QStringLiteral("the users table does not open");
    }
    journal.checkReceipts(readReceiptNumber(folder), figures, problems);
    return true;
}

int runLoop(int kills, int maxDelayMs, quint64 seed, const QStringList& without) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    QElapsedTimer timer;
    timer.start();
    if (!makeLedger(folder, seed)) {
        print(QStringLiteral("the ledger could not be made"));
        return 1;
    }
    // The random readings are no month's volumes: the volume question would turn many of them
    // away unwritten, and the loop is about the writes.
    if (!iniWrite(QDir(folder).filePath(QStringLiteral("peizi.ini")), QStringLiteral("hlx"),
                  QStringLiteral("jc"), QStringLiteral("0"))) {
        print(QStringLiteral("peizi.ini could not be written"));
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
        must(engine.setCurrent(kLedgerAlias));
        if (!journal.snapshot(
                engine, readWholeFile(first.session().file(kLogFile)).value_or(QByteArray()))) {
            print(QStringLiteral("the ledger could not be read"));
            return 1;
        }
    }

    QRandomGenerator random{quint32(seed)};
    ScriptMaker maker(seed + 1, without);
    LoopFigures figures;
    const QString scriptPath = QDir(folder).filePath(QStringLiteral("vt-driver-script.txt"));
    while (figures.kills < kills) {
        const QStringList steps = maker.script(journal.model());
        if (!writeFileAtomic(scriptPath, steps.join(u'\n').toUtf8() + '\n')) {
            print(QStringLiteral("the script could not be written"));
            return 1;
        }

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
        std::optional<QString> inFlight;
        if (killed && done < steps.size())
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
    QStringList args = QCoreApplication::arguments().mid(1);
    QStringList without;
    if (const qsizetype at = args.indexOf(QStringLiteral("--without")); at >= 0) {
        without = args.value(at + 1).split(u',', Qt::SkipEmptyParts);
        args.remove(at, std::min<qsizetype>(2, args.size() - at));
    }
    const int kills = args.value(0, QStringLiteral("50")).toInt();
    const int maxDelay = args.value(1, QStringLiteral("1500")).toInt();
    const quint64 seed = args.value(2, QStringLiteral("1")).toULongLong();
    if (kills < 1 || maxDelay < 0) {
        std::fprintf(stderr, "usage: kill_loop KILLS [MAX_DELAY_MS] [SEED] [--without KIND,...]\n");
        return 2;
    }
    return vt::test::runLoop(kills, maxDelay, seed, without);
}
