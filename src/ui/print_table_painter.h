#pragma once

#include "reports/print_table.h"
#include "session/print_settings.h"

#include <QRectF>

class QPainter;
class QPrinter;

namespace vt {

// Draws page `index` (0-based) of the print table: `paper` is where the whole sheet of paper lies
// on the device (the table keeps its margins inside it). The page's cells are read from the list
// only now, so drawing one page of a long list costs one page.
void paintPrintTablePage(QPainter& painter, const PrintTable& table, int index,
                         const QRectF& paper);

// The printer as the page setup record says: its paper and orientation, the whole sheet as the
// painter's area (the table's own margins place it), its page range when the last page is at
// least the first.
void configurePrintTablePrinter(QPrinter& printer, const PrintSettings& setup);

// Prints every page of the table within the printer's page range (fromPage/toPage; 0 = all).
// False when the printer cannot be opened.
bool printPrintTable(QPrinter& printer, const PrintTable& table);

} // namespace vt
