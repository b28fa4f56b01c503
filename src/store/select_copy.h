#pragma once

#include "store/open_table.h"
#include "store/table_file.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vt::store {

// What copyBySelect copies: the live records for which `condition` holds (none: all), which reads
// only `conditionFields`; in stored order, or sorted by the texts of `textKeys` in GB18030 byte
// order and then in stored order.
struct SelectCopy {
    RecordCondition condition;
    std::optional<QStringList> conditionFields;
    QList<int> textKeys;
};

// Whether a copy of `positions` takes whole records (every field, in field order) from a table
// with identities: such a copy keeps the records' identities (TableEngine::identity).
bool copiesIdentities(const OpenTable& table, const QList<int>& positions);

// copyMatching and sortTo done by SQLite itself: the new pair is attached to the source's
// connection and filled by one INSERT … SELECT per file, the condition called as an SQL function
// on the fields it declared and the sort keys made by one. An unsorted copy keeps the records'
// row ids; a sorted one numbers them in sorted order. A copy of whole records keeps their
// identities.
//
// Only for a source whose stored order is row-id order, a condition that declares the fields it
// reads besides the copied ones, text keys and no memo copied by a sort; nullopt when that does
// not hold, and the caller copies row by row. Otherwise the result of the copy: false when it failed
// (no pair left), a field is unknown or the condition read a field it did not declare.
std::optional<bool> copyBySelect(OpenTable& source, const QString& kvrPath,
                                 const QList<int>& positions, const SelectCopy& copy,
                                 BuildUse use);

} // namespace vt::store
