#pragma once

#include "sheet/sheet.h"

#include <QList>
#include <functional>

class QPrinter;

namespace vt {

struct SheetPrintOptions {
    // true: the sheet is scaled to the page's full printable width (the receipt fills a printed
    // page width). false: sheet units are tenths of a millimetre printed at `scalePercent` (the
    // print table), shrunk only where the sheet is wider than the page.
    bool fitToWidth = true;
    int scalePercent = 100;
    // 0 none, 1–3 top left/centre/right, 4–6 bottom left/centre/right.
    int pageNumberPosition = 0;
};

// The rows a printed page holds (1-based, inclusive); the sheet's header rows head every page
// and are not counted here, except on the first page, which starts at row 1.
struct SheetPage {
    int firstRow = 1;
    int lastRow = 0;
    friend bool operator==(const SheetPage&, const SheetPage&) = default;
};

// Splits the rows over pages `pageHeight` high, at `scale` device units per sheet unit: as many
// whole rows as fit, at least one per page.
QList<SheetPage> paginateSheet(const Sheet& sheet, double scale, double pageHeight);

// Calls `paint` with the index (0-based) of every page of `pageCount` that the printer's page
// range takes in (fromPage/toPage, 1-based; 0 = open), starting a new sheet of paper before each
// page but the first.
void forEachPrintedPage(QPrinter& printer, int pageCount, const std::function<void(int)>& paint);

// Prints the sheet with the painter of paintSheet, on as many pages as its rows need, within the
// printer's page range (fromPage/toPage; 0 = all). False when the printer cannot be opened.
bool printSheet(QPrinter& printer, const Sheet& sheet, const SheetPrintOptions& options = {});

} // namespace vt
