#include "app/session.h"
#include "billing/batch_operations.h"
#include "billing/step_hook.h"
#include "billing/undo_copy.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "store/customer_ledger.h"

namespace vt {

namespace {

// The log line's event: the customer, and the meter value and balance the cancel takes back.
QString cancelEvent(const TableEngine& engine, const UndoCopy& copy) {
    const auto before = [&](int field) { return copy.values.at(field - 1).second.toDouble(); };
    return QStringLiteral("对用户") + engine.read(ledger::用户名称).toString() +
           QStringLiteral("取消抄表:表数由") +
           numberToText(engine.read(ledger::本次表数).toDouble()) + QStringLiteral("恢复为") +
           numberToText(before(ledger::本次表数)) + QStringLiteral(",欠费由") +
           numberToText(round2(engine.read(ledger::用户欠费).toDouble())) +
           QStringLiteral("元恢复为") + numberToText(round2(before(ledger::用户欠费))) +
           QStringLiteral("元");
}

} // namespace

BatchResult cancelReading(Session& session, Dialogs& dialogs, const Clock& clock) {
    TableEngine& engine = session.engine;
    if (!engine.setCurrent(kLedgerAlias) || engine.atStart() || engine.atEnd())
        return BatchResult::Unchanged;
    const int record = engine.recordNumber();
    const QString name = engine.read(ledger::用户名称).toString();

    // Only the copy taken from this record: a copy of another customer, of the same name or
    // not, is no copy of this one.
    const UndoCopySearch search = findUndoCopy(session, kReadingUndoFolder);
    if (search.result == UndoCopySearch::Result::Missing) {
        dialogs.inform(QStringLiteral("没有找到该用户的抄表备份数据,本功能仅在用户抄表后有效,"
                                      "请确认该用户刚才是否已抄表"));
        return BatchResult::Unchanged;
    }
    if (search.result == UndoCopySearch::Result::Unreadable) {
        dialogs.warn(QStringLiteral("失败!抄表备份数据无法读取,用户数据未作改动"));
        return BatchResult::Failed;
    }
    const UndoCopy& copy = search.copy;
    if (!dialogs.askYesNo(
            QStringLiteral("注意:检测到备份文件的时间为") + longDateTime(fileModified(copy.path)) +
                QStringLiteral(",您欲将用户 ") + name +
                QStringLiteral(" 的数据恢复到本次抄表以前状态?别忘了重新抄表哦 ＾＿＾"),
            QStringLiteral("提醒询问：")))
        return BatchResult::Unchanged;

    // The copy goes back into the record in place, in one step: the customer keeps its place in
    // the order and the record is whole before or after, whatever happens.
    const QString event = cancelEvent(engine, copy);
    if (!putBackUndoCopy(engine, copy, record)) {
        dialogs.warn(QStringLiteral("失败!用户数据未能恢复,未作改动,请重试"));
        return BatchResult::Failed;
    }
    appendLog(session, event, clock.now());
    billingStep(4);
    return BatchResult::Done;
}

} // namespace vt
