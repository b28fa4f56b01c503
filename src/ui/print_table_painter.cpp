/*
 * Draws a print table page by page on a painter and sends it to a printer. The table gives its
 * rectangles in units of its own page, and painting scales them to the paper rectangle passed in.
 * For printing that rectangle starts at (0, 0), so the printer must first be set to the full sheet
 * by configurePrintTablePrinter().
 */
#include "ui/print_table_painter.h"

#include "ui/grid/sheet_painter.h"
#include "ui/grid/sheet_printing.h"
#include "ui/grid/sheet_style.h"
#include "ui/print_support.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>

namespace vt {

void paintPrintTablePage(QPainter& painter, const PrintTable& table, int index,
                         const QRectF& paper) {
    if (index < 0 || index >= table.pageCount() || paper.isEmpty())
        return;
    const QSize page = table.pageSize();
    // One scale serves both directions: a page 1000 wide on paper 5000 pixels wide gives 5, so a
    // left edge of 100 lands at 500.
    const double scale = paper.width() / page.width();
    const auto onDevice = [&](const QRect& r) {
        return QRectF(paper.left() + r.left() * scale, paper.top() + r.top() * scale,
                      r.width() * scale, r.height() * scale);
    };
    const Sheet sheet = table.pageSheet(index);
    paintSheet(painter, sheet, onDevice(table.tableRect(index)));

    const QRect numberRect = table.pageNumberRect(index);
    if (numberRect.isEmpty())
        return;
    painter.save();
    QFont font;
    const double pixels = PrintTable::kCellFontSize * scale;
    // Turns device pixels into points: 50 pixels at 600 dpi are 6 points. The lower limit keeps
    // the size above zero, as Qt requires.
    font.setPointSizeF(qMax(0.5, pixels * 72.0 / painter.device()->logicalDpiY()));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(onDevice(numberRect), table.pageNumberAlignment(), QString::number(index + 1));
    painter.restore();
}

void configurePrintTablePrinter(QPrinter& printer, const PrintSettings& setup) {
    configurePrinter(printer, setup);
    // Has to follow configurePrinter(), which switches full page off.
    printer.setFullPage(true);
}

bool printPrintTable(QPrinter& printer, const PrintTable& table) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF paper(QPointF(0, 0), printer.paperRect(QPrinter::DevicePixel).size());
    forEachPrintedPage(printer, table.pageCount(),
                       [&](int i) { paintPrintTablePage(painter, table, i, paper); });
    return painter.end();
}

} // namespace vt
