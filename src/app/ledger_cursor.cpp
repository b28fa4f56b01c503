/*
 * Keeps the ledger table current and positioned in the session's shared engine. The cursor stores
 * no position of its own, so whatever moves the engine's ledger moves the cursor as well.
 */
#include "app/ledger_cursor.h"

#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/store_failure.h"

namespace vt {

void LedgerCursor::select() {
    // A failure is only logged, which is why moveTo() checks the alias before it moves.
    if (!session_.engine.setCurrent(kLedgerAlias))
        qWarning("the ledger is not open: %s", qUtf8Printable(lastStoreFailure()));
}

void LedgerCursor::moveTo(int record) {
    select();
    if (session_.engine.currentAlias() == kLedgerAlias)
        session_.engine.goTo(record);
}

bool LedgerCursor::onCustomer() const {
    const TableEngine& engine = session_.engine;
    return engine.currentAlias() == kLedgerAlias && engine.recordNumber() >= 1 &&
           engine.recordNumber() <= engine.recordCount();
}

int LedgerCursor::record() const {
    const TableEngine& engine = session_.engine;
    return engine.currentAlias() == kLedgerAlias ? engine.recordNumber() : 0;
}

LedgerRecord LedgerCursor::current() const {
    TableEngine& engine = session_.engine;
    // Must exist before setCurrent(), so that it keeps the table that was current until then.
    const CurrentTableKeeper keeper(engine);
    if (!engine.setCurrent(kLedgerAlias))
        return {};
    return ledgerRecordAt(engine, engine.recordNumber());
}

} // namespace vt
