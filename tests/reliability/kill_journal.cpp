/*
 * Keeps a model of what a customer ledger must hold after each step and compares it with the data
 * found on the disk once the process has died. A step's report moves the model on by one known
 * state; a step cut short gives several candidate states, and the one that fits the data found is
 * adopted. Deviations are sorted into lost, duplicated and torn, added to the running figures and
 * described as text. The model then takes over what was found, so later checks start from the
 * disk's state. Call snapshot first, then reported for finished steps and check after a crash.
 */
#include "reliability/kill_journal.h"

#include "platform/numbers.h"
#include "store/customer_ledger.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>

namespace vt::test {

namespace {

// Every reading adds one line to the reading record, every payment one entry to the journal.
int readingLines(const QString& readingRecord) {
    // The digit is part of the pattern, so a label with no number after it is not counted as a
    // reading.
    static const QRegularExpression line(QStringLiteral("本次止码 \\d"));
    return int(readingRecord.count(line));
}

int paymentLines(const QString& paymentJournal) {
    return int(paymentJournal.count(QStringLiteral("交气费:")));
}

// Amounts are sums of products in floating point, so they are compared to within half a cent:
// 12.504 and 12.50 are the same, 12.51 and 12.50 are not.
bool same(double a, double b) {
    return std::fabs(a - b) < 0.005;
}

// Once the clerk stops viewing the receipts (the driver answers No at once), a batch settlement
// commits its first customer alone and then this many together.
constexpr int kSettlementGroup = 100;

// The value of `key` among the "KEY=VALUE" words.
QString box(const QStringList& words, const QString& key) {
    // The '=' is part of the prefix, so a longer key that merely starts with `key` does not match.
    // The first match wins, and a value may itself contain '='.
    for (const QString& word : words)
        if (word.startsWith(key + u'='))
            return word.mid(key.size() + 1);
    // A missing key and a key with nothing after its '=' give the same empty text.
    return {};
}

CustomerState newCustomer(const QStringList& words) {
    CustomerState c;
    c.number = box(words, QStringLiteral("number"));
    c.name = box(words, QStringLiteral("name"));
    c.meter = textToNumber(box(words, QStringLiteral("reading")));
    // Narrowed to float as in "adjust-prices", which compares prices exactly; both sides must go
    // through the same conversion to match.
    c.price = float(textToNumber(box(words, QStringLiteral("price"))));
    return c;
}

// A settlement takes whole yuan only, so a customer owing 0.70 is passed over and gets no journal
// entry.
bool owesWholeYuan(const CustomerState& c) {
    return amountGe(c.balance - 1, 0);
}

// Pays the whole yuan and leaves the fraction owing: a balance of 12.70 becomes 0.70, paidYear
// grows by 12 and the journal by one entry. logPayments is not touched, so the model expects no
// payment line in the log from a settlement.
void settle(CustomerState& c) {
    const double paid = integerPart(c.balance);
    c.balance -= paid;
    c.paidYear += paid;
    ++c.paymentLines;
}

// The customers a batch settlement of `count` from `number` on settles, as indexes.
QList<int> toSettle(const LedgerModel& model, const QString& number, int count) {
    // `count` limits the customers walked over, not those settled: a count of 5 with two of them
    // owing gives two indexes. An unknown number makes `from` -1 and the list empty; a count
    // running past the last customer stops there.
    QList<int> settled;
    const int from = model.indexOf(number);
    for (int i = from; from >= 0 && i < model.customers.size() && i < from + count; ++i)
        if (owesWholeYuan(model.customers.at(i)))
            settled << i;
    return settled;
}

// The step applied to `model`, as it commits whole. False when the step changes nothing (the
// program refuses it: no such customer, no undo copy, no archive).
bool apply(LedgerModel& model, const QStringList& words, int settledCount = -1) {
    const QString verb = words.value(0);
    const int at = model.indexOf(words.value(1));
    // Points into model.customers, so it holds only until that list is changed; branches that
    // insert or remove must not use it afterwards.
    CustomerState* c = at >= 0 ? &model.customers[at] : nullptr;
    if (verb == QLatin1String("reading") && c) {
        // The whole record is saved before the change, replacing any earlier copy, so a cancel
        // takes back the balance, the meter and the line count together, and only for the last
        // reading.
        model.readingUndo.insert(c->number, *c);
        const double value = textToNumber(words.value(2));
        // Must run before the meter is overwritten, as the usage is the difference of the two: at
        // price 2.5, going from 100 to 120 adds 50 to the balance.
        c->balance += double(c->price) * (value - c->meter);
        c->meter = value;
        ++c->readingLines;
        ++model.logReadings;
        return true;
    }
    if (verb == QLatin1String("payment") && c) {
        model.paymentUndo.insert(c->number, *c);
        const double fee = textToNumber(words.value(2));
        c->balance -= fee;
        c->paidYear += fee;
        ++c->paymentLines;
        ++model.logPayments;
        return true;
    }
    if ((verb == QLatin1String("cancel-payment") || verb == QLatin1String("cancel-reading")) && c) {
        const auto& undo =
            verb == QLatin1String("cancel-payment") ? model.paymentUndo : model.readingUndo;
        if (!undo.contains(c->number))
            return false;
        *c = undo.value(c->number);
        // The copy stays in place after the cancel, and the log counts are not lowered: the log
        // keeps the line of the reading or payment that was cancelled.
        return true;
    }
    if (verb == QLatin1String("add")) {
        model.customers << newCustomer(words);
        return true;
    }
    if (verb == QLatin1String("insert") && c) {
        model.customers.insert(at, newCustomer(words));
        return true;
    }
    if (verb == QLatin1String("delete") && c) {
        // The copies go first because `c` no longer refers to this customer once removeAt has run.
        model.readingUndo.remove(c->number);
        model.paymentUndo.remove(c->number);
        model.customers.removeAt(at);
        return true;
    }
    if (verb == QLatin1String("settle") && c) {
        const QList<int> settled = toSettle(model, words.value(1), words.value(2).toInt());
        // A negative settledCount settles every owing customer in the run; otherwise only the
        // first settledCount of them, which is how a partly finished settlement is modelled.
        const qsizetype count = settledCount < 0 ? settled.size() : settledCount;
        for (qsizetype i = 0; i < count && i < settled.size(); ++i)
            settle(model.customers[settled.at(i)]);
        return true;
    }
    if (verb == QLatin1String("adjust-prices")) {
        // The comparison below is exact. It works because the prices of added customers come from
        // text by the same conversion to float.
        const float from = float(textToNumber(words.value(1)));
        const float to = float(textToNumber(words.value(2)));
        for (CustomerState& customer : model.customers)
            if (customer.price == from)
                customer.price = to;
        return true;
    }
    if (verb == QLatin1String("backup")) {
        // The saved state is constant and shared, so copies of the model made for candidate states
        // all refer to the same archive. Undo copies are not part of it.
        model.backup = std::make_shared<const LedgerModel::Saved>(
            LedgerModel::Saved{model.customers, model.logReadings, model.logPayments});
        return true;
    }
    if (verb == QLatin1String("restore") && model.backup) {
        // A restore puts the archived data back and removes every undo copy.
        model.customers = model.backup->customers;
        model.logReadings = model.backup->logReadings;
        model.logPayments = model.backup->logPayments;
        model.readingUndo.clear();
        model.paymentUndo.clear();
        return true;
    }
    // Also reached by verbs that have no branch above; modelsAfter then takes the ledger as
    // unchanged by them.
    return false;
}

// How the ledger found differs from the one expected.
struct Differences {
    // Entries or customers that should be there and are not.
    int lost = 0;
    // Entries or customers there more often than expected, or not expected at all.
    int duplicated = 0;
    // Data present in the right number but with wrong contents or in the wrong order.
    int torn = 0;
    QStringList text;

