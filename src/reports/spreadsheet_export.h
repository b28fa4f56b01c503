#pragma once

#include "platform/dialogs.h"
#include "reports/sheet_source.h"

#include <QList>
#include <QString>
#include <functional>

namespace vt {

// The spreadsheet export ("&W.转电子表格"): the list as an HTML table in the dialect office
// spreadsheet programs open as a workbook, in GB18030 with CRLF line ends, saved as ".xls".
//
// Every value is escaped as HTML text, so "<", ">", "&" and quotes come out as typed. Text-like
// cells (text, dates, bytes, memo) carry the class xl25 whose number format "@" makes the
// spreadsheet keep them as text ("0101001" keeps its leading zero); numeric cells stay x:num.

// Called after every row: rows done and rows in all; false cancels the export.
using ExportProgress = std::function<bool(int done, int total)>;

enum class ExportResult { Written, Cancelled, Failed };

// The file an entered name gives: name + ".xls", or name + "(2).xls" when that exists already.
QString spreadsheetTarget(const QString& enteredName);

// Writes the texts (headings as the header row) to `path` through a temporary file renamed into
// place at the end; `numeric` tells per column whether its cells are numbers. A cancelled or
// failed export leaves no file behind (and an older file of that name as it was).
ExportResult writeSpreadsheet(const QString& path, const SheetSource& texts,
                              const QList<bool>& numeric, const ExportProgress& progress = {});

inline const QString kExportDone = QStringLiteral("已转换");
inline const QString kExportFailed = QStringLiteral("转换失败");

// The whole command: the input box for the name (default: the program folder + "电子表格1"),
// the "(2)" rule, the export, then "已转换" or "转换失败". `texts` is the list table the browser
// shows (nullptr when it could not be opened: "转换失败").
ExportResult exportSpreadsheet(Dialogs& dialogs, const QString& programFolder,
                               const SheetSource* texts, const QList<bool>& numeric,
                               const ExportProgress& progress = {});

} // namespace vt
