// The counter's operations as data: each folder of billing/counter_cases is one case, the ledger
// it starts from (before.txt), what the clerk does (boxes.txt) and what must be so afterwards
// (after.txt). counter_cases/README.md describes the files.
#include "billing/batch_operations.h"
#include "billing/late_fee.h"
#include "billing/meter_reading.h"
#include "billing/payment.h"
#include "billing/undo_copy.h"
#include "platform/files.h"
#include "session/users_settings.h"
#include "store/customer_ledger.h"
#include "store/receipt_number.h"
#include "support/case_files.h"
#include "support/must.h"
#include "support/program_folder.h"

#include <QDir>
#include <QHash>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace vt::test {
namespace {

using namespace Qt::StringLiterals;
using Kind = ScriptedDialogs::Kind;
using Records = QList<QList<QVariant>>;
using Boxes = QHash<QString, QString>;

// The macro has to expand to a string literal, because QStringLiteral accepts nothing else.
const QString kCases = QStringLiteral(VELTRANE_COUNTER_CASES);

// Lists the case folders, one test for each. Plain files beside them are passed over, so a new
// case needs only a new folder and no change here. If the folder is missing or empty, the list is
// empty and no case runs.
std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const QString& name : QDir(kCases).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        names.push_back(name.toStdString());
    return names;
}

// A failure reported at a line of a case file, so that it points at the value at fault.
void failAt(const CaseFile& file, int line, const QString& message) {
    // The failure is not fatal: the caller goes on, so one run of a case can report several wrong
    // values. Callers that cannot continue return false themselves.
    ADD_FAILURE_AT(file.path.toUtf8().constData(), line) << message.toStdString();
}

// The operations of boxes.txt: the keys each one takes besides `customer`, `now` and `answer`.
// A payment works with the late fee the main window computes when it shows the customer.
struct Operation {
    // The section name in boxes.txt that selects this operation, compared exactly.
    QString name;
    // Any key that is neither listed here nor one of the common ones makes runOperation fail, so a
    // misspelt box is reported instead of being left empty.
    QStringList boxes;
    // Returns nothing: what the operation itself reports is dropped, and the case is judged by the
    // ledger, files and dialogs it leaves behind.
    std::function<void(Session&, const LedgerRecord&, const Boxes&, Dialogs&, const Clock&)> run;
};

const QList<Operation>& operations() {
    // Built once and kept, so each call gives the same list. runOperation relies on this when it
    // compares an iterator from one call with the end() of another.
    static const QList<Operation> all = {
        {u"payment"_s,
         {u"fee"_s, u"cash"_s},
         [](Session& session, const LedgerRecord& customer, const Boxes& boxes, Dialogs& dialogs,
            const Clock& clock) {
             // postPayment is given no late fee as an argument, so it has to be computed into the
             // session first, at the same time of the clock.
             computeLateFee(session, customer, clock.now());
             postPayment(session, customer, {boxes.value(u"fee"_s), boxes.value(u"cash"_s)},
                         PaymentTrigger::OkButton, dialogs, clock);
         }},
        {u"reading"_s,
         {u"name"_s, u"previous"_s, u"new"_s, u"date"_s},
         [](Session& session, const LedgerRecord& customer, const Boxes& boxes, Dialogs& dialogs,
            const Clock& clock) {
             // The new reading comes before the previous one in this initialiser, unlike in the
             // list of keys above. All four are strings, so swapping them would still compile and
             // post the wrong reading.
             postMeterReading(session, customer,
                              {boxes.value(u"name"_s), boxes.value(u"new"_s),
                               boxes.value(u"previous"_s), boxes.value(u"date"_s)},
                              dialogs, clock);
         }},
        {u"cancel payment"_s,
         {},
         [](Session& session, const LedgerRecord& customer, const Boxes&, Dialogs& dialogs,
            const Clock& clock) { cancelPayment(session, customer, dialogs, clock); }},
        {u"cancel reading"_s,
         {},
         [](Session& session, const LedgerRecord& customer, const Boxes&, Dialogs& dialogs,
            const Clock& clock) { cancelReading(session, customer, dialogs, clock); }},
    };
    return all;
}

