/*
 * Replaces one gas price by another through the whole ledger, after two price prompts and a yes/no
 * question. adjustPrices collects the answers and hands the change to runLedgerBatch as a
 * callback. adjustPriceFields makes the change without any dialog and needs the ledger to be the
 * engine's current table.
 */
#include "billing/batch_operations.h"
#include "billing/batch_step.h"
#include "platform/numbers.h"
#include "session/session.h"
#include "store/customer_ledger.h"

#include <cmath>
#include <variant>

namespace vt {

namespace {

const QString kOldPricePrompt =
    QStringLiteral("可以批量调整气价格,比如您想把所有0.95元的气价调整为1元,现在就请填入0.95");
const QString kNewPricePrompt =
    QStringLiteral("可以批量调整气价格,比如您想把所有0.95元的气价调整为1元,现在就请填入1");
const QString kBadPrice =
    QStringLiteral("价格须是0到1000元之间的数字,请重新输入.本次价格未作任何调整");

enum class Price { Ended, Refused };

// A price typed into an input box; Ended for Cancel or 0, Refused (told) for a bad value.
std::variant<double, Price> askPrice(Dialogs& dialogs, const QString& prompt,
                                     const QString& title) {
    const std::optional<double> price = dialogs.inputNumber(prompt, title, 0, 4);
    // Zero is taken as a cancel before the range check, so it ends silently instead of being told
    // as a bad price.
    if (!price || amountIsZero(*price))
        return Price::Ended;
    // The isfinite test is needed because NaN would slip through both comparisons.
    if (!std::isfinite(*price) || *price < 0 || *price > kHighestPrice) {
        dialogs.warn(kBadPrice);
        return Price::Refused;
    }
    return *price;
}

} // namespace

// Each field carries its own match, so the two prices are judged apart: with from 0.95 and to 1, a
// record holding 0.95 and 1.2 ends with 1 and 1.2 and adds one to the count.
int adjustPriceFields(TableEngine& engine, double from, double to,
                      const ProgressCallback& progress) {
    // Both prices are single precision: the old price is compared as the fields store it.
    return engine.modifyAll({{ledger::生价, float(to), FieldMatch{ledger::生价, from, kTolerance}},
                             {ledger::营价, float(to), FieldMatch{ledger::营价, from, kTolerance}}},
                            progress);
}

BatchResult adjustPrices(Session& session, Dialogs& dialogs, const Clock& clock,
                         const ProgressCallback& progress) {
    const auto oldPrice = askPrice(dialogs, kOldPricePrompt, QStringLiteral("请输入欲调整的价格"));
    // A refused price was already told by askPrice, so both endings leave here without a message.
    if (!std::holds_alternative<double>(oldPrice))
        return BatchResult::Unchanged;
    const auto newPrice = askPrice(dialogs, kNewPricePrompt, QStringLiteral("请输入调整到的价格"));
    if (!std::holds_alternative<double>(newPrice))
        return BatchResult::Unchanged;
    const double from = std::get<double>(oldPrice);
    const double to = std::get<double>(newPrice);
    if (!dialogs.askYesNo(QStringLiteral("您将把原价格为 ") + numberToText(from) +
                              QStringLiteral(" 元的所有用户调整为现价格") + numberToText(to) +
                              QStringLiteral(" 元,如有个别用户需执行优惠价格请单独修改.要继续吗?"),
                          QStringLiteral("提醒询问：")))
        return BatchResult::Unchanged;

    int count = 0;
    const auto note = runLedgerBatch(session, dialogs, clock, QStringLiteral("价格调整"), progress,
                                     [&](const ProgressCallback& tell) {
                                         count = adjustPriceFields(session.engine, from, to, tell);
                                         // A negative count is the failure sign; 0 passes as
                                         // success.
                                         return count >= 0;
                                     });
    // Runs before the result is looked at, so a failed batch ends on the return position too.
    goToReturnPosition(session);
    if (!note)
        return BatchResult::Failed;
    dialogs.inform(QStringLiteral("调整完毕!共有 ") + QString::number(count) +
                   QStringLiteral(" 户用气价格被调整 ") + *note);
    return BatchResult::Done;
}

} // namespace vt
