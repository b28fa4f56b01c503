#pragma once

#include "reports/export_cells.h"
#include "sheet/sheet_source.h"

#include <QList>
#include <QString>

namespace vt {

// The list as a real spreadsheet workbook (".xlsx", Office Open XML): one sheet, the headings as
// its first row in bold and frozen, so that it stays in view; then one row per list row. Number
// cells are numbers, date cells are dates with the format "2008年9月8日", text cells are texts
// with the text format ("0101001" keeps its leading zero); an empty cell stays empty, and a cell
// of a number or date column whose text is no number or date goes in as its text. Columns get
// the grid's widths (`columnWidths`, tenths of a millimetre; 32 mm where none is given). A text
// longer than a spreadsheet cell holds (32,767 characters) is cut there.
//
// Written to a temporary file beside `path` and renamed into place when complete: a cancelled or
// failed export leaves no file behind and an older file of that name as it was.
ExportResult writeWorkbook(const QString& path, const SheetSource& texts,
                           const QList<CellKind>& kinds, const QList<int>& columnWidths,
                           const ExportProgress& progress = {});

} // namespace vt
