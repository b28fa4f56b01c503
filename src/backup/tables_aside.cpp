#include "backup/tables_aside.h"

#include "store/customer_ledger.h"
#include "store/users_table.h"

namespace vt {

TablesAside::TablesAside(Session& session) : session_(session) {
    TableEngine& engine = session.engine;
    current_ = engine.currentAlias();
    ledgerOpen_ = engine.isOpen(kLedgerAlias);
    usersOpen_ = engine.isOpen(kUsersAlias);
    if (ledgerOpen_ && engine.setCurrent(kLedgerAlias)) {
        record_ = engine.recordNumber();
        engine.close(kLedgerAlias);
    }
    if (usersOpen_ && engine.setCurrent(kUsersAlias)) {
        usersRecord_ = engine.recordNumber();
        engine.close(kUsersAlias);
    }
}

bool TablesAside::restore() {
    TableEngine& engine = session_.engine;
    bool ok = true;
    if (usersOpen_ && !engine.isOpen(kUsersAlias)) {
        ok = openUsersTable(engine, session_.programFolder) && ok;
        if (engine.setCurrent(kUsersAlias))
            engine.goTo(usersRecord_);
    }
    if (ledgerOpen_ && !engine.isOpen(kLedgerAlias)) {
        // While a backup is viewed, the ledger shown is the one unpacked into "temp".
        const QString folder =
            session_.showingBackup ? session_.file(QStringLiteral("temp")) : session_.programFolder;
        ok = openLedger(engine, folder) && ok;
        if (engine.setCurrent(kLedgerAlias))
            engine.goTo(record_);
    }
    // A table of the caller's that was not put aside is still open and becomes current again.
    if (!current_.isEmpty() && engine.isOpen(current_))
        std::ignore = engine.setCurrent(current_);
    return ok;
}

} // namespace vt
