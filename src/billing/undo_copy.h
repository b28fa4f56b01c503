#pragma once

#include "store/ledger_record.h"
#include "store/program_files.h"
#include "store/record_table.h"

#include <QString>
#include <optional>

namespace vt {

struct Session;

// Undo copies: one-record tables with the ledger's layout, made before a reading and before a
// counter payment. Each ledger record has its own copy in each folder, named after the record's
// identity (TableEngine::identity), which the copy holds too: a cancel puts a copy back only
// into the record it was taken from, whatever the records' names and numbers.

// The file name of the copy of the record with `identity`: "~", 16 hexadecimal digits,
// "xdgj.kvr".
QString undoCopyFileName(qint64 identity);
// The copy's .kvr path in `folder` (kReadingUndoFolder or kPaymentUndoFolder) of the program
// folder.
QString undoCopyPath(const Session& session, const QString& folder, qint64 identity);

// The file name earlier builds gave a customer's copy: the name followed by "xdgj.kvr"; a name
// that a file name cannot hold as it stands ("/", "\\", "..", a leading dot, control characters,
// characters GB18030 cannot write, an over-long name) was mapped to "~" + a hash + "xdgj.kvr".
// Such copies are still read (findUndoCopy), never written.
QString namedUndoCopyFileName(const QString& customerName);

// Copies ledger record `record` into its own copy in `folder` (made when missing), replacing the
// older copy of that record; `note` is kept with the copy. The record is given its identity
// first when it has none. The ledger is current on the record afterwards. False when the handle
// stands on no customer (standOn) or the copy could not be made; the caller goes on all the same.
bool makeUndoCopy(Session& session, const LedgerRecord& record, const QString& folder,
                  const QString& note = {});

// An undo copy as read back.
struct UndoCopy {
    QString path;
    FieldValues values;  // every field of the record it holds, memo texts included
    qint64 identity = 0; // the identity of that record; 0 for a copy of an earlier build
    QString note;        // as makeUndoCopy was given it
};

struct UndoCopySearch {
    enum class Result {
        Found,      // `copy` is a copy of the record
        Missing,    // the record has no copy in the folder
        Unreadable, // the record's copy does not open as a copy of a ledger record
    };
    Result result = Result::Missing;
    UndoCopy copy;
};

// The copy of ledger record `record` in `folder`: its own copy, or else a copy that an earlier
// build named after the customer, where it can only have been taken from this record
// (undo_copy.cpp says when); Missing when the handle stands on no customer (standOn). Changes
// nothing; the ledger is current at the record's number after.
UndoCopySearch findUndoCopy(Session& session, const LedgerRecord& record, const QString& folder);

// Puts the fields of `copy` back into record `record` of the ledger in one step (the record
// keeps its place and its identity and is whole before or after). Runs the billing step hook
// (1 before the step, 2 record changed, 3 committed). The ledger is current on `record` after.
bool putBackUndoCopy(TableEngine& engine, const UndoCopy& copy, int record);

} // namespace vt
