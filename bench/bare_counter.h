#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

namespace vt::bench {

// The bare baselines of the counter operations: what each operation must at least cost, done on
// a bare-split copy of the ledger (bare_ledger.h) with the engine's durability (rollback journal
// DELETE, synchronous=FULL) and its exclusive locking mode, prepared statements throughout.
//
// An undo copy is a new small SQLite database in the undo folder holding the row and its two
// memos, written in one transaction (synced), closed and renamed over the previous copy of that
// row, durably (the folder is synced). The row changes of an operation commit in one transaction.
// Every value written depends on `serial`, so a new serial always changes the pages it touches.
//
// With `memoDbPath` the memos live in a second database attached to the first, as the engine keeps
// its records and memo texts in two files: a change to both commits through SQLite's two-file
// commit (a super-journal), the cost the engine's layout carries. That "bare-pair" baseline is a
// reference for the layout, not the target.
class BareCounter {
public:
    // Opens `dbPath` (a bare-split database, or with `memoDbPath` the pair made by
    // splitBarePair); undo copies go to `undoFolder`, made when missing.
    BareCounter(const QString& dbPath, const QString& undoFolder, const QString& memoDbPath = {});
    ~BareCounter();
    BareCounter(const BareCounter&) = delete;
    BareCounter& operator=(const BareCounter&) = delete;

    bool isOpen() const;
    // The last SQLite error message.
    QString error() const;

    // A meter reading of row `rowid`: its undo copy, then one transaction updating the 20 fields
    // a reading writes and appending a line to the reading record.
    bool postReading(int rowid, quint64 serial);
    // A payment of row `rowid`: its undo copy, then one transaction updating the booking and
    // clearing fields (25), appending the journal entry and the reading-record separator.
    bool postPayment(int rowid, quint64 serial);
    // Row `rowid` put back from its undo copy: the copy read, then one transaction rewriting
    // every field and both memos of the row.
    bool cancelPayment(int rowid);
    // A settlement of row `rowid` in a batch: no undo copy; one transaction updating the booking
    // and clearing fields (25), appending the journal entry and the reading-record separator.
    bool settle(int rowid, quint64 serial);
    // An added customer: one INSERT of the 20 fields a new record gets, committed.
    bool addCustomer(quint64 serial);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Makes the pair `pairDb` + `pairMemoDb` from the bare-split database `splitDb`: the records in
// the first, the memos in the second. True on success.
bool splitBarePair(const QString& splitDb, const QString& pairDb, const QString& pairMemoDb);

} // namespace vt::bench
