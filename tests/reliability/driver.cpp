/*
 * Plays a script of text steps against the billing program's own functions, with scripted dialog
 * answers in place of a person, and turns a step into one report line whose first word tells how
 * it went. Driver::start must succeed before ledger steps are run, because it logs in and opens
 * the ledger that they work on. Driver::run handles the clock, queued answers, crash points,
 * window position and caches itself and passes other verbs to customerStep. The steps share the
 * session, the settable clock and the answers waiting for the next customerStep. armCrash plants a
 * kill at a numbered point inside a later operation, so that a run can end halfway through a
 * write.
 */
#include "reliability/driver.h"

#include "app/login.h"
#include "app/main_preparation.h"
#include "app/startup.h"
#include "backup/closing_procedure.h"
#include "backup/restore_data.h"
#include "backup/restore_swap.h"
#include "backup/temporary_backup.h"
#include "billing/batch_operations.h"
#include "billing/batch_settlement.h"
#include "billing/late_fee.h"
#include "billing/meter_reading.h"
#include "billing/payment.h"
#include "billing/step_hook.h"
#include "customers/customer_records.h"
#include "customers/id_reorder.h"
#include "customers/village_tree.h"
#include "platform/dates.h"
#include "platform/numbers.h"
#include "session/program_settings.h"
#include "store/customer_ledger.h"
#include "support/must.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <cmath>
#include <csignal>

