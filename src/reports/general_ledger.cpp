/*
 * Sums up the ledger and splits its customers into an owing and a prepaid list. The engine walks
 * the records and asks sumAndChoose about each one; that callback adds to the totals, which it
 * captures by reference, and answers which list the record goes to. The report text is put
 * together only after the walk, from the finished totals. A walk that breaks off therefore leaves
 * both the totals and the text incomplete.
 */
#include "reports/general_ledger.h"

#include "platform/numbers.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/stored_money.h"

namespace vt {

namespace {

// Field positions in the ledger, in the order of the list's columns.
// ListTableSource::appendTotalsRow adds up columns 3 and 4 by number, here 本年已交 and 用户欠费.
const QList<int> kListPositions = {ledger::用户名称, ledger::用户编号, ledger::本年已交,
                                   ledger::用户欠费, ledger::上次数,   ledger::本次表数,
                                   ledger::用户地址, ledger::管户员};

QString r2(double value) {
    return numberToText(round2(value));
}

FieldList listFieldDefs() {
    const FieldList all = ledgerFields();
    FieldList fields;
    // Ledger positions count from 1, the list of definitions from 0.
    for (int position : kListPositions)
        fields.append(all.at(position - 1));
    return fields;
}

} // namespace

QStringList accountListFields() {
    QStringList names;
    for (const FieldDef& field : listFieldDefs())
        names << field.name;
    return names;
}

GeneralLedgerReport generalLedger(Session& session, const QString& groupName,
                                  const WalkProgress& progress) {
    TableEngine& engine = session.engine;
    GeneralLedgerReport report;
    // Without a ledger the report comes back with an empty text, zero counts and `listsWritten`
    // false.
    if (!engine.setCurrent(kLedgerAlias))
        return report;
    double residential = 0, commercial = 0; // cubic metres
    Fen owingSum, prepaidSum, received, lateFees;
    const int total = engine.recordCount();
    int done = 0;
    const auto member = [&groupName](const RecordView& record) {
        return inVillageGroup(record.value(ledger::用户地址).toString(), groupName);
    };
    // One pass sums everything up and sends each owing or prepaid member to its list.
    const auto sumAndChoose = [&](const RecordView& record) {
        // Counted before the group test, so that progress runs over the whole ledger and not just
        // over the group.
        reportWalk(progress, ++done, total);
        if (!member(record))
            return -1;
        ++report.customers;
        residential += record.value(ledger::照度).toDouble();
        commercial += record.value(ledger::营度).toDouble();
        const Fen balance = readFen(record, ledger::用户欠费);
        const Fen paid = readFen(record, ledger::本年已交);
        // Late fees are taken in only for customers with a payment this year, the same customers
        // that `paying` counts.
        if (!paid.isZero()) {
            received += paid;
            lateFees += readFen(record, ledger::累交滞纳金);
            ++report.paying;
        }
        if (balance.isPositive()) {
            owingSum += balance;
            ++report.owing;
            // The number returned is an index into the files given to copyMatchingInto: 0 the
            // owing list, 1 the prepaid list, -1 neither.
            return 0;
        }
        if (balance.isNegative()) {
            // Prepaid balances are negative and are summed as they are: -30 and -20 give -50, and
            // the text turns the sign to show 50.
            prepaidSum += balance;
            ++report.prepaid;
            return 1;
        }
        // Exactly zero. Each member falls into one of three cases, so owing, prepaid and settled
        // add up to `customers`.
        ++report.settled;
        return -1;
    };
    // The last argument names every field the callback reads. 照度, 营度 and 累交滞纳金 are not among the
    // list's own fields, so a field newly read in the callback has to be added here too.
    report.listsWritten = engine.copyMatchingInto(
        {session.file(kOwingListFile), session.file(kPrepaidListFile)}, sumAndChoose,
        accountListFields(),
        ledger::names({ledger::用户地址, ledger::照度, ledger::营度, ledger::用户欠费,
                       ledger::本年已交, ledger::累交滞纳金}));
    if (progress)
        progress(total, total);
    engine.goTo(engine.recordCount() + 1);

    QString& text = report.text;
    text = groupName.isEmpty()
               ? QStringLiteral("\r\n    用户总户数为") + numberToText(report.customers)
               : QStringLiteral("\r\n    ") + groupName + QStringLiteral(" 组 户数为") +
                     numberToText(report.customers);
    // Volumes are rounded only here, on the finished sums, so that rounding does not pile up over
    // the records.
    text += QStringLiteral(" 户\r\n\r\n    本年累计抄表(含气损) ") + r2(residential + commercial) +
            QStringLiteral(" 方\r\n\r\n    生活用气") + r2(residential) +
            QStringLiteral(" 方  营业用气") + r2(commercial) +
            QStringLiteral(" 方\r\n\r\n    结欠气费用户共欠气费合计 ") + owingSum.text() +
            QStringLiteral(" 元   共") + numberToText(report.owing) +
            QStringLiteral(" 户\r\n\r\n    预存气费用户共结存气费合计 ") + (-prepaidSum).text() +
            QStringLiteral(" 元   共") + numberToText(report.prepaid) +
            QStringLiteral(" 户\r\n\r\n    不欠气费用户共 ") + numberToText(report.settled) +
            QStringLiteral(" 户\r\n\r\n    本年累计实收气费") + received.text() +
            QStringLiteral(" 元   共") + numberToText(report.paying) +
            QStringLiteral(" 户\r\n\r\n    本年累计实收滞纳金") + lateFees.text() +
            QStringLiteral(" 元");
    return report;
}

} // namespace vt
