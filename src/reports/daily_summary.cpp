/*
 * Builds the payment report of one day in a single walk over the ledger. Each customer whose last
 * payment day matches adds a text line at once, and the amounts go into the totals of the role
 * that took the payment. The subtotals are appended after the walk, and the grand total is added
 * up from them, not from the lines.
 */
#include "reports/daily_summary.h"

#include "platform/dates.h"
#include "platform/numbers.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/stored_money.h"

#include <array>

namespace vt {

namespace {

// Count and sums of one role: a 16-bit count, as the summary has always counted, and exact sums.
struct RoleTotals {
    qint16 count = 0;
    Fen fees;
    Fen lateFees;
};

// A role's index here is its index in `totals`, which dailySummary unpacks in the same order;
// changing the order in one place only would put subtotals under the wrong label.
const std::array<QString, 3> kRoles = {QStringLiteral("操作员一"), QStringLiteral("操作员二"),
                                       QStringLiteral("管理员")};

QString subtotalLine(const QString& label, const RoleTotals& totals) {
    return QStringLiteral("\r\n\r\n") + label + totals.fees.text() + QStringLiteral("元  共:") +
           numberToText(int(totals.count)) + QStringLiteral("户  滞纳金:") +
           totals.lateFees.text() + QStringLiteral("元");
}

} // namespace

QString dailySummary(Session& session, const QDate& today, const WalkProgress& progress) {
    TableEngine& engine = session.engine;
    QString text = longDate(today) + QStringLiteral("收费情况如下\r\n\r\n");
    // Without the ledger there is nobody to list: the totals stay 0.
    const bool ledger = engine.setCurrent(kLedgerAlias);
    std::array<RoleTotals, 3> totals{};
    const int total = engine.recordCount();
    int done = 0;
    // `ledger` in the condition keeps the loop from reading another table's records when the
    // ledger could not be made current.
    for (engine.first(); ledger && !engine.atEnd(); engine.skip()) {
        reportWalk(progress, ++done, total);
        // Only the last payment day is compared, so a summary for an earlier day leaves out
        // customers who have paid again since.
        if (engine.readDate(ledger::上次交费日) != today)
            continue;
        const Fen fee = readFen(engine, ledger::已交气费);
        const Fen lateFee = readFen(engine, ledger::交滞纳金);
        const QString role = engine.read(ledger::经办员).toString();
        text += engine.read(ledger::用户名称).toString() + QStringLiteral("  交费金额:") +
                fee.text() + QStringLiteral(" 滞纳金:") + lateFee.text() +
                QStringLiteral("元  经办人:") + role + QStringLiteral("\r\n");
        // The line is already written at this point, so a payment under a role name outside kRoles
        // is listed but enters no total.
        for (size_t i = 0; i < kRoles.size(); ++i) {
            if (role != kRoles[i])
                continue;
            RoleTotals& t = totals[i];
            t.count = qint16(t.count + 1);
            t.fees += fee;
            t.lateFees += lateFee;
        }
    }
    reportWalk(progress, total, total);
    const auto& [one, two, admin] = totals;
    text += subtotalLine(QStringLiteral("操作员一小计:"), one);
    text += subtotalLine(QStringLiteral("操作员二小计:"), two);
    text += subtotalLine(QStringLiteral("管 理 员  小计:"), admin);
    text += QStringLiteral("\r\n\r\n合计:") + (two.fees + one.fees + admin.fees).text() +
            QStringLiteral("元  共:") + numberToText(int(two.count + one.count + admin.count)) +
            QStringLiteral("户  滞纳金:") + (one.lateFees + two.lateFees + admin.lateFees).text() +
            QStringLiteral("元");
    // Without the ledger the return position would be applied to some other table.
    if (ledger)
        engine.goTo(session.returnPosition);
    return text;
}

} // namespace vt
