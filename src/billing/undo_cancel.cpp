#include "billing/undo_cancel.h"

#include "billing/step_hook.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "session/session.h"
#include "store/customer_ledger.h"

namespace vt {

UndoCancelResult cancelFromUndoCopy(Session& session, const LedgerRecord& record, Dialogs& dialogs,
                                    const Clock& clock, const UndoCancelTexts& texts) {
    TableEngine& engine = session.engine;
    if (!standOn(engine, record))
        return UndoCancelResult::Unchanged;
    const int number = engine.recordNumber();
    const QString name = engine.read(ledger::用户名称).toString();
    const auto tell = [&](const QString& text) {
        if (texts.failuresWarn)
            dialogs.warn(text);
        else
            dialogs.inform(text);
    };

    // Only the copy taken from this record: a copy of another customer, of the same name or
    // not, is no copy of this one.
    const UndoCopySearch search = findUndoCopy(session, record, texts.folder);
    if (search.result == UndoCopySearch::Result::Missing) {
        dialogs.inform(texts.missing);
        return UndoCancelResult::Unchanged;
    }
    if (search.result == UndoCopySearch::Result::Unreadable) {
        tell(texts.unreadable);
        return UndoCancelResult::Failed;
    }
    const UndoCopy& copy = search.copy;
    if (!dialogs.askYesNo(texts.question(name, longDateTime(fileModified(copy.path)))))
        return UndoCancelResult::Unchanged;

    // The copy goes back into the record in place, in one step: the customer keeps its place in
    // the order and the record is whole before or after, whatever happens.
    const QString event = texts.logEvent(engine, copy);
    if (!putBackUndoCopy(engine, copy, number)) {
        tell(texts.failed);
        return UndoCancelResult::Failed;
    }
    appendLog(session, event, clock.now());
    billingStep(4);
    return UndoCancelResult::Done;
}

} // namespace vt