    int total() const { return lost + duplicated + torn; }
};

Differences ledgerDifferences(const QList<CustomerState>& expected,
                              const QList<CustomerState>& found) {
    Differences d;
    QHash<QString, int> where;
    // A number found twice is counted here; the later record replaces the earlier in `where` and
    // is the one compared below.
    for (int i = 0; i < found.size(); ++i) {
        if (where.contains(found.at(i).number)) {
            ++d.duplicated;
            d.text << QStringLiteral("customer %1 twice in the ledger").arg(found.at(i).number);
        }
        where.insert(found.at(i).number, i);
    }
    QHash<QString, int> wanted;
    for (int i = 0; i < expected.size(); ++i)
        wanted.insert(expected.at(i).number, i);
    for (const CustomerState& e : expected) {
        const QString who = QStringLiteral("customer %1: ").arg(e.number);
        if (!where.contains(e.number)) {
            ++d.lost;
            d.text << who + QStringLiteral("missing");
            continue;
        }
        const CustomerState& f = found.at(where.value(e.number));
        // Entry counts decide between lost and duplicated: 3 payments expected and 5 found count
        // as 2 duplicated, 2 found as 1 lost.
        const int readings = f.readingLines - e.readingLines;
        const int payments = f.paymentLines - e.paymentLines;
        d.lost += std::max(0, -readings) + std::max(0, -payments);
        d.duplicated += std::max(0, readings) + std::max(0, payments);
        const QString differs = f.difference(e);
        // Wrong values count as torn only when both entry counts agree. Otherwise they follow from
        // the missing or extra entry, and the same fault would be counted twice; the text still
        // names them.
        if (readings == 0 && payments == 0 && !differs.isEmpty())
            ++d.torn;
        if (!differs.isEmpty())
            d.text << who + differs;
    }
    for (const CustomerState& f : found)
        if (!wanted.contains(f.number)) {
            ++d.duplicated;
            d.text << QStringLiteral("customer %1: in the ledger, not expected").arg(f.number);
        }
    // Order is compared only when nothing else differs: both lists then hold the same customers,
    // so index i is valid in both. Only the first mismatch is reported, as one misplaced record
    // shifts those after it.
    if (d.total() == 0) {
        for (int i = 0; i < expected.size(); ++i)
            if (expected.at(i).number != found.at(i).number) {
                ++d.torn;
                d.text << QStringLiteral("record %1 is customer %2, expected %3")
                              .arg(i + 1)
                              .arg(found.at(i).number, expected.at(i).number);
                break;
            }
    }
    return d;
}

// The undo copies found against those `model` expects: each one there opens whole and holds the
// customer's record before its last reading or payment, or, for the customer of a reading or
// payment cut short (`flying`), the record as it stood before that step (`before`): the copy is
// made before the change. A restore cut short may have removed any of them (it removes them all
// before the archived data goes in). The model then expects the copies found.
Differences undoDifferences(LedgerModel& model, const LedgerModel& before,
                            const QStringList& flying, const FolderView& found) {
    Differences d;
    const bool restoring = flying.value(0) == QLatin1String("restore");
    const auto check = [&](const char* kind, const QHash<QString, std::optional<CustomerState>>& on,
                           QHash<QString, CustomerState>& expected) {
        const QString what = QString::fromLatin1(kind);
        std::optional<CustomerState> flyingBefore;
        // The kind doubles as the step's verb, so a cut-short payment excuses only a payment copy,
        // and only that customer's.
        if (flying.value(0) == what && before.indexOf(flying.value(1)) >= 0)
            flyingBefore = before.customers.at(before.indexOf(flying.value(1)));
        QHash<QString, CustomerState> now;
        for (const CustomerState& c : model.customers) {
            const QString who = QStringLiteral("%1 undo copy of %2: ").arg(what, c.number);
            // Empty in two cases: there is no copy, or there is one that could not be read. The
            // contains test below tells them apart.
            const std::optional<CustomerState> copy = on.value(c.number);
            if (!copy && restoring)
                continue;
            if (!on.contains(c.number)) {
                if (expected.contains(c.number)) {
                    ++d.lost;
                    d.text << who + QStringLiteral("gone");
                }
                continue;
            }
            if (!copy) {
                ++d.torn;
                d.text << who + QStringLiteral("does not open as one whole record");
                continue;
            }
            const bool asExpected =
                expected.contains(c.number) && copy->difference(expected.value(c.number)).isEmpty();
            // Covers a crash between making the copy and changing the ledger: the copy on the disk
            // is already the new one while the ledger still matches the state before the step.
            const bool asBefore = flyingBefore && flyingBefore->number == c.number &&
                                  copy->difference(*flyingBefore).isEmpty();
            if (!asExpected && !asBefore) {
                ++d.torn;
                d.text << who + (expected.contains(c.number)
                                     ? copy->difference(expected.value(c.number))
                                     : QStringLiteral("there, but no reading or payment made it"));
            }
            // Kept even when it was reported as wrong, so that the next check compares with this
            // copy and does not count the same fault again.
            now.insert(c.number, *copy);
        }
        expected = now;
    };
    check("reading", found.readingUndo, model.readingUndo);
    check("payment", found.paymentUndo, model.paymentUndo);
    return d;
}

} // namespace

QString CustomerState::difference(const CustomerState& o) const {
    QStringList said;
    auto note = [&](const char* what, const QString& mine, const QString& theirs) {
        said << QStringLiteral("%1 %2 (expected %3)").arg(QLatin1String(what), mine, theirs);
    };
    const auto n = [](double v) { return QString::number(v, 'f', 2); };
    if (name != o.name)
        note("name", name, o.name);
    if (!same(meter, o.meter))
        note("meter", n(meter), n(o.meter));
    if (!same(balance, o.balance))
        note("balance", n(balance), n(o.balance));
    if (!same(paidYear, o.paidYear))
        note("paid this year", n(paidYear), n(o.paidYear));
    if (!same(price, o.price))
        note("price", n(price), n(o.price));
    if (readingLines != o.readingLines)
        note("readings", QString::number(readingLines), QString::number(o.readingLines));
    if (paymentLines != o.paymentLines)
        note("payments", QString::number(paymentLines), QString::number(o.paymentLines));
    return said.join(QStringLiteral(", "));
}

int LedgerModel::indexOf(const QString& number) const {
    for (int i = 0; i < customers.size(); ++i)
        if (customers.at(i).number == number)
            return i;
    return -1;
}

int LoopFigures::committedSteps() const {
    int all = 0;
    for (const int count : committed)
        all += count;
    return all;
}

QString LoopFigures::committedText() const {
    QStringList parts;
    for (auto it = committed.begin(); it != committed.end(); ++it)
        parts << it.key() + u' ' + QString::number(it.value());
    return parts.join(QStringLiteral(", "));
}

// Reads through a function so that the source of the record does not matter. The memo fields must
// come as their full text, because only the entries in them are counted, not kept.
CustomerState customerState(const std::function<QVariant(int)>& value) {
    CustomerState c;
    c.number = value(ledger::用户编号).toString();
    c.name = value(ledger::用户名称).toString();
    c.meter = value(ledger::本次表数).toDouble();
    c.balance = value(ledger::用户欠费).toDouble();
    c.paidYear = value(ledger::本年已交).toDouble();
    // A record whose two prices differ is torn: it shows as a price no step gave.
    const float residential = value(ledger::生价).toFloat();
    c.price = residential == value(ledger::营价).toFloat() ? residential : -1;
    c.readingLines = readingLines(value(ledger::分月止码).toString());
    c.paymentLines = paymentLines(value(ledger::备).toString());
    return c;
}

// Gives the states the ledger may be in after `line`. With a report there is exactly one; without
// one the step was cut short, and the unchanged model comes first, followed by later stages. The
// list is never empty, which the callers of first() and last() rely on.
QList<LedgerModel> modelsAfter(const LedgerModel& model, const QString& line,
                               const std::optional<QString>& report) {
    if (report && !report->startsWith(QStringLiteral("committed ")))
        return {model};
    const QStringList words = line.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (report && words.value(0) == QLatin1String("settle")) {
        // "committed settle S failed F": the first S owing customers of the run.
        LedgerModel after = model;
        // The third word of the report is S: "committed settle 12 failed 1" settles the first 12
        // owing customers.
        apply(after, words, report->section(u' ', 2, 2).toInt());
        return {after};
    }
    if (!report && words.value(0) == QLatin1String("settle")) {
        const qsizetype owing = toSettle(model, words.value(1), words.value(2).toInt()).size();
        QList<LedgerModel> states{model};
        // Builds one state per commit: with 250 owing, 1, 101 and 201 settled, and the block below
        // adds the full 250.
        for (qsizetype count = 1; count <= owing; count += kSettlementGroup) {
            LedgerModel after = model;
            apply(after, words, int(count));
            states << after;
        }
        // Adds the last, partly filled group. With 101 owing the loop has already ended on the
        // full count, so nothing is added.
        if (owing > 1 && (owing - 1) % kSettlementGroup != 0) {
            LedgerModel after = model;
            apply(after, words, int(owing));
            states << after;
        }
        return states;
    }
    LedgerModel after = model;
    if (!apply(after, words))
        return {model};
    if (report)
        return {after};
    return {model, after};
}

// Starts the model afresh from the data as it stands, without undo copies or a backup. model_ is
// replaced even when reading the records fails, so it is of use only after a true result.
bool KillJournal::snapshot(TableEngine& engine, const QByteArray& logBytes) {
    model_ = {};
    FolderView log;
    // Local and dropped: faults already in the log at this point are not charged to the run.
    LoopFigures figures;
    QStringList problems;
    readLog(logBytes, log, figures, problems);
    model_.logReadings = log.logReadings;
    model_.logPayments = log.logPayments;
    return engine.readRecords(1, engine.recordCount(), [&](int, const RecordView& record) {
        model_.customers << customerState([&](int field) {
            return engine.field(field).type == FieldType::Memo ? QVariant(record.memo(field))
                                                               : record.value(field);
        });
        return true;
    });
}

void KillJournal::reported(const QString& line, const QString& report, LoopFigures& figures) {
    if (!report.startsWith(QStringLiteral("committed "))) {
        // Refused and failed steps count alike and leave the model as it was.
        ++figures.stepFailures;
        return;
    }
    const QString kind = line.section(u' ', 0, 0, QString::SectionSkipEmpty);
    ++figures.committed[kind];
    model_ = modelsAfter(model_, line, report).first();
    const qsizetype at = report.lastIndexOf(QStringLiteral(" receipt "));
    // 9 is the length of " receipt " with both spaces; the rest of the report must be the number
    // alone. The receipts wait here until checkReceipts takes them.
    if (kind == QLatin1String("payment") && at >= 0)
        receipts_ << report.mid(at + 9).toLongLong();
}

void KillJournal::check(const FolderView& found, const std::optional<QString>& inFlight,
                        LoopFigures& figures, QStringList& problems) {
    const QList<LedgerModel> candidates =
        inFlight ? modelsAfter(model_, *inFlight, std::nullopt) : QList<LedgerModel>{model_};
    const QStringList flying = inFlight ? inFlight->split(u' ', Qt::SkipEmptyParts) : QStringList();
    // The first state the ledger and the undo copies are in whole; else the first the ledger is
    // in; else the nearest. Its differences are counted.
    qsizetype chosen = -1;
    Differences ledger, undo;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const Differences d = ledgerDifferences(candidates.at(i).customers, found.ledger);
        if (d.total() > 0) {
            // While no candidate's ledger matches, the smallest set of differences is kept, to be
            // counted if none ever does.
            if (chosen < 0 && (i == 0 || d.total() < ledger.total()))
                ledger = d;
            continue;
        }
        // undoDifferences overwrites the undo copies of the model it is given, so it works on a
        // copy and leaves the candidate intact.
        LedgerModel copies = candidates.at(i);
        const Differences u = undoDifferences(copies, model_, flying, found);
        // Among candidates with a matching ledger the one with the fewest undo differences wins,
        // and the earlier one on a tie. A step that leaves no trace in the ledger is thus taken as
        // not done.
        if (chosen < 0 || ledger.total() > 0 || u.total() < undo.total()) {
            chosen = i;
            ledger = d;
            undo = u;
        }
        if (u.total() == 0)
            break;
    }
    LedgerModel adopted;
    if (chosen >= 0) {
        adopted = candidates.at(chosen);
        // Index 0 is the model before the step, so any later one means that the step, or part of a
        // settlement, reached the disk.
        figures.inFlightPresent += chosen > 0 ? 1 : 0;
    } else {
        // Go on from the data found, so that one fault is counted once.
        adopted = candidates.last();
        adopted.customers = found.ledger;
    }
    // Run again on the adopted state itself, so that its undo copies become those found; this also
    // covers the case where no candidate matched and the loop never compared them.
    undo = undoDifferences(adopted, model_, flying, found);
    for (const Differences* d : {&ledger, &undo}) {
        figures.lost += d->lost;
        figures.duplicated += d->duplicated;
        figures.torn += d->torn;
        // At most 20 lines of text from each comparison; the figures above still count everything.
        problems << d->text.mid(0, 20);
    }

