/*
 * Moves the customers of one account manager to another, in one batch over the ledger. Both names
 * are asked for and checked first, then the clerk confirms, and only then does runLedgerBatch run
 * the replacement. Leaving at an earlier question ends with Unchanged and no write.
 */
#include "billing/batch_operations.h"
#include "billing/batch_step.h"
#include "platform/codec.h"
#include "session/session.h"
#include "store/customer_ledger.h"

namespace vt {

namespace {

const QString kEmptyName = QStringLiteral("管户员姓名不能为空,本次管户员未作任何变更");

// A name typed into an input box; nullopt for Cancel or a name that is refused (then told).
std::optional<QString> askName(Dialogs& dialogs, const QString& prompt, const QString& title,
                               int width) {
    const std::optional<QString> name = dialogs.inputText(prompt, title, QString());
    if (!name)
        return std::nullopt;
    if (name->trimmed().isEmpty()) {
        dialogs.warn(kEmptyName);
        return std::nullopt;
    }
    // The width counts GBK bytes, two for a Chinese character: a field of width 8 takes 4 of them,
    // which is the limit the message names.
    if (gbkWidth(*name) > width) {
        dialogs.warn(QStringLiteral("管户员姓名最多") + QString::number(width / 2) +
                     QStringLiteral("个汉字,本次管户员未作任何变更"));
        return std::nullopt;
    }
    // The name goes back as typed; trimming served only the test for emptiness.
    return name;
}

} // namespace

int replaceAccountManager(TableEngine& engine, const QString& from, const QString& to,
                          const ProgressCallback& progress) {
    // The FieldMatch limits the change to records whose 管户员 is `from`. The result is the number of
    // records changed, negative when the engine failed.
    return engine.modifyAll({{ledger::管户员, to, FieldMatch{ledger::管户员, from}}}, progress);
}

BatchResult changeAccountManager(Session& session, Dialogs& dialogs, const Clock& clock,
                                 const ProgressCallback& progress) {
    const int width = ledgerFields().at(ledger::管户员 - 1).width;
    const std::optional<QString> from =
        askName(dialogs, QStringLiteral("可以批量调整管户员,比如想把张三换成李四,现在就填张三"),
                QStringLiteral("请输入欲变更的管户员"), width);
    if (!from)
        return BatchResult::Unchanged;
    const std::optional<QString> to =
        askName(dialogs, QStringLiteral("可以批量调整管户员,比如想把张三换成李四,现在就填李四"),
                QStringLiteral("请输入变更后的管户员"), width);
    if (!to)
        return BatchResult::Unchanged;
    if (!dialogs.askYesNo(QStringLiteral("您将把管户员 ") + *from + QStringLiteral(" 变更为") +
                              *to + QStringLiteral(" .要继续吗?"),
                          QStringLiteral("提醒询问：")))
        return BatchResult::Unchanged;

    // Declared outside the step because runLedgerBatch hands back only its note; the lambda fills
    // it in for the closing message.
    int count = 0;
    const auto note =
        runLedgerBatch(session, dialogs, clock, QStringLiteral("管户变更"), progress,
                       [&](const ProgressCallback& tell) {
                           count = replaceAccountManager(session.engine, *from, *to, tell);
                           return count >= 0;
                       });
    // Runs before the note is looked at, so the ledger goes to the return position after a failed
    // batch too.
    goToReturnPosition(session);
    if (!note)
        return BatchResult::Failed;
    dialogs.inform(QStringLiteral("变更完毕!共有 ") + QString::number(count) +
                   QStringLiteral(" 户之管户员被变更 ") + *note);
    return BatchResult::Done;
}

} // namespace vt