// The dialog kinds as after.txt names them.
QString kindName(Kind kind) {
    // The four kinds of question count as one, so a case does not tell which buttons were offered.
    // The rest become "input", a key checkResult does not take, so a case that shows such a dialog
    // cannot pass.
    switch (kind) {
    case Kind::Inform:
        return u"inform"_s;
    case Kind::Warn:
        return u"warn"_s;
    case Kind::AskYesNo:
    case Kind::AskYesNoCancel:
    case Kind::AskYesNoWarning:
    case Kind::AskYesNoDefaultNo:
        return u"ask"_s;
    default:
        return u"input"_s;
    }
}

// `text` as `pattern` describes it, "*" standing for any text (a question names the time of
// the undo copy's file, which no case can know).
bool matches(const QString& pattern, const QString& text) {
    // Splitting at the stars gives the fixed parts: the first must open the text, the last must
    // close it, and those between must follow in order. "a*c*e" fits "abcde": the search starts at
    // 1, finds "c" at 2 and goes on from 3, which is still before the closing "e" at 4.
    const QStringList parts = pattern.split(u'*');
    // Without a star there is one part, and the whole text has to be equal.
    if (parts.size() == 1)
        return pattern == text;
    if (!text.startsWith(parts.first()) || !text.endsWith(parts.last()))
        return false;
    qsizetype at = parts.first().size();
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
        at = text.indexOf(parts[i], at);
        if (at < 0)
            return false;
        at += parts[i].size();
    }
    // The closing part must not overlap what is already matched. "ab*ba" does not fit "aba": `at`
    // is 2, but the closing part would start at 1.
    return at <= text.size() - parts.last().size();
}

// One case folder as a test. The members declared below work in the order build, runOperation for
// each section of boxes.txt, then checkCustomer and checkResult; all of them need the
// recordsBefore that build fills.
class CounterCase : public testing::TestWithParam<std::string> {
protected:
    // A file that cannot be read is reported but still returned, so the test can read all three
    // files and show every such error before it stops.
    CaseFile read(const char16_t* name) const {
        const QString folder = kCases + u'/' + caseName();
        CaseFile file = readCaseFile(folder + u'/' + QString::fromUtf16(name));
        if (!file.error.isEmpty())
            ADD_FAILURE() << file.path.toStdString() << ' ' << file.error.toStdString();
        return file;
    }
    QString caseName() const { return QString::fromStdString(GetParam()); }
    // `record` counts from 1, the list from 0. value() gives an empty name for a record that was
    // not there before, so this can also be used in the message about a missing record.
    QString customerName(int record) const {
        return u"customer %1 (%2)"_s.arg(record).arg(
            recordsBefore.value(record - 1).value(ledger::用户名称 - 1).toString());
    }

    bool build(const CaseFile& file);
    std::optional<std::pair<int, QVariant>> fieldValue(const CaseFile& file, const CaseLine& line);
    bool runOperation(const CaseFile& file, const CaseSection& section);
    void checkCustomer(const CaseFile& file, const CaseSection& section, int record);
    void checkResult(const CaseFile& file, const CaseSection& section);
    void checkDialogs(const CaseFile& file, const QList<CaseLine>& expected, int line);
    Records records();

    // One run serves all sections of a case, so ledger, session, clock and queued answers carry
    // over from one operation to the next. GoogleTest makes a new fixture for each case, so
    // nothing carries over between cases.
    ProgramRun run{u"管理员"_s};
    Records recordsBefore; // every field of every record, before the first operation
    int customer = 1;      // the customer of the last operation
};

// Turns a line "field=value" into the field's position and its typed value. An unknown field or an
// unfit value is reported at its own line and gives nullopt.
std::optional<std::pair<int, QVariant>> CounterCase::fieldValue(const CaseFile& file,
                                                                const CaseLine& line) {
    // Positions count from 1, so 0 stands for an unknown name; the value is then not looked at,
    // and the message below tells the two errors apart.
    const int field = ledgerFieldPosition(line.key);
    const auto value = field ? ledgerValue(field, line.value) : std::nullopt;
    if (!value) {
        failAt(file, line.line,
               field ? line.value + u" is no value of "_s + line.key
                     : line.key + u" is no field of the ledger"_s);
        return std::nullopt;
    }
    return std::pair{field, *value};
}

