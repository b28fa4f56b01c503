#include "app/session.h"
#include "billing/payment.h"
#include "billing/step_hook.h"
#include "billing/undo_copy.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "store/customer_ledger.h"

namespace vt {

bool cancelPayment(Session& session, Dialogs& dialogs, const Clock& /*clock*/) {
    TableEngine& engine = session.engine;
    if (!engine.setCurrent(kLedgerAlias) || engine.atStart() || engine.atEnd())
        return false;
    const int record = engine.recordNumber();
    const QString name = engine.read(ledger::用户名称).toString();
    const QString number = engine.read(ledger::用户编号).toString();

    const QString copy = undoCopyPath(session, kPaymentUndoFolder, name);
    if (!TableEngine::exists(copy)) {
        dialogs.inform(QStringLiteral("没有找到该用户的交费备份数据,本功能仅在用户交费后有效,"
                                      "请确认刚才该用户是否已交费"));
        return false;
    }
    if (!dialogs.askYesNo(QStringLiteral("注意:检测到备份文件为") +
                          longDateTime(fileModified(copy)) + QStringLiteral(",您欲将用户 ") + name +
                          QStringLiteral(" 的数据恢复到本次收费以前状态?别忘了重新收费哦 ＾＿＾")))
        return false;

    const std::optional<FieldValues> values = readUndoCopy(engine, copy, record);
    if (!values) {
        dialogs.inform(QStringLiteral("失败!交费备份数据无法读取,用户数据未作改动"));
        return false;
    }
    if (values->at(ledger::用户编号 - 1).second.toString() != number) {
        dialogs.inform(QStringLiteral("失败!检测到交费备份的用户编号不符,可能存在同名用户备份"));
        return false;
    }

    // The copy goes back into the record in place, in one step: the record keeps its place and
    // is whole before or after.
    billingStep(1);
    bool restored = engine.beginStep() && engine.modify(*values);
    if (restored) {
        billingStep(2);
        restored = engine.commitStep();
    }
    if (!restored) {
        engine.rollbackStep();
        engine.goTo(record);
        dialogs.inform(QStringLiteral("失败!用户数据未能恢复,未作改动,请重试"));
        return false;
    }
    billingStep(3);
    engine.goTo(record);
    return true;
}

} // namespace vt
