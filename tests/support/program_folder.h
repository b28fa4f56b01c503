#pragma once

#include "session/session.h"
#include "store/ledger_record.h"
#include "store/record_table.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vt::test {

// The values of the users table's record, passwords as their texts.
struct UsersValues {
    QString administrator;
    QString operatorOne;
    QString operatorTwo;
    QString unitName;
    QString deadlineDay;
    int reminder = 0;
    float gasLoss = 0;
};

UsersValues withPasswords(const QString& administrator, const QString& operatorOne = {},
                          const QString& operatorTwo = {});

// The stored form of `password`; Argon2id strings are slow to make on purpose, so each one is
// made once per test program.
QByteArray cachedHash(const QString& password);

// A program folder of its own and the session of one run in it (no pause after a reading). Free
// of any test framework: what cannot be prepared ends the test program with the reason.
class ProgramFolder {
public:
    ProgramFolder();
    QString path() const { return folder.path(); }
    QString file(const QString& name) const { return folder.file(name); }

    // The users table as it lies between runs: written, closed and enciphered.
    void writeUsersTable(const UsersValues& values) const;
    // A ledger of `records` customers whose record 1 keeps `administratorCopy` in `hd`, closed
    // and enciphered as between runs.
    void writeLedger(int records, const QString& administratorCopy) const;
    // What the start of a run does with the users table.
    void start();
    // An empty ledger, open and current in the session.
    void openNewLedger();
    // The list table `name` (as "qd.kvr") of `fields` holding `rows`, written in one step with the
    // session's engine and closed again; the ledger stays the current table.
    void writeList(const QString& name, const FieldList& fields, const QList<FieldValues>& rows);
    // The handle of record `number` of the session's open ledger (store/ledger_record.h).
    LedgerRecord ledgerRecord(int number) { return ledgerRecordAt(session.engine, number); }
    // The names of the session's ledger in record order; the ledger becomes the current table,
    // its current record stays where it was.
    QStringList ledgerNames();

    // The users-table record read from copies of its files, leaving the files untouched.
    QList<QVariant> usersRecord() const;
    // `hd` of the ledger's record 1, read from copies of its files.
    QByteArray ledgerAdministratorCopy() const;
    bool usersTableSealed() const;
    bool usersTablePlain() const;

    TempFolder folder;
    Session session;
};

// The village groups of pz.ini in `programFolder`, in this order.
void writeVillageGroups(const QString& programFolder, const QStringList& names);

// One run of the program: a program folder with `role` logged in, and the test doubles of the
// outside world.
template <class DialogsType = ScriptedDialogs> struct ProgramRunOf : ProgramFolder {
    explicit ProgramRunOf(const QString& role = {}) { session.roleName = role; }
    // The same with the clock at `now` and the village groups `villages` in pz.ini.
    ProgramRunOf(const QString& role, const QDateTime& now, const QStringList& villages = {})
        : ProgramRunOf(role) {
        clock.set(now);
        writeVillageGroups(path(), villages);
    }

    DialogsType dialogs;
    FixedClock clock;
};
using ProgramRun = ProgramRunOf<>;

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
