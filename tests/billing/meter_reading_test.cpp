/*
 * Posts meter readings to a ledger folder holding one customer and checks what reaches the record,
 * the session, the log, the undo copy and the dialogs. Tests build a Reading, which owns the
 * folder, scripted dialogs and a clock fixed at 20 September 2008, and whose post() passes the
 * typed texts to postMeterReading. A reading goes through the box checks, then a question if its
 * volume is unusual, and only then are the undo copy and the record written and the log extended.
 * The tests follow that path: accepted, refused and declined readings, bad handles and a crash
 * between steps.
 */
#include "billing/billing_test_support.h"
#include "billing/meter_reading.h"
#include "billing/undo_copy.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "session/program_settings.h"
#include "store/log_file.h"
#include "store/program_files.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

#include <QFileInfo>

namespace vt::test {
namespace {

using Result = ReadingOutcome::Result;

// Latest reading 100 on 5 September 2008; half residential at 2, half commercial at 3 (2.5 a
// cubic metre), gas loss 2 and minimum 10 a month.
FieldValues standardCustomer() {
    // 营占比 is the share charged at 生价: in the all-residential case it is 1.0 and 10 cubic metres
    // cost 20. At 0.5 the mixed price is 0.5 x 2 + 0.5 x 3 = 2.5. No 用户欠费 is given, so a case that
    // sets none starts without debt or credit.
    return {{ledger::本次表数, 100.0}, {ledger::本次日, at(2008, 9, 5)},
            {ledger::营占比, 0.5},     {ledger::生价, 2.0},
            {ledger::营价, 3.0},       {ledger::月气损, 2.0},
            {ledger::月最低消费, 10.0}};
}

struct Reading {
    LedgerFolder folder;
    ScriptedDialogs dialogs;
    FixedClock clock{at(2008, 9, 20, 10)};

