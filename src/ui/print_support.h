#pragma once

#include "session/print_settings.h"
#include "ui/grid/sheet_printing.h"

#include <QFont>
#include <QPageSize>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace vt {

// The page a print job uses, from the print settings of peizi.ini:
// - paper kind: 1 A3, 2 A4, 3 A5, 4 B4, 5 B5, 6 Letter, 7 Legal; 0 and any other value A4;
// - orientation: 0 portrait, 1 landscape;
// - margins in tenths of a millimetre (the default 50 is 5 mm), the printer's minimum at least;
// - first and last page: a page range when the last page is at least the first, else all pages.
// The scale and the page-number position are the sheet printer's (sheetPrintOptions).
void configurePrinter(QPrinter& printer, const PrintSettings& settings);
QPageSize::PageSizeId pageSizeOfPaperKind(int paperKind);
// The sheet printer's options from the settings: scale and page-number position.
SheetPrintOptions sheetPrintOptions(const PrintSettings& settings, bool fitToWidth);

// Prints plain text (the main window's report text box) over as many pages as it needs, within
// the printer's margins and page range. False when the printer cannot be opened.
bool printText(QPrinter& printer, const QString& text, const QFont& font = QFont());

// The printing dialogs and the PDF output; `paint` draws the job on the printer it is given.
class PrintSupport {
public:
    using Paint = std::function<void(QPrinter&)>;

    // Shows the pages in the print preview; its print button prints them. True when printed.
    static bool printWithPreview(QWidget* parent, QPrinter& printer, const Paint& paint);
    static bool printWithPreview(QWidget* parent, const Paint& paint);
    // The page setup dialog; true when accepted, `printer` then holds the page chosen.
    static bool pageSetup(QWidget* parent, QPrinter& printer);
    // Prints into a PDF file. The file at `path` is replaced only by a complete new one; on a
    // failure it stays as it was and the answer is false.
    static bool printToPdf(const QString& path, const Paint& paint);
    static bool printToPdf(const QString& path, const PrintSettings& settings, const Paint& paint);
};

} // namespace vt
