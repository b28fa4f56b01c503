#include "app/session.h"
#include "billing/payment.h"
#include "billing/step_hook.h"
#include "billing/undo_copy.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "store/customer_ledger.h"

namespace vt {

namespace {

// The log line's event: the customer, the payment taken back (its receipt number and amounts,
// as the copy's note names them; a copy of an earlier build has none) and the balance.
QString cancelEvent(const TableEngine& engine, const UndoCopy& copy) {
    const double before = copy.values.at(ledger::用户欠费 - 1).second.toDouble();
    return QStringLiteral("用户") + engine.read(ledger::用户名称).toString() +
           QStringLiteral("取消交费:") + (copy.note.isEmpty() ? QString() : copy.note + u',') +
           QStringLiteral("欠费由") +
           numberToText(round2(engine.read(ledger::用户欠费).toDouble())) +
           QStringLiteral("元恢复为") + numberToText(round2(before)) + QStringLiteral("元");
}

} // namespace

bool cancelPayment(Session& session, Dialogs& dialogs, const Clock& clock) {
    TableEngine& engine = session.engine;
    if (!engine.setCurrent(kLedgerAlias) || engine.atStart() || engine.atEnd())
        return false;
    const int record = engine.recordNumber();
    const QString name = engine.read(ledger::用户名称).toString();

    // Only the copy taken from this record: a copy of another customer, of the same name or
    // not, is no copy of this one.
    const UndoCopySearch search = findUndoCopy(session, kPaymentUndoFolder);
    if (search.result == UndoCopySearch::Result::Missing) {
        dialogs.inform(QStringLiteral("没有找到该用户的交费备份数据,本功能仅在用户交费后有效,"
                                      "请确认刚才该用户是否已交费"));
        return false;
    }
    if (search.result == UndoCopySearch::Result::Unreadable) {
        dialogs.inform(QStringLiteral("失败!交费备份数据无法读取,用户数据未作改动"));
        return false;
    }
    const UndoCopy& copy = search.copy;
    if (!dialogs.askYesNo(QStringLiteral("注意:检测到备份文件为") +
                          longDateTime(fileModified(copy.path)) + QStringLiteral(",您欲将用户 ") +
                          name +
                          QStringLiteral(" 的数据恢复到本次收费以前状态?别忘了重新收费哦 ＾＿＾")))
        return false;

    // The copy goes back into the record in place, in one step: the record keeps its place and
    // is whole before or after.
    const QString event = cancelEvent(engine, copy);
    if (!putBackUndoCopy(engine, copy, record)) {
        dialogs.inform(QStringLiteral("失败!用户数据未能恢复,未作改动,请重试"));
        return false;
    }
    appendLog(session, event, clock.now());
    billingStep(4);
    return true;
}

} // namespace vt