    // Extra values go behind the standard ones, and for a field named twice the later value
    // counts: the all-residential case replaces the 0.5 share this way. An empty deadlineDay means
    // that readings get no payment deadline.
    explicit Reading(const FieldValues& extra = {},
                     const QString& deadlineDay = QStringLiteral("15")) {
        FieldValues values = standardCustomer();
        values.append(extra);
        folder.addCustomer(QStringLiteral("张三"), QStringLiteral("7"), values);
        folder.session.deadlineDayText = deadlineDay;
    }
    // The previous text defaults to the standard customer's latest reading, 100, so a case needs
    // to give only a date and a new reading.
    ReadingOutcome post(const QString& date, const QString& newReading,
                        const QString& previous = QStringLiteral("100")) {
        return postMeterReading(folder.session, folder.ledgerRecord(1),
                                {QStringLiteral("张三"), newReading, previous, date}, dialogs,
                                clock);
    }
    QVariant value(int field) { return folder.read(1, field); }
};

struct ChargeCase {
    const char* what;
    FieldValues extra;
    QString date;
    QString newReading;
    // What prepaid money does not cover: with 30 prepaid, a charge of 20 leaves 0 here and one of
    // 50 leaves 20.
    double charge;  // 本费计 afterwards
    // Negative means prepaid: -30 + 20 = -10. The sum is rounded to the fen, 12.345 + 25 giving
    // 37.35.
    double balance; // 用户欠费 afterwards
    // Adds to the loss already in the record: 1 + 3 x 1.5 = 5.5, stored as 6, while the charge
    // uses the unrounded 4.5: (10 + 4.5) x 2.5 = 36.25.
    int gasLoss;
    QString deadline;
};

TEST(MeterReading, ChargeMinimumGasLossAndDeadline) {
    // The charge is (difference + monthly loss x months) x price, but at least minimum x months.
    // Three months on, (10 + 6) x 2.5 = 40 beats 30, but with an equal reading 6 x 2.5 = 15 gives
    // way to 30. Months are calendar months, so 5 February to 3 March counts one: (4 + 2) x 2.5 =
    // 15. The deadline falls on the set day of the month after the reading, which takes a December
    // reading into January of the next year.
    const ChargeCase cases[] = {
        {"same month: plain difference",
         {},
         QStringLiteral("20080920"),
         QStringLiteral("110"),
         25,
         25,
         0,
         QStringLiteral("2008年10月15日")},
        {"three months: loss and minimum tripled",
         {},
         QStringLiteral("20081205"),
         QStringLiteral("110"),
         40,
         40,
         6,
         QStringLiteral("2009年1月15日")},
        {"equal reading: the minimum",
         {},
         QStringLiteral("20081205"),
         QStringLiteral("100"),
         30,
         30,
         6,
         QStringLiteral("2009年1月15日")},
        {"latest reading before 2008: no months",
         {{ledger::本次日, at(2007, 1, 5)}},
         QStringLiteral("20080920"),
         QStringLiteral("110"),
         25,
         25,
         0,
         QStringLiteral("2008年10月15日")},
        {"March reading",
         {{ledger::本次日, at(2008, 2, 5)}},
         QStringLiteral("20080303"),
         QStringLiteral("104"),
         15,
         15,
         2,
         QStringLiteral("2008年4月15日")},
        {"fractional monthly loss rounds into the whole-number field",
         {{ledger::月气损, 1.5}, {ledger::气损, 1}},
         QStringLiteral("20081205"),
         QStringLiteral("110"),
         36.25,
         36.25,
         6,
         QStringLiteral("2009年1月15日")},
        {"all residential",
         {{ledger::营占比, 1.0}},
         QStringLiteral("20080920"),
         QStringLiteral("110"),
         20,
         20,
         0,
         QStringLiteral("2008年10月15日")},
        {"prepaid 30, charge 20",
         {{ledger::用户欠费, -30.0}},
         QStringLiteral("20080920"),
         QStringLiteral("108"),
         0,
         -10,
         0,
         QStringLiteral("2008年10月15日")},
        {"prepaid 30, charge 50",
         {{ledger::用户欠费, -30.0}},
         QStringLiteral("20080920"),
         QStringLiteral("120"),
         20,
         20,
         0,
         QStringLiteral("2008年10月15日")},
        {"owing 12.345 before",
         {{ledger::用户欠费, 12.345}},
         QStringLiteral("20080920"),
         QStringLiteral("110"),
         25,
         37.35,
         0,
         QStringLiteral("2008年10月15日")},
    };
    for (const ChargeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reading reading(c.extra);
        const ReadingOutcome outcome = reading.post(c.date, c.newReading);
        ASSERT_EQ(outcome.result, Result::Posted);
        // Neither a message nor a volume question: these records carry no earlier reading lines in
        // 分月止码.
        EXPECT_TRUE(reading.dialogs.calls().isEmpty());
        EXPECT_DOUBLE_EQ(reading.value(ledger::本费计).toDouble(), c.charge);
        EXPECT_DOUBLE_EQ(reading.value(ledger::用户欠费).toDouble(), c.balance);
        EXPECT_EQ(reading.value(ledger::气损).toInt(), c.gasLoss);
        EXPECT_EQ(reading.value(ledger::最后交款日).toString(), c.deadline);
        EXPECT_EQ(reading.value(ledger::上次数).toDouble(), 100.0);
        EXPECT_EQ(reading.value(ledger::本次表数).toDouble(), c.newReading.toDouble());
        EXPECT_EQ(reading.value(ledger::本次日).toDateTime(), *textToDate(c.date));
    }
}

TEST(MeterReading, ShiftsTheQueuesAndTheYearlyVolumes) {
    // Distinct values mark the places in the two queues, so a shift in the wrong order, which
    // would overwrite a value before it is copied, shows up as a duplicate. The deadlines need not
    // be dates here because they are moved as plain text.
    Reading reading({{ledger::本费计, 11.111},
                     {ledger::上一气费, 1.0},
                     {ledger::上二气费, 2.0},
                     {ledger::上三气费, 3.0},
                     {ledger::上四气费, 4.0},
                     {ledger::上五气费, 5.0},
                     {ledger::最后交款日, QStringLiteral("d0")},
                     {ledger::最后交款日一, QStringLiteral("d1")},
                     {ledger::最后交款日二, QStringLiteral("d2")},
                     {ledger::最后交款日三, QStringLiteral("d3")},
                     {ledger::最后交款日四, QStringLiteral("d4")},
                     {ledger::最后交款日五, QStringLiteral("d5")},
                     {ledger::照度, 1.0},
                     {ledger::营度, 2.0},
                     {ledger::上次抄表日, at(2008, 8, 1)},
                     {ledger::上欠, 9.0}});
    ASSERT_EQ(reading.post(QStringLiteral("20081005"), QStringLiteral("110")).result,
              Result::Posted);
    // Each charge and its deadline move one place older and the oldest pair, 5.0 and d5, drops
    // out. The current charge is rounded to the fen on its way, 11.111 to 11.11.
    const std::pair<int, QVariant> expected[] = {
        {ledger::上一气费, 11.11},
        {ledger::上二气费, 1.0},
        {ledger::上三气费, 2.0},
        {ledger::上四气费, 3.0},
        {ledger::上五气费, 4.0},
        {ledger::最后交款日一, QStringLiteral("d0")},
        {ledger::最后交款日二, QStringLiteral("d1")},
        {ledger::最后交款日三, QStringLiteral("d2")},
        {ledger::最后交款日四, QStringLiteral("d3")},
        {ledger::最后交款日五, QStringLiteral("d4")},
        {ledger::照度, 1.0 + 12 * 0.5}, // volume 10 + 2 gas loss
        {ledger::营度, 2.0 + 12 * 0.5},
        {ledger::上次抄表日, at(2008, 9, 5)},
        {ledger::上欠, 9.0},
    };
    for (const auto& [field, value] : expected)
        EXPECT_EQ(reading.value(field), value) << field;
    // The session remembers the record number, 1, and the customer's name, which a refused reading
    // leaves empty.
    EXPECT_EQ(reading.folder.session.returnPosition, 1);
    EXPECT_EQ(reading.folder.session.lastReadCustomerName, QStringLiteral("张三"));
}

struct RecordLineCase {
    bool late;
    bool deadline;
    // A balance of exactly zero takes the owing form, with 0元; a negative one is reported as
    // prepaid, without its sign.
    bool owing;
    // Compared blank for blank, and the blanks differ: with neither lateness nor deadline, the
    // owing form has none before 抄表前 and the prepaid form has one.
    const char16_t* continuation;
};

TEST(MeterReading, ReadingRecordLineInAllEightForms) {
    const RecordLineCase cases[] = {
        {true, true, true,
         u" 本次气费最后交费日2008年10月15日 (2008年9月20日补抄) 补抄时用户结欠费0元\r\n"},
        {true, true, false,
         u" 本次气费最后交费日2008年10月15日 (2008年9月20日补抄) 补抄时用户预存费30元\r\n"},
        {true, false, true, u"本次气费未设最后交费日 (2008年9月20日补抄) 补抄时用户结欠费0元\r\n"},
        {true, false, false,
         u"本次气费未设最后交费日 (2008年9月20日补抄) 补抄时用户预存费30元\r\n"},
        {false, true, true, u" 本次气费最后交费日2008年10月15日 抄表前用户结欠费0元\r\n"},
        {false, true, false, u" 本次气费最后交费日2008年10月15日 抄表前用户预存费30元\r\n"},
        {false, false, true, u"本次气费未设最后交费日抄表前用户结欠费0元\r\n"},
        {false, false, false, u"本次气费未设最后交费日 抄表前用户预存费30元\r\n"},
    };
    for (const RecordLineCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.continuation).toStdString());
        // The balance quoted is the one before this reading, so it stays 30 although the charge of
        // 20 is taken from it.
        Reading reading(c.owing ? FieldValues{} : FieldValues{{ledger::用户欠费, -30.0}},
                        c.deadline ? QStringLiteral("15") : QString());
        // Typed as eight digits on the day itself still counts as late: the texts differ.
        const QString date = c.late ? QStringLiteral("20080920") : QStringLiteral("2008年9月20日");
        ASSERT_EQ(reading.post(date, QStringLiteral("108")).result, Result::Posted);
        // The line states the full charge, 8 x 2.5 = 20, even when prepaid money covers it and 本费计
        // ends at 0.
        EXPECT_EQ(reading.value(ledger::分月止码).toString(),
                  QStringLiteral("           以下是对 张三 用户的抄表记录:\r\n\r\n") +
                      QStringLiteral("上次止码 100 本次止码 108 本期气费(含气损费)20元 抄表 ") +
                      date + QString::fromUtf16(c.continuation));
        EXPECT_EQ(
            reading.folder.session.logText,
            QStringLiteral("对用户张三抄表  ") + date +
                (c.late ? QStringLiteral("(2008年9月20日补抄)\r\n") : QStringLiteral("\r\n")));
        EXPECT_EQ(loadLog(reading.folder.path()), reading.folder.session.logText);
    }
}

