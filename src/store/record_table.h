#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace vt {

// The field types of a record table.
enum class FieldType {
    Text,     // text of at most `width` bytes in GB18030; QString
    Int16,    // 16-bit signed integer; int
    Float,    // single precision; float
    Double,   // double precision; double
    DateTime, // QDateTime; unset reads as day zero (1899-12-30 00:00)
    Bytes,    // byte string of at most `width` bytes; QByteArray
    Memo,     // text of any length, kept in the companion file; QString
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int width = 20; // bytes, for Text and Bytes only
};

using FieldList = QList<FieldDef>;

// Values of a record by 1-based field position; positions left out keep (modify) or stay empty
// (append).
using FieldValues = QList<std::pair<int, QVariant>>;

class RecordTable;

// Read access to one record, handed to the condition of copyMatching.
class RecordView {
public:
    virtual ~RecordView() = default;
    virtual QVariant value(int position) const = 0;
    virtual QVariant value(const QString& fieldName) const = 0;
    virtual QString memo(int position) const = 0;
};

using RecordCondition = std::function<bool(const RecordView&)>;
// Which of several targets a record goes to: an index into the targets, or -1 for none.
using RecordChooser = std::function<int(const RecordView&)>;

// A condition of modifyAll on one field: a number within `tolerance` of `value` (compared as the
// field stores it, so a float field matches a value given at double precision), a text equal to
// `value`. An unset field counts as 0 or the empty text.
struct FieldMatch {
    int position = 0;
    QVariant value;
    double tolerance = 0;
};

// A field written by modifyAll: `value` goes into every record for which `where` holds, into
// every record without it.
struct FieldChange {
    FieldChange(int position, QVariant value, std::optional<FieldMatch> where = std::nullopt)
        : position(position), value(std::move(value)), where(std::move(where)) {}
    int position = 0;
    QVariant value;
    std::optional<FieldMatch> where;
};

// What a copy of records is for. A kept table is on the disk when the copy returns. A scratch
// list is made anew from its source at every use and is never synced: a build cut short never
// opens as a table, and a power cut may cost the list (it is made again), never its source.
enum class CopyUse { Kept, Scratch };

// How copyMatching reads its source and builds its copy.
struct CopyOptions {
    // The fields the condition reads besides the copied ones. Left out, the condition may read
    // any field and every field of every record is read; given, the scan reads only these and
    // the copied fields, and a condition asking for any other field gets an invalid value and
    // makes the copy fail (no table is left), so an undeclared read never goes unnoticed.
    std::optional<QStringList> conditionFields;
    CopyUse use = CopyUse::Kept;
};

// Progress of a long change: the records done and the total. Returning false stops the change.
using ProgressCallback = std::function<bool(int done, int total)>;

// The record-table engine: tables open under aliases, one current table, one current record per
// table. A table is the pair NAME.kvr (fields and records) and NAME.edt (memo texts), always given
// by the path of its .kvr file. Every call that changes data commits at once unless a step is open
// (beginStep/commitStep), in which case the whole step commits or rolls back as one.
//
// Record numbers are 1-based positions in stored order: the order of appending, unless a record
// was inserted before another (store/stored_order.h). Positions: 0 = before the first record
// (at start), recordCount()+1 = past the last (at end).
// Every call that can fail says so in its result, and the result must be used: a caller that
// may let a failure pass (a cleanup after another failure) writes `std::ignore = ...` and says
// why.
class TableEngine {
public:
    TableEngine();
    ~TableEngine();
    TableEngine(const TableEngine&) = delete;
    TableEngine& operator=(const TableEngine&) = delete;

