/*
 * Builds the payment and reading histories of one customer as text, and the payment reports and
 * the list of the year's payers from a walk over the ledger. The daily and monthly reports share
 * one walk: each gets its day from reportDay and packs its amount fields and its date test into a
 * Period, from which paymentReport makes the text, the role totals and the list file in a single
 * pass. The two histories read through the engine's current record, so standOn has to succeed
 * before anything else is read.
 */
#include "reports/record_reports.h"

#include "platform/dates.h"
#include "platform/numbers.h"
#include "reports/ledger_list.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/program_files.h"
#include "store/stored_money.h"

#include <QRegularExpression>
#include <array>
#include <utility>

namespace vt {

namespace {

// Count and sums of one role: a 16-bit count, as the report has always counted, and exact sums.
struct RoleTotals {
    qint16 count = 0;
    Fen amounts;
    Fen lateFees;
};

// The order counts: kSubtotalLabels and the totals in paymentReport are matched to these names by
// index, so a role added or moved here has to be added or moved there as well.
const std::array<QString, 3> kRoles = {QStringLiteral("操作员一"), QStringLiteral("操作员二"),
                                       QStringLiteral("管理员")};
const std::array<QString, 3> kSubtotalLabels = {QStringLiteral("\r\n\r\n操作员一小计"),
                                                QStringLiteral("\r\n\r\n操作员二小计"),
                                                QStringLiteral("\r\n\r\n管 理 员小计")};

// What differs between the day's and the month's report.
struct Period {
    int amountField = 0;
    int lateFeeField = 0;
    QStringList listFields;
    QStringList readFields; // what the walk reads of each record
    std::function<bool(const QDate&)> covers;
};

// The period that sums `amount` and `lateFee` over the payments whose day it `covers`.
Period periodOf(ledger::Field amount, ledger::Field lateFee,
                std::function<bool(const QDate&)> covers) {
    Period period;
    period.amountField = amount;
    period.lateFeeField = lateFee;
    period.listFields =
        ledger::names({ledger::用户编号, ledger::用户名称, amount, lateFee, ledger::上次交费日,
                       ledger::上次数, ledger::本次表数, ledger::经办员});
    // These have to cover every field that the predicate in paymentReport takes from a record: the
    // day, both amounts, the role and the customer's name. A field newly used there must be named
    // here too.
    period.readFields =
        ledger::names({ledger::上次交费日, amount, lateFee, ledger::经办员, ledger::用户名称});
    period.covers = std::move(covers);
    return period;
}

PaymentReport paymentReport(Session& session, const QString& title, const Period& period,
                            const WalkProgress& progress) {
    TableEngine& engine = session.engine;
    PaymentReport report;
    // Set before the ledger is made current, so that a failure there still returns the title, with
    // listWritten left false.
    report.text = title;
    if (!engine.setCurrent(kLedgerAlias))
        return report;
    engine.first();
    std::array<RoleTotals, 3> totals{};
    const int total = engine.recordCount();
    int done = 0;
    // One pass: the list takes the records the text lists, in the same stored order.
    const auto listed = [&](const RecordView& record) {
        // Counted before the date test, so progress moves with every record walked and not only
        // with those listed.
        reportWalk(progress, ++done, total);
        if (!period.covers(record.value(ledger::上次交费日).toDateTime().date()))
            return false;
        const Fen amount = readFen(record, period.amountField);
        const Fen lateFee = readFen(record, period.lateFeeField);
        const QString role = record.value(ledger::经办员).toString();
        report.text += record.value(ledger::用户名称).toString() + QStringLiteral("  交气费 ") +
                       amount.text() + QStringLiteral("元 滞纳金") + lateFee.text() +
                       QStringLiteral("元 经办人 ") + role + QStringLiteral("\r\n");
        // The role must equal one of the names exactly. A payment with another text there keeps
        // its line and its place in the list but enters no subtotal, and so not the grand total
        // either.
        for (size_t i = 0; i < kRoles.size(); ++i) {
            if (role != kRoles[i])
                continue;
            RoleTotals& t = totals[i];
            t.count = qint16(t.count + 1);
            t.amounts += amount;
            t.lateFees += lateFee;
        }
        return true;
    };
    // The predicate also writes the lines and adds up the totals while it selects records, so the
    // subtotals below can only be made once this call has returned.
    report.listWritten = engine.copyMatching(session.file(kListFile), listed, period.listFields,
                                             {period.readFields, CopyUse::Scratch});
    if (progress)
        progress(total, total);
    engine.goTo(engine.recordCount() + 1);

    Fen grand;
    int count = 0;
    for (size_t i = 0; i < totals.size(); ++i) {
        const RoleTotals& t = totals[i];
        report.text += kSubtotalLabels[i] + t.amounts.text() + QStringLiteral("元  共") +
                       numberToText(int(t.count)) + QStringLiteral("户 滞纳金") +
                       t.lateFees.text() + QStringLiteral("元");
        // A subtotal line shows gas fees and late fees apart, while the grand total joins them:
        // 100.00 with 2.00 late for one role and 50.00 with none for another give 152.00.
        grand += t.amounts + t.lateFees;
        count += t.count;
    }
    report.text += QStringLiteral("\r\n\r\n合计") + grand.text() + QStringLiteral("元  共") +
                   numberToText(count) + QStringLiteral("户");
    return report;
}

} // namespace

std::optional<QString> customerPaymentsText(TableEngine& engine, const LedgerRecord& record) {
    if (!standOn(engine, record))
        return std::nullopt;
    const QString journal = engine.readMemo(ledger::备);
    // An empty journal is an answer of its own and gives a text; nullopt is kept for a handle that
    // stands on no customer.
    if (journal.isEmpty())
        return QStringLiteral("\r\n\r\n\r\n             该户目前没有交费记录");
    return QStringLiteral("           以下是用户“") + engine.read(ledger::用户名称).toString() +
           QStringLiteral("”的交费记录\r\n") + journal;
}

std::optional<QString> customerReadingsText(TableEngine& engine, const LedgerRecord& record) {
    if (!standOn(engine, record))
        return std::nullopt;
    const QString readings = engine.readMemo(ledger::分月止码);
    if (readings.isEmpty())
        return QStringLiteral("\r\n\r\n\r\n           用户“") +
               engine.read(ledger::用户名称).toString() + QStringLiteral("”目前没有抄表记录");
    return QStringLiteral("   ") + readings;
}

QDate reportDay(const Session& session, const QDate& today) {
    if (session.viewedBackupName.isEmpty())
        return today;
    // Only the start of the name is matched, so whatever follows the day is ignored:
    // "2008年9月8日.bf" gives 2008, 9 and 8.
    static const QRegularExpression datePrefix(
        QStringLiteral("^(\\d{1,4})年(\\d{1,2})月(\\d{1,2})日"));
    const QRegularExpressionMatch match = datePrefix.match(session.viewedBackupName);
    if (!match.hasMatch())
        return today;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(),
                    match.captured(3).toInt());
    // The pattern checks digits only. "2008年2月30日" matches it but is no calendar day, and falls
    // back to `today`.
    return day.isValid() ? day : today;
}