TEST(MeterReading, HeaderOnlyOnTheFirstReadingAndAnUndoCopyOfTheRecordBefore) {
    Reading reading({{ledger::分月止码, QStringLiteral("旧记录\r\n")}});
    const QList<QVariant> before = reading.folder.record(1);
    ASSERT_EQ(reading.post(QStringLiteral("2008年9月20日"), QStringLiteral("110")).result,
              Result::Posted);
    // Text already in 分月止码 keeps its place and gets the new line appended without the heading.
    EXPECT_TRUE(reading.value(ledger::分月止码)
                    .toString()
                    .startsWith(QStringLiteral("旧记录\r\n上次止码 100 本次止码 110 ")));
    const UndoCopySearch copy =
        findUndoCopy(reading.folder.session, reading.folder.ledgerRecord(1), kReadingUndoFolder);
    ASSERT_EQ(copy.result, UndoCopySearch::Result::Found);
    // Fields are numbered from 1 but both lists start at 0, hence field - 1.
    for (int field = 1; field <= ledger::kFieldCount; ++field)
        EXPECT_EQ(copy.copy.values.at(field - 1).second, before.at(field - 1)) << field;
}

struct BadInputCase {
    QString date;
    QString newReading;
    QString message;
    ReadingOutcome::Focus focus;
};

