#pragma once

#include "store/record_table.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace vt {

// What the spreadsheet exports share: the kinds of cell, the progress and the outcome.

// Called after every row: rows done and rows in all; false cancels the export.
using ExportProgress = std::function<bool(int done, int total)>;

enum class ExportResult { Written, Cancelled, Failed };

// How a column's cells go into a spreadsheet: as numbers, as dates, or as texts kept exactly as
// written ("0101001" keeps its leading zero).
enum class CellKind { Text, Number, Date };

// The kinds of a list table's columns: numbers for the numeric field types, dates for date-times,
// texts for the rest (texts, bytes, memos).
QList<CellKind> columnKinds(const FieldList& fields);

// The kind of column `column` (1-based); text for a column the list does not name.
inline CellKind kindOf(const QList<CellKind>& kinds, int column) {
    return column >= 1 && column <= kinds.size() ? kinds.at(column - 1) : CellKind::Text;
}

// The number a number cell's text shows: plain decimal with an optional sign, blanks around it
// allowed; nullopt for anything else (an empty cell, a caption such as "合     计").
std::optional<double> cellNumber(const QString& text);

// The day a date cell's text shows, the long date "2008年9月8日" as lists show date-times; an
// invalid date for anything else (an empty cell is no date).
QDate cellDate(const QString& text);

// The spreadsheet serial number of a day: days since 1899-12-30, as both common spreadsheet
// programs count them for every day after February 1900.
double spreadsheetSerial(const QDate& date);

} // namespace vt