    // The log: a line for every reading and payment reported committed; a step cut short may
    // have written its line or not.
    const auto checkLog = [&](const char* what, int foundLines, int before, int& after) {
        // A restore can lower the count, so the two are ordered first: with 12 lines before and 9
        // in the archive, 9 to 12 are accepted.
        const int low = std::min(before, after), high = std::max(before, after);
        if (foundLines < low) {
            figures.lost += low - foundLines;
            problems << QStringLiteral("%1 %2 log lines, %3 expected")
                            .arg(foundLines)
                            .arg(QLatin1String(what))
                            .arg(low);
        } else if (foundLines > high) {
            figures.duplicated += foundLines - high;
            problems << QStringLiteral("%1 %2 log lines, at most %3 expected")
                            .arg(foundLines)
                            .arg(QLatin1String(what))
                            .arg(high);
        }
        // Writes into `adopted`, so a missing or extra line is counted in this check only.
        after = foundLines;
    };
    checkLog("reading", found.logReadings, model_.logReadings, adopted.logReadings);
    checkLog("payment", found.logPayments, model_.logPayments, adopted.logPayments);
    // Must come last: the comparisons above need model_ as it was before the step.
    model_ = adopted;
}

void KillJournal::checkReceipts(qint64 nextOnDisk, LoopFigures& figures, QStringList& problems) {
    // Taking the list out empties it, so each receipt is judged once. Numbers must rise strictly,
    // but gaps are accepted: 57 then 60 passes, 57 then 57 is a repeat.
    for (const qint64 receipt : std::exchange(receipts_, {})) {
        if (receipt <= highestReceipt_) {
            ++figures.receiptsRepeated;
            problems << QStringLiteral("receipt %1 handed out after %2")
                            .arg(receipt)
                            .arg(highestReceipt_);
        }
        highestReceipt_ = std::max(highestReceipt_, receipt);
    }
    // Checked even when no new receipt came in. After 57 has been handed out, a next number of 58
    // passes and 57 does not; with no receipt so far there is nothing to compare.
    if (highestReceipt_ >= 0 && nextOnDisk <= highestReceipt_) {
        ++figures.receiptsRepeated;
        problems << QStringLiteral("the next receipt number %1 was handed out already (up to %2)")
                        .arg(nextOnDisk)
                        .arg(highestReceipt_);
    }
}