TEST(MeterReading, RefusalsChangeNothing) {
    using Focus = ReadingOutcome::Focus;
    const QString dateMessage = QStringLiteral("请填写正确的抄表日期");
    const QString readingMessage = QStringLiteral("请填写正确的本次表码");
    // The month test needs the year too: 30 December 2007 has a higher month number than September
    // 2008 and is still refused, like 30 August 2008. 99.5 fails against the stored 100, and
    // 9999999999999 is made of plain digits but too large.
    const BadInputCase cases[] = {
        {QString(), QStringLiteral("110"), dateMessage, Focus::DateBox},
        {QStringLiteral("20080920"), QString(), readingMessage, Focus::NewReadingBox},
        {QStringLiteral("20080231"), QStringLiteral("110"), dateMessage, Focus::DateBox},
        {QStringLiteral("2008年13月1日"), QStringLiteral("110"), dateMessage, Focus::DateBox},
        {QStringLiteral("20080920"), QStringLiteral("-5"), readingMessage, Focus::NewReadingBox},
        {QStringLiteral("20080920"), QStringLiteral("1e300"), readingMessage, Focus::NewReadingBox},
        {QStringLiteral("20080920"), QStringLiteral("9999999999999"), readingMessage,
         Focus::NewReadingBox},
        {QStringLiteral("20080920"), QStringLiteral("99.5"),
         QStringLiteral("一般情况本次表数应大于上次表数"), Focus::NewReadingBox},
        {QStringLiteral("20080920"), QStringLiteral("abc"), readingMessage, Focus::NewReadingBox},
        // Only a plain reading as a whole: no first digits taken for it.
        {QStringLiteral("20080920"), QStringLiteral("300abc"), readingMessage,
         Focus::NewReadingBox},
        {QStringLiteral("20080920"), QStringLiteral("3e2"), readingMessage, Focus::NewReadingBox},
        {QStringLiteral("20080920"), QStringLiteral("1,100"), readingMessage, Focus::NewReadingBox},
        {QStringLiteral("20080920"), QStringLiteral("+110"), readingMessage, Focus::NewReadingBox},
        {QStringLiteral("20080920"), QStringLiteral("0x110"), readingMessage, Focus::NewReadingBox},
        {QStringLiteral("20080920"), QStringLiteral("110.0001"), readingMessage,
         Focus::NewReadingBox},
        {QStringLiteral("20080920"), QStringLiteral("   "), readingMessage, Focus::NewReadingBox},
        {QStringLiteral("20080830"), QStringLiteral("110"),
         QStringLiteral("您填的抄表时间比上次抄表时间还晚,还未到抄表时间"), Focus::DateBox},
        {QStringLiteral("20071230"), QStringLiteral("110"),
         QStringLiteral("您填的抄表时间比上次抄表时间还晚,还未到抄表时间"), Focus::DateBox},
    };
    for (const BadInputCase& c : cases) {
        SCOPED_TRACE((c.date + u' ' + c.newReading).toStdString());
        Reading reading;
        const QList<QVariant> before = reading.folder.record(1);
        const ReadingOutcome outcome = reading.post(c.date, c.newReading);
        EXPECT_EQ(outcome.result, Result::Refused);
        EXPECT_EQ(outcome.focus, c.focus);
        EXPECT_EQ(reading.dialogs.texts(ScriptedDialogs::Kind::Inform), QStringList{c.message});
        EXPECT_EQ(reading.folder.record(1), before);
        EXPECT_FALSE(fileExists(reading.folder.file(kReadingUndoFolder)));
        EXPECT_TRUE(reading.folder.session.logText.isEmpty());
        EXPECT_TRUE(reading.folder.session.lastReadCustomerName.isEmpty());
    }
}

