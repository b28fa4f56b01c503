// The identities of a table's records (TableEngine::identity, store/record_identity.h).
#include "store/open_table.h"
#include "store/record_identity.h"
#include "store/record_table.h"

namespace vt {

using store::OpenTable;
using store::Statement;

qint64 TableEngine::identity() const {
    OpenTable* table = d_->current;
    // The column may not exist yet, and a SELECT naming it would then fail, hence the test of
    // hasIdentities. A result of 0 stands for no record, no identity or a failed read.
    if (!table || !table->hasRecord() || !table->hasIdentities)
        return 0;
    Statement* read = table->statement("SELECT " + QByteArray(store::kIdentityColumn) +
                                       " FROM main.records WHERE rid = ?");
    if (!read || !read->bindInt(1, table->currentRid()))
        return 0;
    const qint64 identity = read->step() == SQLITE_ROW ? read->intAt(0) : 0;
    read->reset();
    return identity;
}

qint64 TableEngine::giveIdentity() {
    OpenTable* table = d_->current;
    if (!table || !table->hasRecord())
        return 0;
    // A record that already has an identity keeps it, so repeated calls return the same number.
    if (const qint64 known = identity())
        return known;
    table->resetCursor();
    const qint64 given = store::newIdentity();
    bool ok = false;
    {
        // The column (when the table has none yet) and the record's identity: both or neither.
        store::Savepoint savepoint(table->db);
        ok = savepoint.isActive() && (table->hasIdentities || store::addIdentityColumn(table->db));
        if (ok) {
            Statement write(table->db.get(), "UPDATE main.records SET " +
                                                 QByteArray(store::kIdentityColumn) +
                                                 " = ?1 WHERE rid = ?2");
            // An UPDATE that finds no row still succeeds, so exactly one changed row is required
            // before the savepoint is released.
            ok = write.bindInt(1, given) && write.bindInt(2, table->currentRid()) && write.run() &&
                 sqlite3_changes(table->db.get()) == 1 && savepoint.release();
        }
    }
    if (!ok) {
        table->noteFailure();
        return 0;
    }
    // Set only after the release succeeded; set any earlier, a failure could leave identity()
    // reading a column that was never kept.
    table->hasIdentities = true;
    return given;
}

} // namespace vt
