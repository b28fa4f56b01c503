/*
 * Posts one meter reading to a customer's ledger record. postMeterReading checks the typed boxes,
 * takes a snapshot of the old values (Before), may ask about an odd volume, makes the undo copy
 * and then lets writeReading change the record inside one engine step. The snapshot has to come
 * first, because the first write already replaces the reading and date that the later ones build
 * on. The log line and the success text follow only after the commit, so a failed step leaves
 * neither.
 */
#include "billing/meter_reading.h"

#include "billing/input_checks.h"
#include "billing/reading_plausibility.h"
#include "billing/step_hook.h"
#include "billing/undo_copy.h"
#include "platform/dates.h"
#include "platform/numbers.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/engine_step.h"
#include "store/stored_money.h"

namespace vt {

namespace {

using Result = ReadingOutcome::Result;
using Focus = ReadingOutcome::Focus;

// Leaves reminderText empty, so the reminder label stays as it is. Fits only exits before the
// first write, since Refused promises an untouched ledger.
ReadingOutcome refuse(Dialogs& dialogs, const QString& message, Focus focus) {
    dialogs.inform(message);
    ReadingOutcome outcome;
    outcome.result = Result::Refused;
    outcome.focus = focus;
    return outcome;
}

// What the reading works from, read before anything is written.
struct Before {
    QString name;
    QString number;
    // Positive is owed, negative is prepaid; the new charge is added to it.
    Fen balance;
    double latestReading = 0;
    QDateTime latestDate;
    Fen charge;            // 本费计
    Fen earlierCharges[4]; // 上一气费 … 上四气费
    QString deadlines[5];  // 最后交款日, 最后交款日一 … 最后交款日四
    float monthlyLoss = 0;
    // The part of the volume priced at 生价, as a fraction of 1; the rest is priced at 营价.
    float share = 0;
    double unitPrice = 0;
    Fen monthlyMinimum;
    QString readingRecord; // 分月止码
};

Before readBefore(const TableEngine& engine) {
    Before b;
    b.name = engine.read(ledger::用户名称).toString();
    b.number = engine.read(ledger::用户编号).toString();
    b.balance = readFen(engine, ledger::用户欠费);
    b.latestReading = engine.read(ledger::本次表数).toDouble();
    b.latestDate = engine.read(ledger::本次日).toDateTime();
    b.charge = readFen(engine, ledger::本费计);
    const ledger::Field charges[] = {ledger::上一气费, ledger::上二气费, ledger::上三气费,
                                     ledger::上四气费};
    for (int i = 0; i < 4; ++i)
        b.earlierCharges[i] = readFen(engine, charges[i]);
    // deadlines[i] belongs to the charge i readings back, with 0 for the latest, so it runs one
    // place ahead of earlierCharges, whose index 0 is 上一气费.
    const ledger::Field deadlines[] = {ledger::最后交款日, ledger::最后交款日一,
                                       ledger::最后交款日二, ledger::最后交款日三,
                                       ledger::最后交款日四};
    for (int i = 0; i < 5; ++i)
        b.deadlines[i] = engine.read(deadlines[i]).toString();
    b.monthlyLoss = engine.read(ledger::月气损).toFloat();
    b.share = engine.read(ledger::营占比).toFloat();
    const double residential = engine.read(ledger::生价).toFloat();
    const double commercial = engine.read(ledger::营价).toFloat();
    // One blended price for the whole volume: with a share of 0.25, 生价 2 and 营价 4 it is 0.25 x 2 +
    // 0.75 x 4 = 3.5.
    b.unitPrice = double(b.share) * residential + (1 - double(b.share)) * commercial;
    b.monthlyMinimum = readFen(engine, ledger::月最低消费);
    b.readingRecord = engine.readMemo(ledger::分月止码);
    return b;
}

// The deadline day of the settings, 1 to 28; 0 when none is set.
int deadlineDay(const QString& text) {
    bool ok = false;
    const int day = text.trimmed().toInt(&ok);
    // Stopping at 28 gives a day that exists in every month, February included. Blank text, other
    // words, 0 or 29 all end as 0, no deadline.
    return ok && day >= 1 && day <= 28 ? day : 0;
}

// The deadline of a charge read on `date`: the deadline day of the next month.
QString deadlineText(const QDateTime& date, int day) {
    // The empty text is stored as the deadline, and readLateFee skips a charge whose deadline is
    // empty, so no day set means no late fee on it.
    if (day == 0)
        return {};
    const int year = yearOf(date);
    const int month = monthOf(date);
    // December rolls over into January: a reading in December 2024 with day 10 gives 2025年1月10日.
    if (month == 12)
        return QString::number(year + 1) + QStringLiteral("年1月") + QString::number(day) +
               QStringLiteral("日");
    return QString::number(year) + QStringLiteral("年") + QString::number(month + 1) +
           QStringLiteral("月") + QString::number(day) + QStringLiteral("日");
}

QString readingRecordHeader(const QString& name) {
    return QStringLiteral("           以下是对 ") + name +
           QStringLiteral(" 用户的抄表记录:\r\n\r\n");
}

QString readingRecordLine(const TableEngine& engine, const QString& dateBox, bool late,
                          const QString& today, Fen oldBalance) {
    // Readings, charge and deadline come from the engine, not from parameters, so the line must be
    // built after writeReading has stored them. Only the balance is the one from before the
    // reading.
    QString line =
        QStringLiteral("上次止码 ") + numberToText(engine.read(ledger::上次数).toDouble()) +
        QStringLiteral(" 本次止码 ") + numberToText(engine.read(ledger::本次表数).toDouble()) +
        QStringLiteral(" 本期气费(含气损费)") + readFen(engine, ledger::本费计).text() +
        QStringLiteral("元 抄表 ") + dateBox;
    const QString deadline = engine.read(ledger::最后交款日).toString();
    // A balance of exactly 0 takes the owing wording, with an amount of 0. The sign is dropped
    // below because the words already tell debt from prepayment.
    const bool owing = !oldBalance.isNegative();
    const QString amount = (owing ? oldBalance : -oldBalance).text();
    const QString lateNote = QStringLiteral(" (") + today + QStringLiteral("补抄) ");
    if (!deadline.isEmpty()) {
        line += QStringLiteral(" 本次气费最后交费日") + deadline;
        line += late ? lateNote + (owing ? QStringLiteral("补抄时用户结欠费")
                                         : QStringLiteral("补抄时用户预存费"))
                     : (owing ? QStringLiteral(" 抄表前用户结欠费")
                              : QStringLiteral(" 抄表前用户预存费"));
    } else if (late) {
        line += QStringLiteral("本次气费未设最后交费日") + lateNote +
                (owing ? QStringLiteral("补抄时用户结欠费") : QStringLiteral("补抄时用户预存费"));
    } else {
        line += owing ? QStringLiteral("本次气费未设最后交费日抄表前用户结欠费")
                      : QStringLiteral("本次气费未设最后交费日 抄表前用户预存费");
    }
    return line + amount + QStringLiteral("元\r\n");
}

// Steps 7 to 13 inside the open step: false when the engine refused a write.
bool writeReading(TableEngine& engine, const Before& b, double newReading, const QDateTime& date,
                  int months, int day, const ReadingBoxes& boxes, bool late, const QString& today) {
    // The old latest reading and date become the previous ones in the same write that stores the
    // new ones. The volume below is taken from these two stored fields, so this must come first.
    if (!engine.modify({{ledger::上次数, b.latestReading},
                        {ledger::上次抄表日, b.latestDate},
                        {ledger::本次表数, newReading},
                        {ledger::本次日, date}}))
        return false;
    // Readings 120 and 150 with a monthly loss of 0.5 over 3 months give 30 + 1.5 = 31.5.
    const double volume =
        (engine.read(ledger::本次表数).toDouble() - engine.read(ledger::上次数).toDouble()) +
        double(b.monthlyLoss) * months;
    // The one rounding of the charge; the minimum is whole fen already.
    Fen charge = Fen::fromYuan(volume * b.unitPrice);
    // The minimum grows with the months: 10 yuan over 3 months is 30, so a charge of 63 stands and
    // one of 20 is raised to 30. A second reading in the same month has 0 months, hence no loss
    // and no minimum.
    const Fen minimum = b.monthlyMinimum * months;
    if (charge < minimum)
        charge = minimum;
    const double share = b.share;
    // Moves the charges and their deadlines back one place, dropping the oldest pair. All old
    // values come from the snapshot, so the order of the entries does not matter; reading them
    // from the engine between writes could copy one charge into several places.
    if (!engine.modify({
            {ledger::本费计, storedValue(charge)},
            {ledger::用户欠费, storedValue(charge + b.balance)},
            {ledger::照度, engine.read(ledger::照度).toDouble() + volume * share},
            {ledger::营度, engine.read(ledger::营度).toDouble() + volume * (1 - share)},
            {ledger::上一气费, storedValue(b.charge)},
            {ledger::上二气费, storedValue(b.earlierCharges[0])},
            {ledger::气损, engine.read(ledger::气损).toInt() + double(b.monthlyLoss) * months},
            {ledger::最后交款日一, b.deadlines[0]},
            {ledger::最后交款日二, b.deadlines[1]},
            {ledger::上三气费, storedValue(b.earlierCharges[1])},
            {ledger::上四气费, storedValue(b.earlierCharges[2])},
            {ledger::上五气费, storedValue(b.earlierCharges[3])},
            {ledger::最后交款日三, b.deadlines[2]},
            {ledger::最后交款日四, b.deadlines[3]},
            {ledger::最后交款日五, b.deadlines[4]},
        }))
        return false;
    // Must precede the reading record's line, which reads this field back. readLateFee later
    // parses the text with textToDate, so its format has to stay readable there.
    if (!engine.write(ledger::最后交款日, deadlineText(date, day)))
        return false;
    QStringList memo;
    // The heading goes in once, with the first line of an empty record.
    if (b.readingRecord.isEmpty())
        memo << readingRecordHeader(b.name);
    memo << readingRecordLine(engine, boxes.date, late, today, b.balance);
    if (!engine.appendMemo(ledger::分月止码, memo))
        return false;
    // Comes after the record line, so that line shows the full charge. With a charge of 63, a
    // balance of -50 leaves 13 in 本费计 and one of -80 leaves 0; 用户欠费 already holds the true
    // balance, 13 or -17. The next reading moves this reduced charge into 上一气费.
    if (b.balance.isNegative()) {
        // A prepaid balance covers the charge first: only what it leaves over can earn a late fee.
        const Fen covered = charge + b.balance;
        if (!engine.write(ledger::本费计, storedValue(covered.isNegative() ? Fen() : covered)))
            return false;
    }
    return true;
}

} // namespace

ReadingOutcome postMeterReading(Session& session, const LedgerRecord& record,
                                const ReadingBoxes& boxes, Dialogs& dialogs, const Clock& clock) {
    // 1. and 2. The boxes.
    if (const auto refusal = checkReadingBoxes(boxes))
        return refuse(dialogs, refusal->message, refusal->focus);
    // checkReadingBoxes has already parsed this same text, so the date holds a value and can be
    // dereferenced below.
    const auto date = textToDate(boxes.date);
    const double newReading = typedReading(boxes);

    TableEngine& engine = session.engine;
    // No message box here: the outcome carries the text. The name comes from the box, as there is
    // no record to read it from.
    if (!standOn(engine, record)) {
        ReadingOutcome outcome;
        outcome.result = Result::WriteFailed;
        outcome.reminderText =
            QStringLiteral("注意:用户 ") + boxes.name + QStringLiteral(" 抄表不成功请重试!!!");
        return outcome;
    }

    // 3. and 4. The values before the reading; the reading month not before the latest one.
    const Before before = readBefore(engine);
    const int year = yearOf(*date), month = monthOf(*date);
    const int latestYear = yearOf(before.latestDate), latestMonth = monthOf(before.latestDate);
    // Only year and month count: after a reading on 20 March, one dated 5 March passes and one
    // dated in February is refused.
    if (year < latestYear || (year == latestYear && month < latestMonth))
        return refuse(dialogs, QStringLiteral("您填的抄表时间比上次抄表时间还晚,还未到抄表时间"),
                      Focus::DateBox);

    // A volume far from the customer's recent ones asks first; No changes nothing and goes back
    // to the reading box.
    if (session.readingVolumeCheck) {
        // No question means the volume looks plausible. On No the outcome keeps its default
        // result, Refused; this stands before the undo copy, so the earlier copy is not touched
        // either.
        if (const auto question =
                implausibleReadingQuestion(before.readingRecord, before.latestReading, newReading);
            question && !dialogs.askYesNo(*question)) {
            ReadingOutcome outcome;
            outcome.focus = Focus::NewReadingBox;
            return outcome;
        }
    }

    // 5. Months elapsed; none when the latest reading date was never set properly.
    const int months = latestYear >= 2008 ? (year - latestYear) * 12 + month - latestMonth : 0;

    // 6. The undo copy; a failure does not stop the reading.
    makeUndoCopy(session, record, kReadingUndoFolder);
    billingStep(1);

    // 7. to 13. in one step.
    const QDateTime now = clock.now();
    // Taken from a single clock reading, so the ledger's record line and the log line name the
    // same day even around midnight.
    const QString today = longDate(now.date());
    const bool late = boxes.date != today;
    // The lambda ends the step's life before the outcome is built. Each early return leaves
    // without a commit, so none of the reading's changes stay, and a commit that fails counts as
    // not written.
    const bool written = [&] {
        EngineStep step(engine);
        if (!step.begun() ||
            !writeReading(engine, before, newReading, *date, months,
                          deadlineDay(session.deadlineDayText), boxes, late, today))
            return false;
        billingStep(2);
        return step.commit();
    }();

    // 14.
    ReadingOutcome outcome;
    // Set after a failed write too, but not by the refusals above, which return earlier.
    session.returnPosition = engine.recordNumber();
    if (!written) {
        outcome.result = Result::WriteFailed;
        outcome.reminderText =
            QStringLiteral("注意:用户 ") + before.name + QStringLiteral(" 抄表不成功请重试!!!");
        return outcome;
    }
    billingStep(3);
    // Runs only once the ledger is committed, so the log never names a reading that was rolled
    // back.
    appendLogText(session, QStringLiteral("对用户") + boxes.name + QStringLiteral("抄表  ") +
                               boxes.date +
                               (late ? QStringLiteral("(") + today + QStringLiteral("补抄)\r\n")
                                     : QStringLiteral("\r\n")));
    billingStep(4);
    session.lastReadCustomerName = before.name;
    outcome.result = Result::Posted;
    outcome.focus = Focus::NewReadingBox;
    outcome.reminderText =
        QStringLiteral("恭喜您!用户 ") + before.name + QStringLiteral(" 抄表成功!!!");
    return outcome;
}

} // namespace vt
