#include "store/ledger_record.h"

#include "store/customer_ledger.h"
#include "store/record_table.h"

namespace vt {

namespace {

bool onRecord(const TableEngine& engine) {
    return !engine.atStart() && !engine.atEnd();
}

} // namespace

LedgerRecord ledgerRecordAt(TableEngine& engine, int number) {
    LedgerRecord record;
    record.number = number;
    const CurrentTableKeeper keeper(engine);
    if (!engine.setCurrent(kLedgerAlias))
        return record;
    const int keep = engine.recordNumber();
    engine.goTo(number);
    if (onRecord(engine))
        record.identity = engine.identity();
    engine.goTo(keep);
    return record;
}

bool standOn(TableEngine& engine, const LedgerRecord& record) {
    if (!engine.setCurrent(kLedgerAlias))
        return false;
    engine.goTo(record.number);
    if (!onRecord(engine))
        return false;
    return record.identity == 0 || engine.identity() == record.identity;
}

} // namespace vt
