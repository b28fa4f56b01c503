#include "app/session.h"
#include "billing/batch_operations.h"
#include "billing/step_hook.h"
#include "billing/undo_copy.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "store/customer_ledger.h"

namespace vt {

BatchResult cancelReading(Session& session, Dialogs& dialogs, const Clock& /*clock*/) {
    TableEngine& engine = session.engine;
    if (!engine.setCurrent(kLedgerAlias) || engine.atStart() || engine.atEnd())
        return BatchResult::Unchanged;
    const int record = engine.recordNumber();
    const QString name = engine.read(ledger::用户名称).toString();
    const QString number = engine.read(ledger::用户编号).toString();

    const QString copy = undoCopyPath(session, kReadingUndoFolder, name);
    if (!TableEngine::exists(copy)) {
        dialogs.inform(QStringLiteral("没有找到该用户的抄表备份数据,本功能仅在用户抄表后有效,"
                                      "请确认该用户刚才是否已抄表"));
        return BatchResult::Unchanged;
    }
    if (!dialogs.askYesNo(
            QStringLiteral("注意:检测到备份文件的时间为") + longDateTime(fileModified(copy)) +
                QStringLiteral(",您欲将用户 ") + name +
                QStringLiteral(" 的数据恢复到本次抄表以前状态?别忘了重新抄表哦 ＾＿＾"),
            QStringLiteral("提醒询问：")))
        return BatchResult::Unchanged;

    const std::optional<FieldValues> values = readUndoCopy(engine, copy, record);
    if (!values) {
        dialogs.warn(QStringLiteral("失败!抄表备份数据无法读取,用户数据未作改动"));
        return BatchResult::Failed;
    }
    if (values->at(ledger::用户编号 - 1).second.toString() != number) {
        dialogs.inform(QStringLiteral("失败!检测到抄表备份的用户编号不符,可能存在同名用户备份"));
        return BatchResult::Unchanged;
    }

    // The copy goes back into the record in place, in one step: the customer keeps its place in
    // the order and the record is whole before or after, whatever happens.
    billingStep(1);
    bool restored = engine.beginStep() && engine.modify(*values);
    if (restored) {
        billingStep(2);
        restored = engine.commitStep();
    } else {
        engine.rollbackStep();
    }
    engine.goTo(record);
    if (!restored) {
        dialogs.warn(QStringLiteral("失败!用户数据未能恢复,未作改动,请重试"));
        return BatchResult::Failed;
    }
    billingStep(3);
    return BatchResult::Done;
}

} // namespace vt
