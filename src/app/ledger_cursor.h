#pragma once

#include "store/ledger_record.h"

namespace vt {

struct Session;

// The windows' place in the ledger: the customer the counter works on is the record the ledger
// stands at. The windows switch the engine back to the ledger only through this one object, so
// that a list or a copy that was made current in between never stands in for the ledger, and
// hand the operations the customer as current() names it. The ledger is open for the main
// window's whole life; should it not be, the cursor logs it and stands on no customer.
class LedgerCursor {
public:
    explicit LedgerCursor(Session& session) : session_(session) {}

    // Makes the ledger current, at the record it was at.
    void select();
    // Makes the ledger current at `record`; 0 stands before the first record, on no customer.
    void moveTo(int record);
    // The ledger is current and stands on a customer.
    bool onCustomer() const;
    // The record the ledger stands at; 0 when the ledger is not current.
    int record() const;
    // The handle of the record the ledger stands at, whichever table is current (the current
    // table stays); a handle of no customer when the ledger stands before the first or past the
    // last record, or is not open.
    LedgerRecord current() const;

private:
    Session& session_;
};

} // namespace vt
