/*
 * Takes back a customer's meter reading by putting the ledger record back from the undo copy made
 * when the reading was posted. cancelReading only supplies the folder, the wording and the builder
 * of the log line; cancelFromUndoCopy does the work with them, and its result is translated into
 * the caller's BatchResult.
 */
#include "billing/batch_operations.h"
#include "billing/undo_cancel.h"
#include "platform/numbers.h"
#include "store/customer_ledger.h"

namespace vt {

namespace {

// The log line's event: the customer, and the meter value and balance the cancel takes back.
QString cancelEvent(const TableEngine& engine, const UndoCopy& copy) {
    // Field numbers count from 1, copy.values from 0. The other half of each pair is read from the
    // engine, so the line is true only while the record still holds the reading being taken back.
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

BatchResult cancelReading(Session& session, const LedgerRecord& record, Dialogs& dialogs,
                          const Clock& clock) {
    UndoCancelTexts texts;
    // The same constant postMeterReading hands to makeUndoCopy; the two must stay equal for the
    // copy to be found.
    texts.folder = kReadingUndoFolder;
    texts.missing = QStringLiteral("没有找到该用户的抄表备份数据,本功能仅在用户抄表后有效,"
                                   "请确认该用户刚才是否已抄表");
    texts.unreadable = QStringLiteral("失败!抄表备份数据无法读取,用户数据未作改动");
    texts.failed = QStringLiteral("失败!用户数据未能恢复,未作改动,请重试");
    texts.failuresWarn = true;
    texts.question = [](const QString& name, const QString& copiedAt) {
        return QStringLiteral("注意:检测到备份文件的时间为") + copiedAt +
               QStringLiteral(",您欲将用户 ") + name +
               QStringLiteral(" 的数据恢复到本次抄表以前状态?别忘了重新抄表哦 ＾＿＾");
    };
    texts.logEvent = cancelEvent;
    switch (cancelFromUndoCopy(session, record, dialogs, clock, texts)) {
    case UndoCancelResult::Done:
        return BatchResult::Done;
    case UndoCancelResult::Failed:
        return BatchResult::Failed;
    case UndoCancelResult::Unchanged:
        break;
    }
    return BatchResult::Unchanged;
}

} // namespace vt