// While the ledger matches, check cannot tell an interrupted backup from one not made and adopts
// the state without it; this call puts the archive into the model.
void KillJournal::backedUp() {
    apply(model_, {QStringLiteral("backup")});
}

void KillJournal::readLog(const QByteArray& logBytes, FolderView& found, LoopFigures& figures,
                          QStringList& problems) {
    QStringDecoder decoder("GB18030");
    const QString text = decoder.decode(logBytes);
    if (decoder.hasError()) {
        ++figures.torn;
        problems << QStringLiteral("the log is not whole GB18030 text");
    }
    // Each event ends with CR LF, so a write cut short shows as text after the last one. An empty
    // log is whole.
    if (!text.isEmpty() && !text.endsWith(QStringLiteral("\r\n"))) {
        ++figures.torn;
        problems << QStringLiteral("the log ends in a torn line: ") + text.right(40);
    }
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Every line carries one event and one date.
        if (line.count(u'年') != 1) {
            // A count of 0 points to a line cut before its date, 2 or more to lines run together.
            ++figures.torn;
            problems << QStringLiteral("torn log line: ") + line;
        }
        // The text for a cancelled reading contains the text for a reading, so it has to be
        // excluded by name. The counts add to what `found` already holds; they are not reset here.
        found.logReadings += line.startsWith(QStringLiteral("对用户")) &&
                             line.contains(QStringLiteral("抄表")) &&
                             !line.contains(QStringLiteral("取消抄表"));
        found.logPayments += line.contains(QStringLiteral("交纳气费"));
    }
}

} // namespace vt::test
