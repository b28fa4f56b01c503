#include "reports/general_ledger.h"

#include "app/session.h"
#include "platform/numbers.h"
#include "store/customer_ledger.h"

#include <QFileInfo>

namespace vt {

namespace {

const QList<int> kListPositions = {ledger::用户名称, ledger::用户编号, ledger::本年已交,
                                   ledger::用户欠费, ledger::上次数,   ledger::本次表数,
                                   ledger::用户地址, ledger::管户员};

QString r2(double value) {
    return numberToText(round2(value));
}

FieldList listFieldDefs() {
    const FieldList all = ledgerFields();
    FieldList fields;
    for (int position : kListPositions)
        fields.append(all.at(position - 1));
    return fields;
}

// The list `kvrPath` made anew from `rows`: built complete beside it, then swapped in, so that a
// failure or a crash leaves the old list or the new one, never a part.
bool writeList(TableEngine& engine, const QString& kvrPath, const QList<FieldValues>& rows) {
    const QFileInfo info(kvrPath);
    const QString work =
        info.path() + QStringLiteral("/") + info.completeBaseName() + QStringLiteral("~.kvr");
    const QString alias = QStringLiteral("zzlist");
    if (!TableEngine::create(work, listFieldDefs()) || !engine.open(work, alias))
        return false;
    bool ok = engine.beginStep();
    for (qsizetype i = 0; ok && i < rows.size(); ++i)
        ok = engine.append(rows.at(i));
    ok = ok && engine.commitStep();
    if (!ok)
        engine.rollbackStep();
    engine.close(alias);
    if (!ok) {
        TableEngine::removePair(work);
        return false;
    }
    return TableEngine::replacePair(kvrPath, work);
}

FieldValues listRow(const TableEngine& engine) {
    FieldValues row;
    row.reserve(kListPositions.size());
    for (qsizetype i = 0; i < kListPositions.size(); ++i)
        row.append({int(i + 1), engine.read(kListPositions.at(i))});
    return row;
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
    engine.setCurrent(kLedgerAlias);
    GeneralLedgerReport report;
    double residential = 0, commercial = 0, owingSum = 0, prepaidSum = 0, received = 0,
           lateFees = 0;
    QList<FieldValues> owingRows, prepaidRows;
    const int total = engine.recordCount();
    int done = 0;
    for (engine.first(); !engine.atEnd(); engine.skip()) {
        reportWalk(progress, ++done, total);
        if (!groupName.isEmpty() &&
            !engine.read(ledger::用户地址).toString().contains(groupName, Qt::CaseSensitive))
            continue;
        ++report.customers;
        residential += engine.read(ledger::照度).toDouble();
        commercial += engine.read(ledger::营度).toDouble();
        const double balance = engine.read(ledger::用户欠费).toDouble();
        if (amountIsPositive(balance)) {
            owingSum += balance;
            ++report.owing;
            owingRows.append(listRow(engine));
        }
        const double paid = engine.read(ledger::本年已交).toDouble();
        if (!amountIsZero(paid)) {
            received += paid;
            lateFees += engine.read(ledger::累交滞纳金).toFloat();
            ++report.paying;
        }
        if (amountIsNegative(balance)) {
            prepaidSum += balance;
            ++report.prepaid;
            prepaidRows.append(listRow(engine));
        }
        if (amountIsZero(balance))
            ++report.settled;
    }
    reportWalk(progress, total, total);
    report.listsWritten = writeList(engine, session.file(kOwingListFile), owingRows) &&
                          writeList(engine, session.file(kPrepaidListFile), prepaidRows);
    engine.setCurrent(kLedgerAlias);
    engine.goTo(engine.recordCount() + 1);

    QString& text = report.text;
    text = groupName.isEmpty()
               ? QStringLiteral("\r\n    用户总户数为") + numberToText(report.customers)
               : QStringLiteral("\r\n    ") + groupName + QStringLiteral(" 组 户数为") +
                     numberToText(report.customers);
    text += QStringLiteral(" 户\r\n\r\n    本年累计抄表(含气损) ") + r2(residential + commercial) +
            QStringLiteral(" 方\r\n\r\n    生活用气") + r2(residential) +
            QStringLiteral(" 方  营业用气") + r2(commercial) +
            QStringLiteral(" 方\r\n\r\n    结欠气费用户共欠气费合计 ") + r2(owingSum) +
            QStringLiteral(" 元   共") + numberToText(report.owing) +
            QStringLiteral(" 户\r\n\r\n    预存气费用户共结存气费合计 ") + r2(-prepaidSum) +
            QStringLiteral(" 元   共") + numberToText(report.prepaid) +
            QStringLiteral(" 户\r\n\r\n    不欠气费用户共 ") + numberToText(report.settled) +
            QStringLiteral(" 户\r\n\r\n    本年累计实收气费") + r2(received) +
            QStringLiteral(" 元   共") + numberToText(report.paying) +
            QStringLiteral(" 户\r\n\r\n    本年累计实收滞纳金") + r2(lateFees) +
            QStringLiteral(" 元");
    return report;
}

} // namespace vt
