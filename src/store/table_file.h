#pragma once

#include "store/record_table.h"
#include "store/sqlite_handle.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace vt::store {

// The layout of a table pair on disk.
//
// NAME.kvr: meta(key, value) with the magic, the format version and the pair id;
//           fields(position, name, type, width);
//           records(rid INTEGER PRIMARY KEY, del, c1 .. cN), columns by field position;
//           format 2 adds the order key `ord` at the end of records (stored_order.h).
// NAME.edt: meta(key, value) with its own magic, the format version and the same pair id;
//           memos(rid, position, body).
// While a table is open its companion is attached under the schema name "memo", so that one
// transaction commits both files.

QString absolutePath(const QString& path);
QString companionOf(const QString& kvrPath);
QString journalOf(const QString& databasePath);
// The intent file of an interrupted replacement of the pair `kvrPath`.
QString intentOf(const QString& kvrPath);

// A first look at a file before SQLite is let near it: a rollback-journal SQLite file made of
// whole pages. Enciphered, foreign-format and truncated files fail here without being opened.
bool looksLikeTableFile(const QString& path);
// Removes the rollback journal of `databasePath` unless it holds a pending rollback.
bool removeIdleJournal(const QString& databasePath);
// Removes the super-journals SQLite left beside the .kvr (a two-file step whose COMMIT failed
// and was rolled back leaves its super-journal named by no journal), once neither file of the
// pair has a journal that could name one.
void removeOrphanSuperJournals(const QString& kvrPath);
// Every file of the pair: both files, their journals, leftover super-journals and the intent.
QStringList pairFiles(const QString& kvrPath);

bool validFieldList(const FieldList& fields);
// "c1, c2, ..., cN"
QByteArray columnList(int count);

// Exclusive locking, rollback journal, full sync, on the main file and the attached companion.
bool setExclusiveLocking(Connection& connection);
bool setDurability(Connection& connection);
// Takes the exclusive locks of both files now, so that a second open anywhere is refused.
bool takeExclusiveLocks(Connection& connection);
bool attachCompanion(Connection& connection, const QString& edtPath, bool create);
// Attaches the companion only to read it (on a connection opened read-only).
bool attachCompanionReadOnly(Connection& connection, const QString& edtPath);

// The field list of an open pair whose companion is attached; nullopt when either file is not
// ours or the two files do not belong together.
std::optional<FieldList> readFieldList(Connection& connection);
bool magicMatches(Connection& connection, const QByteArray& schema);
// True when the records of the table carry an order key (format 2).
bool hasOrderKey(Connection& connection);
// Gives the records the order key column `ord` and marks the table as format 2, in the caller's
// transaction (stored_order.h).
bool addOrderKey(Connection& connection);
// The index that a search of the records by field `position` goes through
// (TableEngine::findEqual), made when missing, in the caller's transaction.
bool addFindIndex(Connection& connection, int position);
// The name of that index.
QByteArray findIndexName(int position);
// The tables of a new pair with `fields` (and `pairId` in both files' meta), made in the schemas
// "main" and "memo" of `connection`: what every pair this engine makes starts as.
bool createPairTables(Connection& connection, const FieldList& fields, const QByteArray& pairId);

// Makes the pair `kvrPath` anew (replacing any old one) with `fields`, lets `fill` add records
// through the connection, and commits everything as one transaction; the pair is durable when
// this returns true. A failure leaves no pair behind. The build writes without a journal and
// syncs each file once at the end: the companion only gets the pair's id once the records are on
// the disk, so a build cut short by a crash leaves two files that never open as a table.
//
// A pair built only to be swapped in by replacePair (BuildUse::SwapSource) skips the mark and the
// folder sync: the intent of the replacement is written after its files are on the disk.
//
// A scratch table (BuildUse::Scratch: a list made anew from the ledger at every use) is built the
// same way but never synced: a build cut short still never opens, and a power cut may leave it
// damaged (then it does not open, or is made anew at its next use), never the data it came from.
using PairFiller = std::function<bool(Connection&)>;
enum class BuildUse { Table, SwapSource, Scratch };
bool buildPair(const QString& kvrPath, const FieldList& fields, const PairFiller& fill,
               BuildUse use = BuildUse::Table);

// The same, for records that statements of another connection write (an INSERT … SELECT on the
// connection of the table they come from, so that no row crosses into C++): the empty pair is
// made first, unfinished, then attached to `source` as the schemas "vt_build" (the .kvr) and
// "vt_buildmemo" (the .edt) while `fill` runs in one transaction of `source`, then detached and
// finished as above. `source` must have no transaction open; only BuildUse::Table and
// BuildUse::Scratch are accepted.
constexpr char kBuildSchema[] = "vt_build";
constexpr char kBuildMemoSchema[] = "vt_buildmemo";
bool buildPairThrough(Connection& source, const QString& kvrPath, const FieldList& fields,
                      const PairFiller& fill, BuildUse use);

} // namespace vt::store
