#include "billing/payment.h"
#include "billing/undo_cancel.h"
#include "store/customer_ledger.h"
#include "store/stored_money.h"

namespace vt {

namespace {

// The log line's event: the customer, the payment taken back (its receipt number and amounts,
// as the copy's note names them; a copy of an earlier build has none) and the balance.
QString cancelEvent(const TableEngine& engine, const UndoCopy& copy) {
    const Fen before = storedFen(copy.values.at(ledger::用户欠费 - 1).second);
    return QStringLiteral("用户") + engine.read(ledger::用户名称).toString() +
           QStringLiteral("取消交费:") + (copy.note.isEmpty() ? QString() : copy.note + u',') +
           QStringLiteral("欠费由") + readFen(engine, ledger::用户欠费).text() +
           QStringLiteral("元恢复为") + before.text() + QStringLiteral("元");
}

} // namespace

bool cancelPayment(Session& session, const LedgerRecord& record, Dialogs& dialogs,
                   const Clock& clock) {
    UndoCancelTexts texts;
    texts.folder = kPaymentUndoFolder;
    texts.missing = QStringLiteral("没有找到该用户的交费备份数据,本功能仅在用户交费后有效,"
                                   "请确认刚才该用户是否已交费");
    texts.unreadable = QStringLiteral("失败!交费备份数据无法读取,用户数据未作改动");
    texts.failed = QStringLiteral("失败!用户数据未能恢复,未作改动,请重试");
    texts.question = [](const QString& name, const QString& copiedAt) {
        return QStringLiteral("注意:检测到备份文件为") + copiedAt + QStringLiteral(",您欲将用户 ") +
               name + QStringLiteral(" 的数据恢复到本次收费以前状态?别忘了重新收费哦 ＾＿＾");
    };
    texts.logEvent = cancelEvent;
    return cancelFromUndoCopy(session, record, dialogs, clock, texts) == UndoCancelResult::Done;
}

} // namespace vt