PaymentReport dailyPaymentReport(Session& session, const QDate& today,
                                 const WalkProgress& progress) {
    const QDate day = reportDay(session, today);
    // While a backup is viewed its whole name stands in the title, even when no date could be read
    // from it and the report therefore covers `today`.
    const QString title =
        (session.viewedBackupName.isEmpty() ? longDate(day) : session.viewedBackupName) +
        QStringLiteral("收费情况如下\r\n\r\n");
    // The day's fields are written with 交 and the month's, in monthlyPaymentReport, with 缴. The
    // names differ by little else, and swapping them would still compile.
    const Period period = periodOf(ledger::已交气费, ledger::交滞纳金,
                                   [day](const QDate& paid) { return paid == day; });
    return paymentReport(session, title, period, progress);
}

PaymentReport monthlyPaymentReport(Session& session, const QDate& today,
                                   const WalkProgress& progress) {
    const QDate day = reportDay(session, today);
    const QString title = numberToText(day.year()) + QStringLiteral("年") +
                          numberToText(day.month()) + QStringLiteral("月收费情况如下\r\n\r\n");
    // The year is compared too, since a customer's latest payment may lie in the same month of an
    // earlier year. A record without a valid date matches no report day or month.
    const Period period = periodOf(ledger::已缴气费, ledger::缴滞纳金, [day](const QDate& paid) {
        return paid.year() == day.year() && paid.month() == day.month();
    });
    return paymentReport(session, title, period, progress);
}

bool yearPayersList(Session& session, const WalkProgress& progress) {
    const auto paidThisYear = [](const RecordView& record) {
        return amountIsPositive(record.value(ledger::本年已交).toDouble());
    };
    // The first field list names what the test reads, the second what goes into the list; 本年已交
    // stands in both because it serves both.
    return copyLedgerToList(
        session, paidThisYear, ledger::names({ledger::本年已交}),
        ledger::names({ledger::用户编号, ledger::用户名称, ledger::本年已交, ledger::累交滞纳金,
                       ledger::上次交费日, ledger::上次数, ledger::本次表数}),
        progress);
}

} // namespace vt