// Reads through the engine, field n going to index n - 1. The current record is not restored:
// after a ledger with records, the last one stays current.
Records CounterCase::records() {
    TableEngine& engine = run.session.engine;
    must(engine.setCurrent(kLedgerAlias));
    Records all;
    for (int record = 1; record <= engine.recordCount(); ++record) {
        engine.goTo(record);
        QList<QVariant> values;
        for (int field = 1; field <= ledger::kFieldCount; ++field)
            values << engine.read(field);
        all << values;
    }
    return all;
}

// before.txt: [settings] (deadline day, role, receipt number) and one [customer] a record. The
// users table is written and read back as the login reads it.
bool CounterCase::build(const CaseFile& file) {
    // Settings are collected here and written after the loop, so [settings] may stand before,
    // between or after the customers. Among the customers the order counts, as it gives them their
    // record numbers.
    UsersValues users = withPasswords({});
    {
        // The block ends the builder's life before the run starts and the ledger is opened below.
        LedgerBuilder builder(run.path());
        for (const CaseSection& section : file.sections) {
            if (section.name == u"customer"_s) {
                FieldValues values;
                // Only the fields listed are handed to the builder. One bad line gives up the
                // whole case, since results from an incomplete ledger would mean nothing.
                for (const CaseLine& line : section.lines) {
                    const auto value = fieldValue(file, line);
                    if (!value)
                        return false;
                    values << *value;
                }
                builder.customer(values);
                continue;
            }
            if (section.name != u"settings"_s) {
                failAt(file, section.line, section.name + u": no such section"_s);
                return false;
            }
            for (const CaseLine& line : section.lines) {
                if (line.key == u"deadline day"_s) {
                    users.deadlineDay = line.value;
                } else if (line.key == u"role"_s) {
                    run.session.roleName = line.value;
                } else if (line.key == u"receipt number"_s) {
                    // A failed write is not reported here; the false it returns makes the test's
                    // ASSERT_TRUE fail. The same holds for a ledger that does not open.
                    if (!writeFileAtomic(run.file(kReceiptNumberFile), line.value.toUtf8()))
                        return false;
                } else {
                    failAt(file, line.line, line.key + u": no such setting"_s);
                    return false;
                }
            }
        }
    }
    // The table has to be written before readUsersSettings reads it, and the settings have to be
    // in the session before the first operation runs.
    run.writeUsersTable(users);
    run.start();
    applyUsersSettings(run.session, readUsersSettings(run.session.engine));
    if (!openLedger(run.session.engine, run.path()))
        return false;
    // Taken from the opened ledger and not from before.txt, so later comparisons set engine values
    // against engine values, fields the case never mentions included.
    recordsBefore = records();
    return true;
}

// One section of boxes.txt: the operation on `customer` (its place in before.txt, 1 when not
// given) at `now`, with the typed boxes and the answers to its questions in order.
bool CounterCase::runOperation(const CaseFile& file, const CaseSection& section) {
    const auto operation = std::find_if(operations().begin(), operations().end(),
                                        [&](const Operation& o) { return o.name == section.name; });
    if (operation == operations().end()) {
        failAt(file, section.line, section.name + u": no such operation"_s);
        return false;
    }
    // The default is put in first and insert() replaces it, so "customer=3" wins over 1. A key
    // given twice keeps its last value.
    Boxes boxes{{u"customer"_s, u"1"_s}};
    for (const CaseLine& line : section.lines) {
        // Answers are queued before the operation runs and used up in file order. An answer other
        // than yes or no falls through to the failure at the end of this chain.
        if (line.key == u"answer"_s && (line.value == u"yes"_s || line.value == u"no"_s)) {
            if (line.value == u"yes"_s)
                run.dialogs.answerYes();
            else
                run.dialogs.answerNo();
        } else if (line.key == u"customer"_s || line.key == u"now"_s ||
                   operation->boxes.contains(line.key)) {
            boxes.insert(line.key, line.value);
        } else {
            failAt(file, line.line, line.key + u'=' + line.value + u" is not taken"_s);
            return false;
        }
    }
    bool ok = false;
    // Kept in the member, because checkResult looks for the undo copy of this customer. Text that
    // is no number gives 0 and sets ok to false.
    customer = boxes.value(u"customer"_s).toInt(&ok);
    const auto now = caseDateTime(boxes.value(u"now"_s));
    // With three customers in before.txt, 1 to 3 are accepted, and 0 and 4 are refused. `now` has
    // no default, so each section must give it.
    if (!ok || customer < 1 || customer > recordsBefore.size() || !now) {
        failAt(file, section.line, u"needs now= and a customer of before.txt"_s);
        return false;
    }
    // Set before the operation, which gets its time from this clock; successive sections can so
    // lie days apart.
    run.clock.set(*now);
    operation->run(run.session, run.ledgerRecord(customer), boxes, run.dialogs, run.clock);
    return true;
}