TEST(MeterReading, BlanksAroundTheReadingAreSetAside) {
    Reading reading;
    EXPECT_EQ(reading.post(QStringLiteral("20080920"), QStringLiteral(" 110.125 ")).result,
              Result::Posted);
    // Three decimals are kept in full; a fourth is refused, as 110.0001 shows above.
    EXPECT_EQ(reading.value(ledger::本次表数).toDouble(), 110.125);
}

TEST(MeterReading, AFailedUndoCopyDoesNotStopTheReading) {
    Reading reading;
    // A file where the folder should be: the copy cannot be made.
    ASSERT_TRUE(writeFileAtomic(reading.folder.file(kReadingUndoFolder), "x"));
    EXPECT_EQ(reading.post(QStringLiteral("20080920"), QStringLiteral("110")).result,
              Result::Posted);
    // The missing copy raises no dialog, so the user sees an ordinary reading.
    EXPECT_TRUE(reading.dialogs.calls().isEmpty());
    EXPECT_EQ(reading.value(ledger::本次表数).toDouble(), 110.0);
}

TEST(MeterReading, EarlierDayOfTheLatestMonthPasses) {
    Reading reading;
    // 1 September lies before the latest reading of 5 September but in its month, and only an
    // earlier month is refused.
    EXPECT_EQ(reading.post(QStringLiteral("20080901"), QStringLiteral("110")).result,
              Result::Posted);
}

// Three months of 10 m³ each, the latest ending at 100.
const QString kTenAMonth =
    QStringLiteral("           以下是对 张三 用户的抄表记录:\r\n\r\n"
                   "上次止码 70 本次止码 80 本期气费(含气损费)25元 抄表 2008年7月5日\r\n"
                   "上次止码 80 本次止码 90 本期气费(含气损费)25元 抄表 2008年8月5日\r\n"
                   "上次止码 90 本次止码 100 本期气费(含气损费)25元 抄表 2008年9月5日\r\n");
// 150 - 100 = 50 against an average of (10 + 10 + 10) / 3 = 10, five times as much. The volume is
// the bare difference: the loss of 2 for the month since 5 September is not in it.
const QString kVolumeQuestion =
    QStringLiteral("本月用气量 50 方,是该户近期月均 10 方的 5 倍,确认无误吗?");

TEST(MeterReading, AVolumeFarFromTheRecentOnesAsksFirst) {
    using Kind = ScriptedDialogs::Kind;
    {
        SCOPED_TRACE("yes: the reading is posted");
        Reading reading({{ledger::分月止码, kTenAMonth}});
        // Answers are queued before the call, because postMeterReading asks while it runs.
        reading.dialogs.answerYes();
        const ReadingOutcome outcome =
            reading.post(QStringLiteral("20081005"), QStringLiteral("150"));
        EXPECT_EQ(outcome.result, Result::Posted);
        EXPECT_EQ(reading.dialogs.texts(Kind::AskYesNo), QStringList{kVolumeQuestion});
        EXPECT_EQ(reading.dialogs.calls().at(0).title, QStringLiteral("提醒询问："));
        EXPECT_EQ(reading.value(ledger::本次表数).toDouble(), 150.0);
        EXPECT_TRUE(QFileInfo::exists(reading.folder.file(kReadingUndoFolder)));
    }
    {
        SCOPED_TRACE("no: nothing changes, back to the reading box");
        Reading reading({{ledger::分月止码, kTenAMonth}});
        reading.dialogs.answerNo();
        const QList<QVariant> before = reading.folder.record(1);
        const ReadingOutcome outcome =
            reading.post(QStringLiteral("20081005"), QStringLiteral("150"));
        EXPECT_EQ(outcome.result, Result::Refused);
        EXPECT_EQ(outcome.focus, ReadingOutcome::Focus::NewReadingBox);
        EXPECT_TRUE(outcome.reminderText.isEmpty());
        EXPECT_EQ(reading.dialogs.texts(Kind::AskYesNo), QStringList{kVolumeQuestion});
        // No message follows the answer: the question is the only dialog.
        EXPECT_EQ(reading.dialogs.calls().size(), 1);
        EXPECT_EQ(reading.folder.record(1), before);
        // The question comes before the first write, so neither undo copy nor log nor receipt
        // number file may exist after a no.
        for (const QString& name : {kReadingUndoFolder, kLogFile, kReceiptNumberFile})
            EXPECT_FALSE(QFileInfo::exists(reading.folder.file(name))) << name.toStdString();
        EXPECT_TRUE(reading.folder.session.logText.isEmpty());
        EXPECT_TRUE(reading.folder.session.lastReadCustomerName.isEmpty());
        // Typed again within the range, the same customer's reading goes through unasked.
        EXPECT_EQ(reading.post(QStringLiteral("20081005"), QStringLiteral("112")).result,
                  Result::Posted);
        // Still the one question from before: 112 - 100 = 12 is close to the average of 10.
        EXPECT_EQ(reading.dialogs.calls().size(), 1);
    }
    {
        SCOPED_TRACE("the check switched off: posted unasked");
        Reading reading({{ledger::分月止码, kTenAMonth}});
        // The settings file has to be written before loadReadingVolumeCheck, which carries the
        // switch into the session.
        ASSERT_TRUE(iniWrite(reading.folder.file(kSettingsFile), QStringLiteral("hlx"),
                             QStringLiteral("jc"), QStringLiteral("0")));
        loadReadingVolumeCheck(reading.folder.session);
        EXPECT_EQ(reading.post(QStringLiteral("20081005"), QStringLiteral("150")).result,
                  Result::Posted);
        EXPECT_TRUE(reading.dialogs.calls().isEmpty());
    }
}