    // Makes an empty table pair (replacing any previous pair of that name); not opened.
    [[nodiscard]] static bool create(const QString& kvrPath, const FieldList& fields);
    // True when both files of the pair exist.
    static bool exists(const QString& kvrPath);
    // Deletes both files of the pair (and any leftover journals). True when nothing is left.
    [[nodiscard]] static bool removePair(const QString& kvrPath);
    // Replaces the pair `target` by the pair `source` (both closed): afterwards `target` holds
    // what `source` held and `source` is gone. A crash at any point leaves the old or the new
    // pair whole; the next open (or finishPendingReplace) completes an interrupted replacement.
    [[nodiscard]] static bool replacePair(const QString& targetKvr, const QString& sourceKvr);
    // Completes a replacement of `targetKvr` that a crash interrupted. Open calls it itself.
    [[nodiscard]] static bool finishPendingReplace(const QString& targetKvr);
    // True when a replacement of `targetKvr` is decided but not finished: its intent is on the
    // disk, so the target is the new pair from its next open (or finishPendingReplace) on, even
    // when replacePair stopped on a failing call after writing it.
    static bool replacementPending(const QString& targetKvr);
    // True when a pair open in this process (by any engine, under any alias) uses either file of
    // the pair `kvrPath`. Such files must not be opened through another handle, not even to peek
    // or to decipher: on Linux closing any descriptor of a file drops the process's POSIX locks
    // on it, and with them the exclusive lock of the open table.
    static bool isPairOpen(const QString& kvrPath);
    // The memo companion (.edt) of the table `kvrPath`.
    static QString companionPath(const QString& kvrPath);
    // For tests: called after each step of replacePair (1 intent written, 2 stale journals
    // removed, 3 .kvr moved, 4 .edt moved, 5 folder synced, 6 intent removed); returning false
    // stops the replacement there, as if the process had died. An empty hook removes it.
    static void setReplaceStepHook(std::function<bool(int step)> hook);

    // Opens exclusively under `alias` (replacing nothing: an alias in use fails). The table
    // becomes current and its first record the current record. False for a file that is not a
    // valid table (missing, enciphered, damaged, foreign, locked by another open).
    [[nodiscard]] bool open(const QString& kvrPath, const QString& alias);
    [[nodiscard]] bool setCurrent(const QString& alias);
    bool isOpen(const QString& alias) const;
    QString currentAlias() const;
    void close(const QString& alias);
    void closeAll();

    // --- the current table ---
    int recordCount() const;
    int fieldCount() const;
    QString fieldName(int position) const;
    FieldDef field(int position) const;
    FieldList fields() const;
    int fieldPosition(const QString& name) const; // 0 when there is no such field

    void first();
    void skip(int count = 1);
    void goTo(int recordNumber);
    int recordNumber() const;
    bool atStart() const;
    bool atEnd() const;
    bool isDeleted() const; // the current record is marked for deletion

    QVariant read(int position) const;
    QVariant read(const QString& fieldName) const;
    // The day of a date-time field of the current record, without making a local date-time
    // (walks that only compare days stay fast); day zero's date when unset, a null date for a
    // field of another type.
    QDate readDate(int position) const;
    [[nodiscard]] bool write(int position, const QVariant& value);
    [[nodiscard]] bool modify(const FieldValues& values);
    [[nodiscard]] bool append(const FieldValues& values = {});
    [[nodiscard]] bool appendBlank();
    // Inserts a record that takes place `recordNumber` (1 .. recordCount() + 1) of the stored
    // order, the later records moving on by one; it becomes the current record. One transaction
    // (or part of the open step): a failure changes nothing.
    [[nodiscard]] bool insertBefore(int recordNumber, const FieldValues& values);
    [[nodiscard]] bool markDeleted();
    [[nodiscard]] bool pack();

    // --- record identities ---
    // A record's identity is a number that stands for that record alone, for its whole life: a
    // change of its fields, a pack, an insert before it, a sort of the table and a copy of whole
    // records (copyMatching and sortTo of every field, replaceWithCurrentRecord) keep it; an
    // appended or inserted record gets a new one. A table has identities from the first one
    // given (giveIdentity) on; its records made before then, and records written by builds
    // without identities, have none until they are given one.
    //
    // The identity of the current record; 0 when it has none.
    qint64 identity() const;
    // The identity of the current record, given to it now when it has none (one change, or part
    // of the open step); 0 when there is no current record or it could not be written.
    [[nodiscard]] qint64 giveIdentity();

    // The record numbers, ascending, of the live records whose field `position` (not a memo)
    // holds `value` as the field would store it (an unset field holds the empty value of its
    // type); at most `limit` of them, any of them when more hold it. SQLite finds them through
    // an index on the field, made by the first such search and kept in the table (a copy of the
    // table makes it again at its first search). nullopt when the search failed.
    [[nodiscard]] std::optional<QList<int>> findEqual(int position, const QVariant& value,
                                                      int limit);

