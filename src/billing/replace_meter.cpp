/*
 * Records a meter replacement on one customer: after a confirmation, the readings are zeroed, both
 * reading dates are set to today and a dated line joins the reading record, all in one engine
 * step.
 */
#include "billing/batch_operations.h"
#include "billing/step_hook.h"
#include "platform/dates.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/engine_step.h"

namespace vt {

BatchResult replaceMeter(Session& session, const LedgerRecord& record, Dialogs& dialogs,
                         const Clock& clock) {
    TableEngine& engine = session.engine;
    if (!standOn(engine, record))
        return BatchResult::Unchanged;
    if (!dialogs.askYesNo(QStringLiteral("更换新表将使该户上期止码和本期止码归零,确定吗?"),
                          QStringLiteral("提醒询问：")))
        return BatchResult::Unchanged;

    // The replacement day: the next reading counts its months from here.
    const QDate today = clock.now().date();
    // Midnight, so the two date fields carry the day without the time of the click.
    const QDateTime day(today, QTime(0, 0));
    billingStep(1);
    bool written = false;
    {
        // The inner block ends the step object's life before any message box opens.
        EngineStep step(engine);
        // The chain stops at the first failure, leaving `written` false. The appended line also
        // makes implausibleReadingQuestion skip the next reading.
        if (step.begun() &&
            engine.modify({{ledger::上次数, 0.0},
                           {ledger::上次抄表日, day},
                           {ledger::本次表数, 0.0},
                           {ledger::本次日, day},
                           {ledger::上次表数, 0.0}}) &&
            engine.appendMemo(ledger::分月止码,
                              {longDate(today) + QStringLiteral("更换新气表\r\n")})) {
            billingStep(2);
            written = step.commit();
        }
    }
    if (!written) {
        dialogs.warn(QStringLiteral("更换新表没有完成,用户数据未作改动,请重试"));
        return BatchResult::Failed;
    }
    billingStep(3);
    dialogs.inform(QStringLiteral("已换新表"));
    return BatchResult::Done;
}

} // namespace vt