// A [customer] section of after.txt: the fields listed, in the record at the section's place.
// "field+=text" is a memo that got `text` appended to what it held before.
void CounterCase::checkCustomer(const CaseFile& file, const CaseSection& section, int record) {
    const Records after = records();
    if (record > after.size()) {
        failAt(file, section.line, u"the ledger has no %1"_s.arg(customerName(record)));
        return;
    }
    // Fields not listed are not compared. "ledger=as before" in [result] is the check that covers
    // all of them.
    for (const CaseLine& line : section.lines) {
        // "field+=text" arrives with the key "field+", so the plus is cut off before the field is
        // looked up.
        const bool appended = line.key.endsWith(u'+');
        CaseLine plain = line;
        if (appended)
            plain.key.chop(1);
        auto expected = fieldValue(file, plain);
        // The bad line is already reported by fieldValue; the remaining lines are still checked.
        if (!expected)
            continue;
        const auto [field, value] = *expected;
        // The base is the memo before the first operation, not before the last. If it held "A" and
        // two operations add "B" and "C", the line has to give "BC" to expect "ABC".
        const QVariant wanted =
            appended
                ? QVariant(recordsBefore.value(record - 1).value(field - 1).toString() + line.value)
                : value;
        const QVariant actual = after[record - 1][field - 1];
        if (!sameLedgerValue(field, wanted, actual))
            failAt(file, line.line,
                   u"%1: %2, %3: expected %4, actual %5"_s.arg(
                       caseName(), customerName(record), plain.key, ledgerValueText(field, wanted),
                       ledgerValueText(field, actual)));
    }
}

// The [result] section of after.txt; see README.md.
void CounterCase::checkResult(const CaseFile& file, const CaseSection& section) {
    const QString name = caseName();
    const QHash<QString, QString> undoFolders = {{u"payment undo copy"_s, kPaymentUndoFolder},
                                                 {u"reading undo copy"_s, kReadingUndoFolder}};
    // Dialog lines are only gathered here, in file order, and compared together at the end; the
    // other lines are checked at once.
    QList<CaseLine> dialogs;
    for (const CaseLine& line : section.lines) {
        if (line.key == u"inform"_s || line.key == u"warn"_s || line.key == u"ask"_s) {
            dialogs << line;
        } else if (line.key == u"ledger"_s && line.value == u"as before"_s) {
            const Records after = records();
            if (after.size() != recordsBefore.size())
                failAt(file, line.line,
                       u"%1: %2 records, before %3"_s.arg(name)
                           .arg(after.size())
                           .arg(recordsBefore.size()));
            // Stops at the shorter of the two ledgers, so a lost or added record is reported by
            // the count above and does not lead past the end of a list.
            for (int record = 1; record <= std::min(after.size(), recordsBefore.size()); ++record)
                for (int field = 1; field <= ledger::kFieldCount; ++field)
                    if (!sameLedgerValue(field, recordsBefore[record - 1][field - 1],
                                         after[record - 1][field - 1]))
                        failAt(file, line.line,
                               u"%1: %2, %3: before %4, now %5"_s.arg(
                                   name, customerName(record), ledgerFields().at(field - 1).name,
                                   ledgerValueText(field, recordsBefore[record - 1][field - 1]),
                                   ledgerValueText(field, after[record - 1][field - 1])));
        } else if (line.key == u"receipt number"_s) {
            // Compared as text, so leading zeros count: "0012" and "12" differ.
            const QString actual = readReceiptNumberText(run.path());
            if (actual != line.value)
                failAt(file, line.line,
                       u"%1: receipt number file: expected \"%2\", actual \"%3\""_s.arg(
                           name, line.value, actual));
        } else if (undoFolders.contains(line.key) &&
                   (line.value == u"yes"_s || line.value == u"no"_s)) {
            // Only Found counts as yes. Any other result of the search, whatever its reason,
            // satisfies a "no".
            const bool found =
                findUndoCopy(run.session, run.ledgerRecord(customer), undoFolders.value(line.key))
                    .result == UndoCopySearch::Result::Found;
            if (found != (line.value == u"yes"_s))
                failAt(file, line.line,
                       u"%1: %2 of %3: expected %4"_s.arg(name, line.key, customerName(customer),
                                                          line.value));
        } else {
            failAt(file, line.line, line.key + u'=' + line.value + u" is no result"_s);
        }
    }
    // Runs even if no dialog line was given, so a dialog that the case does not mention fails it.
    checkDialogs(file, dialogs, section.line);
}

