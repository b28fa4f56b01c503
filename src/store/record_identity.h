#pragma once

#include "store/sqlite_handle.h"

#include <QByteArray>

namespace vt::store {

// Record identities (TableEngine::identity): the INTEGER column `ident` at the end of `records`,
// added to a table by the first record given one. Builds without identities name every column
// they read and write, so they open such a table as before; the records they append or copy have
// no identity, and a record without one is never taken for another.
//
// An identity is a random number from 1 to 2^63 - 1: records of different tables (a ledger, its
// sorted copy, a restored archive, an undo copy) never need to agree on a counter, and two
// records of one ledger sharing one is as likely as guessing a 63-bit number.

inline constexpr char kIdentityColumn[] = "ident";

// True when the records of the database `schema` ("main" or an attached one) have the column.
bool hasIdentityColumn(Connection& connection, const QByteArray& schema = "main");
// Adds the column to the records of `schema` (inside the caller's transaction, if any).
bool addIdentityColumn(Connection& connection, const QByteArray& schema = "main");
// A new identity.
qint64 newIdentity();

} // namespace vt::store