// A handle past the last record, before the first or of another identity than the record at its
// number: the reading is a failed write and changes nothing.
TEST(MeterReading, AHandleOfNoCustomerIsAFailedWrite) {
    for (const LedgerRecord handle :
         {LedgerRecord{2, 0}, LedgerRecord{0, 0}, LedgerRecord{1, 0x5eed}}) {
        SCOPED_TRACE(handle.number);
        Reading reading;
        const QList<QVariant> before = reading.folder.record(1);
        // Called directly because post() uses the handle of record 1. The date and the new reading
        // are valid texts, so the handle is what fails.
        const ReadingOutcome outcome = postMeterReading(
            reading.folder.session, handle,
            {QString(), QStringLiteral("110"), QString(), QStringLiteral("20080920")},
            reading.dialogs, reading.clock);
        EXPECT_EQ(outcome.result, Result::WriteFailed);
        EXPECT_EQ(outcome.reminderText, QStringLiteral("注意:用户  抄表不成功请重试!!!"));
        // The count stays at 1: number 2 must not append a record.
        EXPECT_EQ(reading.folder.session.engine.recordCount(), 1);
        EXPECT_EQ(reading.folder.record(1), before);
        EXPECT_FALSE(QFileInfo::exists(reading.folder.file(kReadingUndoFolder)));
        EXPECT_TRUE(reading.folder.session.logText.isEmpty());
    }
}

// A process killed at any step leaves the record as it was or as the whole reading made it.
TEST(MeterReading, CrashAtAnyStepLeavesTheRecordWholeBeforeOrAfter) {
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        Reading reading({{ledger::分月止码, QStringLiteral("旧\r\n")}});
        const QList<QVariant> before = reading.folder.record(1);
        // The handle comes from the session passed to the callback, not from the folder's own, so
        // that it belongs to the engine the reading runs on.
        ASSERT_TRUE(crashedAtStep(reading.folder, step, [&](Session& session) {
            postMeterReading(session, ledgerRecordAt(session.engine, 1),
                             {QStringLiteral("张三"), QStringLiteral("110"), QStringLiteral("100"),
                              QStringLiteral("20080920")},
                             reading.dialogs, reading.clock);
        }));
        const QList<QVariant> after = reading.folder.record(1);
        // The record changes at one point: a stop at step 1 or 2 leaves its fields old, a stop at
        // step 3 or 4 finds the new reading, charge and record line together.
        if (step <= 2) {
            EXPECT_EQ(after, before);
        } else {
            EXPECT_EQ(after.at(ledger::本次表数 - 1).toDouble(), 110.0);
            EXPECT_EQ(after.at(ledger::本费计 - 1).toDouble(), 25.0);
            EXPECT_TRUE(after.at(ledger::分月止码 - 1)
                            .toString()
                            .startsWith(QStringLiteral("旧\r\n上次止码 100 本次止码 110")));
        }
        // The log follows the record: after a stop at step 3 the record is new while the log is
        // still empty.
        EXPECT_EQ(loadLog(reading.folder.path()).isEmpty(), step <= 3);
    }
}

} // namespace
} // namespace vt::test