// The message boxes and questions shown, all of them and in order, against the expected ones.
void CounterCase::checkDialogs(const CaseFile& file, const QList<CaseLine>& expected, int line) {
    const QString name = caseName();
    const QList<ScriptedDialogs::Call>& shown = run.dialogs.calls();
    // Goes to the longer of the two lists, pairing by position. If ask and inform are expected and
    // only inform is shown, both places fail: the first with the wrong kind, the second with
    // "nothing".
    for (qsizetype i = 0; i < std::max(shown.size(), expected.size()); ++i) {
        const QString actual =
            i < shown.size() ? kindName(shown[i].kind) + u'=' + shown[i].text : u"nothing"_s;
        // A dialog beyond the expected ones has no line of its own in after.txt, so it is reported
        // at the line of the section.
        if (i >= expected.size()) {
            failAt(file, line, u"%1: shown too: %2"_s.arg(name, actual));
        } else if (i >= shown.size() || expected[i].key != kindName(shown[i].kind) ||
                   !matches(expected[i].value, shown[i].text)) {
            failAt(file, expected[i].line,
                   u"%1: dialog %2: expected %3=%4, shown %5"_s.arg(name).arg(i + 1).arg(
                       expected[i].key, expected[i].value, actual));
        }
    }
}

TEST_P(CounterCase, AfterFollowsFromBeforeAndBoxes) {
    const CaseFile before = read(u"before.txt");
    const CaseFile boxes = read(u"boxes.txt");
    const CaseFile after = read(u"after.txt");
    // Stops only after all three files are read, and before a ledger is built from a file with
    // errors.
    if (HasFailure())
        return;
    ASSERT_TRUE(build(before)) << "the ledger of before.txt was not made";
    // The sections run in file order on the same ledger. The first one that cannot run ends the
    // test, as later ones may build on it.
    for (const CaseSection& section : boxes.sections)
        ASSERT_TRUE(runOperation(boxes, section));
    // Questions and answers must match in number: a question without an answer is reported here,
    // an answer left over just below.
    for (const QString& question : run.dialogs.unexpected())
        failAt(boxes, 1, u"%1: no answer= for %2"_s.arg(caseName(), question));
    if (run.dialogs.pendingAnswers() > 0)
        failAt(boxes, 1, caseName() + u": answer= given but not asked for"_s);
    // Counts the [customer] sections: the third one checks record 3. To reach it, the first two
    // must be present, but they may be empty, which checks only that the record exists.
    int record = 0;
    // If there are several [result] sections, the last one is used.
    const CaseSection* result = nullptr;
    for (const CaseSection& section : after.sections) {
        if (section.name == u"customer"_s)
            checkCustomer(after, section, ++record);
        else if (section.name == u"result"_s)
            result = &section;
        else
            failAt(after, section.line, section.name + u": no such section"_s);
    }
    // Without a [result] section no dialog may have been shown.
    checkResult(after, result ? *result : CaseSection{u"result"_s, 1, {}});
}

INSTANTIATE_TEST_SUITE_P(Counter, CounterCase, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // The folder name becomes the test name as it stands, so it has to be
                             // one GoogleTest accepts: ASCII letters, digits and underscores.
                             return info.param;
                         });

} // namespace
} // namespace vt::test
