#include "reports/daily_summary.h"

#include "platform/dates.h"
#include "platform/numbers.h"
#include "session/session.h"
#include "store/customer_ledger.h"

#include <array>

namespace vt {

namespace {

// Count and sums of one role, held as the summary has always held them: a 16-bit count and
// single-precision sums.
struct RoleTotals {
    qint16 count = 0;
    float fees = 0;
    float lateFees = 0;
};

const std::array<QString, 3> kRoles = {QStringLiteral("操作员一"), QStringLiteral("操作员二"),
                                       QStringLiteral("管理员")};

QString subtotalLine(const QString& label, const RoleTotals& totals) {
    return QStringLiteral("\r\n\r\n") + label + numberToText(totals.fees) +
           QStringLiteral("元  共:") + numberToText(int(totals.count)) +
           QStringLiteral("户  滞纳金:") + numberToText(totals.lateFees) + QStringLiteral("元");
}

} // namespace

QString dailySummary(Session& session, const QDate& today, const WalkProgress& progress) {
    TableEngine& engine = session.engine;
    engine.setCurrent(kLedgerAlias);
    QString text = longDate(today) + QStringLiteral("收费情况如下\r\n\r\n");
    std::array<RoleTotals, 3> totals{};
    const int total = engine.recordCount();
    int done = 0;
    for (engine.first(); !engine.atEnd(); engine.skip()) {
        reportWalk(progress, ++done, total);
        if (engine.readDate(ledger::上次交费日) != today)
            continue;
        const double fee = engine.read(ledger::已交气费).toDouble();
        const float lateFee = engine.read(ledger::交滞纳金).toFloat();
        const QString role = engine.read(ledger::经办员).toString();
        text += engine.read(ledger::用户名称).toString() + QStringLiteral("  交费金额:") +
                numberToText(fee) + QStringLiteral(" 滞纳金:") + numberToText(lateFee) +
                QStringLiteral("元  经办人:") + role + QStringLiteral("\r\n");
        for (size_t i = 0; i < kRoles.size(); ++i) {
            if (role != kRoles[i])
                continue;
            RoleTotals& t = totals[i];
            t.count = qint16(t.count + 1);
            t.fees = float(t.fees + fee);
            t.lateFees = t.lateFees + lateFee;
        }
    }
    reportWalk(progress, total, total);
    const auto& [one, two, admin] = totals;
    text += subtotalLine(QStringLiteral("操作员一小计:"), one);
    text += subtotalLine(QStringLiteral("操作员二小计:"), two);
    text += subtotalLine(QStringLiteral("管 理 员  小计:"), admin);
    text += QStringLiteral("\r\n\r\n合计:") +
            numberToText(float(two.fees + one.fees + admin.fees)) + QStringLiteral("元  共:") +
            numberToText(int(two.count + one.count + admin.count)) + QStringLiteral("户  滞纳金:") +
            numberToText(round2(float(one.lateFees + two.lateFees + admin.lateFees))) +
            QStringLiteral("元");
    engine.goTo(session.returnPosition);
    return text;
}

} // namespace vt