    QString readMemo(int position) const;
    [[nodiscard]] bool appendMemo(int position, const QStringList& texts);

    // Hands the records `from` .. `to` (1-based, inclusive, clamped to the table) of the current
    // table, in stored order, to `visit` with their record numbers: every field, memo texts
    // included. A walk over every field of many records reads them in one pass by row id
    // instead of a lookup per field and memo. `visit` returning false stops the walk. False when
    // stopped or when the table cannot be read. The current record stays where it was.
    [[nodiscard]] bool
    readRecords(int from, int to,
                const std::function<bool(int recordNumber, const RecordView& record)>& visit) const;

    // Writes `changes` (no memo fields) into every record of the current table, marked records
    // included, in one pass through the file, chunk by chunk, `progress` told after each chunk.
    // All or nothing: a failure or a stop leaves the table as it was. The number of values
    // written (a record counts once for every field it gets); -1 when nothing was changed
    // (refused, failed or stopped). Inside a step it joins the step. The current record stays.
    [[nodiscard]] int modifyAll(const QList<FieldChange>& changes,
                                const ProgressCallback& progress = {});

    // New table `kvrPath` (replacing any) with the records of the current table, in stored order,
    // for which `condition` holds (none = all); only `fieldNames` (none = all) in that order.
    // A copy of every field keeps the records' identities.
    [[nodiscard]] bool copyMatching(const QString& kvrPath, const RecordCondition& condition,
                                    const QStringList& fieldNames = {},
                                    const CopyOptions& options = {});
    // copyMatching into several new scratch lists (CopyUse::Scratch) in one pass: each record, in
    // stored order, goes to the table of `kvrPaths` that `choose` names (or to none); `choose`
    // reads the copied fields and `chooserFields` (left out: any field), as a condition does.
    // False, with none of the lists left, when one cannot be written.
    [[nodiscard]] bool
    copyMatchingInto(const QStringList& kvrPaths, const RecordChooser& choose,
                     const QStringList& fieldNames = {},
                     const std::optional<QStringList>& chooserFields = std::nullopt);
    // Replaces the closed pair `targetKvr` (made when missing) by a table holding all fields of
    // the current record alone, and its identity, as one change (replacePair): a crash leaves the
    // old table or the new one. The new table is built as the pair `workKvr` beside it first, and
    // keeps `note` (tableNote); a work pair is used for one target only. False when there is no
    // current record or the table cannot be written; the target is then as it was. True once
    // the new table is decided, even when its last moves failed: the target's next open then
    // finishes them.
    [[nodiscard]] bool replaceWithCurrentRecord(const QString& targetKvr, const QString& workKvr,
                                                const QString& note = {});
    // The note the current table was made with by replaceWithCurrentRecord; empty when none.
    QString tableNote() const;
    // New table with all records sorted ascending by the key fields in order; text keys in
    // GB18030 byte order, numbers numerically, equal keys keep their stored order.
    // Reads only the keys and the copied fields, in one pass. A copy of every field keeps the
    // records' identities.
    [[nodiscard]] bool sortTo(const QString& kvrPath, const QStringList& keyFields,
                              const QStringList& fieldNames = {}, CopyUse use = CopyUse::Kept);
    // Appends every record of the open table `alias` to the current table, fields by name.
    // The appended records are new ones: in a table with identities each gets a new identity.
    [[nodiscard]] bool appendAllFrom(const QString& alias);
    [[nodiscard]] bool renameField(int position, const QString& newName);

    // One business step made of several changes to the current table: all or nothing.
    [[nodiscard]] bool beginStep();
    [[nodiscard]] bool commitStep();
    void rollbackStep();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Keeps the caller's current table: the table current when it is made is made current again
// when it goes out of scope, after work on another table or a copy that left another one
// current. A table closed meanwhile is not made current again.
class CurrentTableKeeper {
public:
    explicit CurrentTableKeeper(TableEngine& engine);
    ~CurrentTableKeeper();
    CurrentTableKeeper(const CurrentTableKeeper&) = delete;
    CurrentTableKeeper& operator=(const CurrentTableKeeper&) = delete;

private:
    TableEngine& engine_;
    QString alias_;
};

} // namespace vt
