#pragma once

#include "session/session.h"
#include "store/record_table.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <QString>
#include <QStringList>

namespace vt::test {

// One run of the program in a program folder of its own: the folder, the session of the run in it
// (`role` logged in, no pause after a reading) and the test doubles of the outside world. Free of
// any test framework; what cannot be prepared ends the test program with the reason.
template <class DialogsType = ScriptedDialogs> struct ProgramRunOf {
    explicit ProgramRunOf(const QString& role = {}) {
        session.programFolder = folder.path();
        session.roleName = role;
        session.readingPauseMs = 0;
    }

    TempFolder folder;
    Session session;
    DialogsType dialogs;
    FixedClock clock;
};
using ProgramRun = ProgramRunOf<>;

// The village groups of pz.ini in `programFolder`, in this order.
void writeVillageGroups(const QString& programFolder, const QStringList& names);

// The users table as the first run leaves it between runs: blank passwords, closed and sealed.
void writeBlankUsersTable(const QString& programFolder);

// A ledger of the given customers in `programFolder`, written and closed as between runs (not
// enciphered): each customer() appends a record, each memo() appends a text to a memo field of
// the record appended last.
class LedgerBuilder {
public:
    explicit LedgerBuilder(const QString& programFolder);
    ~LedgerBuilder();
    LedgerBuilder(const LedgerBuilder&) = delete;
    LedgerBuilder& operator=(const LedgerBuilder&) = delete;

    LedgerBuilder& customer(const FieldValues& values);
    LedgerBuilder& memo(int field, const QString& text);

private:
    TableEngine engine_;
};

} // namespace vt::test