namespace vt::test {

namespace {

using Kind = ScriptedDialogs::Kind;

// What the step's dialogs said, for the report line of a step that changed nothing.
QString messages(const ScriptedDialogs& dialogs) {
    // Only Inform and Warn calls are kept, so questions and input prompts don't appear in the
    // report. simplified() also turns line breaks inside a message into single blanks, which keeps
    // the report on one line.
    QStringList said;
    for (const auto& call : dialogs.calls())
        if (call.kind == Kind::Inform || call.kind == Kind::Warn)
            said << call.text.simplified();
    return said.join(QStringLiteral(" | "));
}

// Rounding comes before the conversion to text, so a computed sum is typed into a box without a
// tail of binary fractions.
QString amountText(double value) {
    return numberToText(round2(value));
}

// Writes one "key=value" word into the box the key names and returns false, with the boxes
// untouched, for an unknown key. The new reading and the record date have no key here; only
// boxesOfRecord fills them.
bool setBox(CustomerBoxes& boxes, const QString& pair) {
    // The split is at the first equals sign, so the value may hold more of them: "remark=a=b" sets
    // the remark to "a=b". An empty value is accepted and clears the box, while a missing sign
    // (-1) or an empty key (0) is turned down.
    const qsizetype eq = pair.indexOf(u'=');
    if (eq <= 0)
        return false;
    const QString key = pair.left(eq);
    const QString value = pair.mid(eq + 1);
    QString* box = key == QLatin1String("name")         ? &boxes.name
                   : key == QLatin1String("address")    ? &boxes.address
                   : key == QLatin1String("number")     ? &boxes.number
                   : key == QLatin1String("reading")    ? &boxes.previousReading
                   : key == QLatin1String("date")       ? &boxes.readingDate
                   : key == QLatin1String("share")      ? &boxes.residentialShare
                   : key == QLatin1String("minimum")    ? &boxes.monthlyMinimum
                   : key == QLatin1String("arrears")    ? &boxes.previousArrears
                   : key == QLatin1String("price")      ? &boxes.residentialPrice
                   : key == QLatin1String("commercial") ? &boxes.commercialPrice
                   : key == QLatin1String("reader")     ? &boxes.reader
                   : key == QLatin1String("remark")     ? &boxes.remark
                   : key == QLatin1String("loss")       ? &boxes.monthlyGasLoss
                   : key == QLatin1String("balance")    ? &boxes.currentBalance
                                                        : nullptr;
    if (!box)
        return false;
    *box = value;
    return true;
}

// The boxes of the customer window as it shows the current record.
CustomerBoxes boxesOfRecord(const TableEngine& engine) {
    // Reads from the engine's current record, so selectCustomer has to have placed it first.
    CustomerBoxes b;
    b.name = engine.read(ledger::用户名称).toString();
    b.address = engine.read(ledger::用户地址).toString();
    b.number = engine.read(ledger::用户编号).toString();
    b.previousReading = numberToText(engine.read(ledger::上次数).toDouble());
    b.readingDate = longDate(engine.read(ledger::上次抄表日).toDateTime().date());
    // The record holds the share as a fraction and the box shows a percentage. A stored float 0.3
    // widens to about 0.3000000119, times 100 gives 30.00000119, and the rounding brings that back
    // to 30.
    b.residentialShare = numberToText(round2(double(engine.read(ledger::营占比).toFloat()) * 100));
    b.monthlyMinimum = numberToText(engine.read(ledger::月最低消费).toFloat());
    b.previousArrears = numberToText(round2(engine.read(ledger::上欠).toDouble()));
    b.residentialPrice = numberToText(engine.read(ledger::生价).toFloat());
    b.commercialPrice = numberToText(engine.read(ledger::营价).toFloat());
    b.reader = engine.read(ledger::管户员).toString();
    b.remark = engine.read(ledger::备2).toString();
    b.monthlyGasLoss = numberToText(engine.read(ledger::月气损).toFloat());
    b.newReading = numberToText(engine.read(ledger::本次表数).toDouble());
    b.recordDate = longDate(engine.read(ledger::本次日).toDateTime().date());
    b.currentBalance = numberToText(round2(engine.read(ledger::用户欠费).toDouble()));
    return b;
}

// Turns one answer word into a scripted reply, the prefix choosing the type of dialog it is for.
// The numbers passed to mid() are the prefix lengths, so "integer:12" loses 8 characters and
// leaves 12. Integer text that doesn't parse is still accepted and becomes 0; only an unknown form
// returns false.
bool queueAnswer(ScriptedDialogs& dialogs, const QString& answer) {
    if (answer == QLatin1String("yes"))
        dialogs.answerYes();
    else if (answer == QLatin1String("no"))
        dialogs.answerNo();
    else if (answer == QLatin1String("cancel"))
        dialogs.answerCancel();
    else if (answer.startsWith(QLatin1String("text:")))
        dialogs.answerText(answer.mid(5));
    else if (answer.startsWith(QLatin1String("number:")))
        dialogs.answerNumber(textToNumber(answer.mid(7)));
    else if (answer.startsWith(QLatin1String("integer:")))
        dialogs.answerInteger(answer.mid(8).toInt());
    else if (answer.startsWith(QLatin1String("file:")))
        dialogs.answerFile(answer.mid(5));
    else
        return false;
    return true;
}

// The number the receipt carries after "№: ", as a number; empty when it shows none.
QString receiptNumberOf(const Sheet& receipt) {
    // Cells are searched row by row from 1, and the first one with a readable number after the
    // mark wins.
    for (int row = 1; row <= receipt.rows(); ++row)
        for (int column = 1; column <= receipt.columns(); ++column) {
            const QString text = receipt.text(row, column);
            const qsizetype at = text.indexOf(QStringLiteral("№: "));
            bool ok = false;
            // The mark is three characters long, hence at + 3. When it is absent, at is -1 and
            // this parses unrelated text, so the test below must check at as well as ok. Going
            // through an integer drops leading zeros: "№: 00123" gives "123".
            const qint64 number = text.mid(at + 3).trimmed().toLongLong(&ok);
            if (at >= 0 && ok)
                return QString::number(number);
        }
    return {};
}

// The table browser's list of "修改 ID" with every id typed anew: the last record first.
class ReversedIds : public SheetSource {
public:
    // The count must be the ledger's record count at the time of the call, since both the number
    // of rows and the ids are worked out from it.
    explicit ReversedIds(int count) : count_(count) {}
    int rows() const override { return count_; }
    int columns() const override { return 4; }
    QString heading(int) const override { return {}; }
    QString text(int row, int column) const override {
        // Rows count from 1. With 5 records, row 1 gets 5, row 2 gets 4 and row 5 gets 1, so the
        // ids stay distinct and cover 1 to 5. The other columns read as empty.
        return column == 4 ? QString::number(count_ - row + 1) : QString();
    }
    // The list is read-only: an attempt to write a cell is refused.
    bool setText(int, int, const QString&) override { return false; }

private:
    int count_ = 0;
};

} // namespace

// Installs a hook for one kind of operation that kills the process when the operation reaches the
// given step number. The hook stays in place after this returns, so the crash comes in whichever
// later script step gets that far. The kind "now" kills at once and needs no step number.
bool armCrash(const QString& kind, int step) {
    // SIGKILL, as a power cut or the task manager would end the program: no destructor, no
    // buffered write, no exit handler runs.
    const auto die = [step](int at) {
        // Points before and after the chosen one pass through with true, so the operation runs
        // normally up to the kill.
        if (at == step)
            std::raise(SIGKILL);
        return true;
    };
    if (kind == QLatin1String("now"))
        std::raise(SIGKILL);
    // The billing hook takes a callback without a result, so the true from die is dropped here;
    // the other two hooks take die directly.
    if (kind == QLatin1String("billing"))
        setBillingStepHook([die](int at) { die(at); });
    else if (kind == QLatin1String("replace"))
        TableEngine::setReplaceStepHook(die);
    else if (kind == QLatin1String("restore"))
        setRestoreStepHook(die);
    else
        return false;
    // A step word that is missing or not a number arrives as 0, and run then reports the line as
    // refused.
    return step > 0;
}

// The clock starts at a fixed moment, not the real time, so the same script sees the same dates on
// every run until a "now" step moves it.
Driver::Driver(const QString& programFolder) : clock_(QDateTime(QDate(2009, 3, 15), QTime(10, 0))) {
    // The path is made absolute once, so file names built from it later don't depend on the
    // working directory.
    session_.programFolder = QDir(programFolder).absolutePath();
    session_.readingPauseMs = 0;
}

Driver::~Driver() = default;

// Goes through startup, login and ledger preparation in that order and stops at the first that
// fails. The error text is prefixed with the stage that failed and is left alone on success.
bool Driver::start(QString& error) {
    // The machine-wide lock of this run lives in the program folder, so that runs on other
    // folders never meet it.
    machineLock_ = std::make_unique<InstanceLock>(session_.file(QStringLiteral("vt-driver.lock")));
    ScriptedDialogs dialogs;
    dialogs.answerYes(); // the terms of use, on a first run
    if (startProgram(session_, *machineLock_, dialogs) != StartupResult::ShowLogin) {
        error = QStringLiteral("start: ") + messages(dialogs);
        return false;
    }
    if (loginOk(session_, {}, dialogs, clock_) != LoginOutcome::OpenMainWindow) {
        error = QStringLiteral("login: ") + messages(dialogs);
        return false;
    }
    const bool ready = openAndPrepareLedger(session_) == PrepareLedgerResult::Ready;
    if (!ready) {
        error = QStringLiteral("ledger not ready");
        return false;
    }
    return true;
}

// Makes the customer's record the current one, given either a record position such as "#3" or a
// customer number. It returns false when the ledger can't be made current or nothing matches. The
// steps rely on what it leaves behind: the engine's position, the return position and the late
// fee.
bool Driver::selectCustomer(const QString& customer) {
    TableEngine& engine = session_.engine;
    if (!engine.setCurrent(kLedgerAlias))
        return false;
    int record = 0;
    if (customer.startsWith(u'#')) {
        // Text after the sign that isn't a number becomes 0, which the range check below rejects.
        record = customer.mid(1).toInt();
    } else {
        // A ledger that cannot be read shows as customers missing, which the check reports.
        std::ignore =
            engine.readRecords(1, engine.recordCount(), [&](int number, const RecordView& view) {
                // Returning true asks for the next record and false ends the scan, so the first
                // record with this number is taken if there are duplicates. With no match, record
                // keeps its 0.
                if (view.value(ledger::用户编号).toString() != customer)
                    return true;
                record = number;
                return false;
            });
    }
    if (record < 1 || record > engine.recordCount())
        return false;
    // What the main window does when a customer is chosen.
    engine.goTo(record);
    // The late fee is computed after the move, as it belongs to the chosen record; the payment
    // step later adds it to the fee to work out the cash.
    session_.returnPosition = record;
    computeLateFee(session_, ledger_.current(), clock_.now());
    return true;
}

// Steps read this before they call the billing or customer function, because the operation may
// move or remove the current record and the report must name the customer it was run on.
QString Driver::customerNumber() const {
    return session_.engine.read(ledger::用户编号).toString();
}

// Carries out one script line and returns its report, or an empty string for blank lines and lines
// that begin with a number sign. Words are split at blanks, so a value can't contain one. Missing
// words read as empty strings through value(), without an index error.
QString Driver::run(const QString& rawLine) {
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(u'#'))
        return {};
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    const QString verb = words.at(0);
    if (verb == QLatin1String("now")) {
        // The time is one word in ISO form, for example 2009-04-01T09:30:00. An unreadable one
        // leaves the clock as it was.
        const QDateTime when = QDateTime::fromString(words.value(1), Qt::ISODate);
        if (!when.isValid())
            return QStringLiteral("refused now bad time");
        clock_.set(when);
        return QStringLiteral("set now ") + when.toString(Qt::ISODate);
    }
    if (verb == QLatin1String("answer")) {
        // The answer is tried on a throwaway object first, so a misspelt one is refused on its own
        // line and not silently lost in a later step. What gets queued is the raw word, which
        // customerStep parses again.
        ScriptedDialogs probe;
        if (!queueAnswer(probe, words.value(1)))
            return QStringLiteral("refused answer ") + words.value(1);
        queuedAnswers_ << words.value(1);
        return QStringLiteral("queued answer ") + words.value(1);
    }
    if (verb == QLatin1String("crash")) {
        if (!armCrash(words.value(1), words.value(2).toInt()))
            return QStringLiteral("refused ") + line;
        return QStringLiteral("armed ") + line;
    }
    if (verb == QLatin1String("position")) {
        // The main window's place, saved to "peizi.ini" as the window does when it moves.
        saveMainWindowPosition(session_.programFolder, words.value(1).toInt(),
                               words.value(2).toInt());
        return QStringLiteral("committed position ") + words.value(1) + u' ' + words.value(2);
    }
    if (verb == QLatin1String("caches")) {
        // What the main window does when it opens: the village tree and the search lists, each
        // from its cache file when that reads, else built and cached.
        const int trees = int(loadOrBuildVillageTree(session_).size());
        CustomerSearchLists lists;
        lists.fill(session_);
        return QStringLiteral("built caches ") + QString::number(trees);
    }
    return customerStep(verb, words);
}

