#pragma once

#include "platform/dialogs.h"
#include "reports/export_cells.h"
#include "sheet/sheet_source.h"

#include <QList>
#include <QString>

namespace vt {

// The spreadsheet export ("&W.转电子表格"): the list as an HTML table in the dialect office
// spreadsheet programs open as a workbook, in GB18030 with CRLF line ends, saved as ".xls"; or,
// when the name entered ends in ".xlsx", as a real workbook (reports/workbook_export.h).
//
// Every value is escaped as HTML text, so "<", ">", "&" and quotes come out as typed. Text cells
// (texts, bytes, memos) carry the class xl25 whose number format "@" makes the spreadsheet keep
// them as text ("0101001" keeps its leading zero); number cells stay x:num; a date cell carries
// its day as a serial number with a date format (class xl26), so that it opens as a date.

enum class SpreadsheetFormat { Html, Workbook };

struct SpreadsheetTarget {
    QString path;
    SpreadsheetFormat format = SpreadsheetFormat::Html;
};

// The file an entered name gives: name + ".xls", or name + "(2).xls" when that exists already.
// A name ending in ".xlsx" gives a workbook by the same rule ("a.xlsx", else "a(2).xlsx"); a
// name ending in ".xls" is taken without it.
SpreadsheetTarget spreadsheetTarget(const QString& enteredName);
// The file a path chosen in the Save dialog gives: that very path, which the Save dialog has
// already asked about replacing; a workbook when it ends in ".xlsx".
SpreadsheetTarget chosenSpreadsheetTarget(const QString& path);

// The Save dialog's filter of the name box's "浏览…".
inline const QString kSpreadsheetFilter =
    QStringLiteral("Excel 工作簿 (*.xlsx);;Excel 97-2003 工作簿 (*.xls)");

// Writes the texts (headings as the header row) to `path` through a temporary file renamed into
// place at the end; `kinds` tells per column how its cells go in. A cancelled or failed export
// leaves no file behind (and an older file of that name as it was).
ExportResult writeSpreadsheet(const QString& path, const SheetSource& texts,
                              const QList<CellKind>& kinds, const ExportProgress& progress = {});

inline const QString kExportDone = QStringLiteral("已转换");
inline const QString kExportFailed = QStringLiteral("转换失败");

// The whole command: the input box for the name (default: the program folder + "电子表格1"),
// whose "浏览…" opens the Save dialog; the "(2)" rule for a typed name, the very file for one
// chosen in the Save dialog; the export in the format the name asks for, then "已转换" or
// "转换失败". `texts` is the list table the browser shows (nullptr when it could not be opened:
// "转换失败"); `columnWidths` are the grid's, in tenths of a millimetre (the workbook's columns
// get them).
ExportResult exportSpreadsheet(Dialogs& dialogs, const QString& programFolder,
                               const SheetSource* texts, const QList<CellKind>& kinds,
                               const QList<int>& columnWidths, const ExportProgress& progress = {});

} // namespace vt
