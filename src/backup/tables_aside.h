#pragma once

#include "session/session.h"

#include <QString>

namespace vt {

// The ledger and the users table closed while their files are read or replaced, and opened again
// as they were: the ledger at its record, the users table at its record, the current alias kept.
// Only tables that were open are opened again. The ledger is opened from the program folder, or
// from "temp" while the session shows a viewed backup (Session::showingBackup) at the time of
// restore().
class TablesAside {
public:
    explicit TablesAside(Session& session);

    // True when every table that was open is open again.
    bool restore();

    // The ledger's record when it was put aside (0 when it was not open).
    int ledgerRecord() const { return record_; }

private:
    Session& session_;
    QString current_;
    bool ledgerOpen_ = false;
    bool usersOpen_ = false;
    int record_ = 0;
    int usersRecord_ = 0;
};

} // namespace vt