// Runs one step that works on the ledger, a customer or the files. The pattern is the same
// throughout: queue the replies the operation normally needs, add the script's extra ones behind
// them, call the program's function and translate its outcome into "committed" or "failed".
// "refused" means that the step was turned down before the operation was called.
QString Driver::customerStep(const QString& verb, const QStringList& words) {
    ScriptedDialogs dialogs;
    // The queue is emptied at the start, so its answers serve this step alone and are dropped even
    // if the step is refused.
    const QStringList extra = std::exchange(queuedAnswers_, {});
    auto answerQueued = [&] {
        for (const QString& answer : extra)
            queueAnswer(dialogs, answer);
    };
    const QString customer = words.value(1);
    auto refused = [&](const QString& why) {
        return QStringLiteral("refused ") + words.join(u' ') + u' ' + why;
    };
    // Reads the dialogs at the moment it is called, so it has to be used after the operation for
    // the report to hold what the operation said.
    auto failed = [&] {
        return QStringLiteral("failed ") + words.join(u' ') + u' ' + messages(dialogs);
    };
    // The "add" verb is left out because it names no existing customer: its second word is already
    // a box.
    const bool needsCustomer =
        verb == QLatin1String("reading") || verb == QLatin1String("payment") ||
        verb == QLatin1String("cancel-payment") || verb == QLatin1String("cancel-reading") ||
        verb == QLatin1String("insert") || verb == QLatin1String("modify") ||
        verb == QLatin1String("delete") || verb == QLatin1String("settle");
    if (needsCustomer && !selectCustomer(customer))
        return refused(QStringLiteral("no such customer"));
    TableEngine& engine = session_.engine;

    if (verb == QLatin1String("reading")) {
        ReadingBoxes boxes;
        boxes.name = engine.read(ledger::用户名称).toString();
        // The record's latest reading becomes the previous one of the new entry. This differs from
        // boxesOfRecord, which shows the record's own earlier reading.
        boxes.previousReading = numberToText(engine.read(ledger::本次表数).toDouble());
        boxes.newReading = words.value(2);
        // Without a fourth word the reading is dated by the script's clock, in the long form the
        // window uses.
        boxes.date = words.size() > 3 ? words.at(3) : longDate(clock_.now().date());
        answerQueued();
        const QString number = customerNumber();
        const ReadingOutcome outcome =
            postMeterReading(session_, ledger_.current(), boxes, dialogs, clock_);
        if (outcome.result != ReadingOutcome::Result::Posted) // the window's label says why
            return failed() +
                   (outcome.reminderText.isEmpty() ? QString() : u' ' + outcome.reminderText);
        return QStringLiteral("committed reading ") + number + u' ' + boxes.newReading;
    }
    if (verb == QLatin1String("payment")) {
        const double fee = textToNumber(words.value(2));
        // Without a cash word, the customer pays in whole yuan above the amount due. A fee of
        // 50.20 with a late fee of 1.30 gives 51.505 and so 52. The added 0.005 pushes an exact 50
        // to 51, so the cash doesn't fall short of the sum by a rounding remainder.
        const QString cash =
            words.size() > 3 ? words.at(3)
                             : amountText(std::ceil(fee + session_.currentLateFee.yuan() + 0.005));
        answerQueued();
        const QString number = customerNumber();
        const PaymentOutcome outcome =
            postPayment(session_, ledger_.current(), {words.value(2), cash},
                        PaymentTrigger::OkButton, dialogs, clock_);
        if (outcome.result != PaymentOutcome::Result::Posted)
            return failed();
        return QStringLiteral("committed payment ") + number + u' ' + words.value(2) +
               QStringLiteral(" receipt ") + receiptNumberOf(outcome.receipt);
    }
    if (verb == QLatin1String("cancel-payment") || verb == QLatin1String("cancel-reading")) {
        // Confirms the cancellation; it is queued before the script's extra answers.
        dialogs.answerYes();
        answerQueued();
        const QString number = customerNumber();
        // The two functions report success differently, one as a truth value and the other as a
        // BatchResult, and both are brought to one flag here.
        const bool done =
            verb == QLatin1String("cancel-payment")
                ? cancelPayment(session_, ledger_.current(), dialogs, clock_)
                : cancelReading(session_, ledger_.current(), dialogs, clock_) == BatchResult::Done;
        return done ? QStringLiteral("committed ") + verb + u' ' + number : failed();
    }
    if (verb == QLatin1String("add") || verb == QLatin1String("insert") ||
        verb == QLatin1String("modify")) {
        // "modify" starts from what the record holds now, so boxes the script doesn't name keep
        // their values. "add" and "insert" start from empty boxes.
        CustomerBoxes boxes =
            verb == QLatin1String("modify") ? boxesOfRecord(engine) : CustomerBoxes{};
        // The pairs begin after the verb for "add" and after the customer for the other two. One
        // bad pair refuses the step before anything is written; if a key is repeated, the last one
        // counts.
        for (const QString& pair : words.mid(verb == QLatin1String("add") ? 1 : 2))
            if (!setBox(boxes, pair))
                return refused(QStringLiteral("bad box ") + pair);
        answerQueued();
        const CustomerOutcome outcome =
            verb == QLatin1String("modify")
                ? modifyCustomer(session_, ledger_.current(), boxes, dialogs, clock_)
                : addCustomer(session_, boxes,
                              verb == QLatin1String("insert") ? std::optional(ledger_.current())
                                                              : std::nullopt,
                              dialogs, clock_);
        if (!outcome.changed) // the window's label says why
            return failed() + u' ' + outcome.reminderText;
        return QStringLiteral("committed ") + verb + u' ' + boxes.number + u' ' + boxes.name;
    }
    if (verb == QLatin1String("delete")) {
        dialogs.answerYes();
        answerQueued();
        // Must be read before the deletion, while the record is still there to be read.
        const QString number = customerNumber();
        const CustomerOutcome outcome =
            deleteCustomer(session_, ledger_.current(), dialogs, clock_);
        return outcome.changed ? QStringLiteral("committed delete ") + number
                               : failed() + u' ' + outcome.reminderText;
    }
    if (verb == QLatin1String("settle")) {
        // The replies follow the order of the questions: the number from the third word, then the
        // confirmation, then the receipts. In "settle 12 5" the customer is 12 and the number is
        // 5.
        dialogs.answerInteger(words.value(2).toInt());
        dialogs.answerYes(); // whom and how much: confirmed
        dialogs.answerNo();  // no viewing of the receipts
        answerQueued();
        const BatchSettlementOutcome outcome =
            batchSettlement(session_, ledger_.current(), dialogs, clock_);
        // A walk that took place counts as committed even if some settlements failed, so a script
        // has to look at both counts in the report.
        if (outcome.result != BatchSettlementOutcome::Result::Walked)
            return failed();
        return QStringLiteral("committed settle ") + QString::number(outcome.settled) +
               QStringLiteral(" failed ") + QString::number(outcome.failed);
    }
    if (verb == QLatin1String("adjust-prices")) {
        // The two prices are given in the order in which the dialogs ask for them, so the script's
        // words must keep that order.
        dialogs.answerNumber(textToNumber(words.value(1)));
        dialogs.answerNumber(textToNumber(words.value(2)));
        dialogs.answerYes();
        answerQueued();
        if (adjustPrices(session_, dialogs, clock_) != BatchResult::Done)
            return failed();
        return QStringLiteral("committed adjust-prices ") + words.value(1) + u' ' + words.value(2);
    }
    if (verb == QLatin1String("backup")) {
        answerQueued();
        return temporaryBackup(session_, std::nullopt, dialogs, clock_)
                   ? QStringLiteral("committed backup")
                   : failed();
    }
    if (verb == QLatin1String("restore")) {
        dialogs.answerYes();
        // A bare file name is taken from the program folder, while an absolute path is used
        // unchanged.
        dialogs.answerFile(QDir(session_.programFolder).absoluteFilePath(words.value(1)));
        answerQueued();
        const RestoreResult result = restoreFromBackup(session_, dialogs, clock_);
        return result == RestoreResult::Restored
                   ? QStringLiteral("committed restore ") + words.value(1)
                   : failed();
    }
    if (verb == QLatin1String("reorder")) {
        answerQueued();
        if (!openIdReorder(session_, dialogs))
            return failed();
        // The ledger must be the current table before recordCount() is called below, or the list
        // would be sized by another table. With 3 records the new ids are 3, 2, 1.
        must(engine.setCurrent(kLedgerAlias));
        if (!updateLedgerIds(session_, dialogs, ReversedIds(engine.recordCount())))
            return failed();
        return QStringLiteral("committed reorder");
    }
    if (verb == QLatin1String("close")) {
        dialogs.answerNo(); // no daily archive
        answerQueued();
        closingProcedure(session_, false, std::nullopt, dialogs, clock_);
        // Set whatever the procedure's outcome was, since its result isn't looked at here.
        closed_ = true;
        // The run is over either way; what could not be sealed is told after the word, on the
        // same line.
        const QString warnings = dialogs.texts(ScriptedDialogs::Kind::Warn).join(u' ');
        // Line breaks in the warnings are replaced to keep the report on one line. replace()
        // changes its string in place, so it works on a copy of the constant.
        return QStringLiteral("committed close") +
               (warnings.isEmpty() ? QString()
                                   : u' ' + QString(warnings).replace(QStringLiteral("\r\n"),
                                                                      QStringLiteral(" ")));
    }
    // Reached by a verb that none of the branches knows; nothing has been changed in the ledger by
    // then.
    return refused(QStringLiteral("unknown step"));
}

} // namespace vt::test
