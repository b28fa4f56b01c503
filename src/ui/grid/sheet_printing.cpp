/*
 * Works out one scale for the whole print, splits the sheet into runs of rows that fit a page at
 * that scale, and draws each run with the header rows repeated above it. The split is pure
 * arithmetic on row heights, so it must get the scale used for drawing and the height left after
 * the page number band and one rule. The page loop then picks the pages to draw and advances the
 * printer between them.
 */
#include "ui/grid/sheet_printing.h"

#include "ui/grid/sheet_painter.h"
#include "ui/grid/sheet_style.h"

#include <QPainter>
#include <QPrinter>

namespace vt {

namespace {

constexpr double kMillimetresPerInch = 25.4;
// The band that holds a page number, in millimetres.
constexpr double kPageNumberBand = 6.0;

void drawPageNumber(QPainter& painter, int position, int number, const QRectF& band) {
    // Positions 1 to 3 run from left to right, and 4 to 6 do so again: 5 gives (5 - 1) % 3 = 1,
    // the centre.
    const int column = (position - 1) % 3;
    const Qt::Alignment horizontal = column == 0   ? Qt::AlignLeft
                                     : column == 1 ? Qt::AlignHCenter
                                                   : Qt::AlignRight;
    QFont font;
    font.setPointSizeF(9);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(band, horizontal | Qt::AlignVCenter, QString::number(number));
}

} // namespace

QList<SheetPage> paginateSheet(const Sheet& sheet, double scale, double pageHeight) {
    QList<SheetPage> pages;
    const int headers = qBound(0, sheet.headerRows, sheet.rows());
    const double headerHeight = double(sheetHeight(sheet, 1, headers)) * scale;
    int row = 1;
    while (row <= sheet.rows()) {
        // A page takes at least one row, even one taller than the page, so the loop always moves
        // on. With a page height of 100, a header of 20 and body rows of 30, page one holds rows 1
        // to 3 (80) and page two rows 4 and 5 under the repeated header (80).
        SheetPage page{row, row};
        // The first page holds the header rows as its first rows; later pages repeat them.
        double used = row == 1 ? 0 : headerHeight;
        used += qMax(0, sheet.rowHeights.at(row - 1)) * scale;
        while (page.lastRow < sheet.rows()) {
            const double next = qMax(0, sheet.rowHeights.at(page.lastRow)) * scale;
            // The tolerance keeps rounding in the sums from pushing out a row that fits exactly.
            if (used + next > pageHeight + 1e-6)
                break;
            used += next;
            ++page.lastRow;
        }
        // A first page of header rows alone leaves them nothing to head: take a body row too.
        if (page.lastRow <= headers && page.lastRow < sheet.rows() && row == 1)
            ++page.lastRow;
        pages << page;
        row = page.lastRow + 1;
    }
    return pages;
}

void forEachPrintedPage(QPrinter& printer, int pageCount, const std::function<void(int)>& paint) {
    // Zero leaves that end of the range open. For pages 2 to 3 of 4, page 2 is painted at once and
    // newPage comes only before page 3, so skipped pages leave no blank ones.
    const int from = printer.fromPage();
    const int to = printer.toPage();
    bool first = true;
    for (int i = 0; i < pageCount; ++i) {
        const int number = i + 1;
        if ((from > 0 && number < from) || (to > 0 && number > to))
            continue;
        if (!first)
            printer.newPage();
        first = false;
        paint(i);
    }
}

bool printSheet(QPrinter& printer, const Sheet& sheet, const SheetPrintOptions& options) {
    const qint64 totalWidth = sheetWidth(sheet);
    if (sheet.rows() == 0 || totalWidth <= 0)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Painter coordinates start at the printable area's top-left.
    const QRectF page(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
    const double dotsPerMm = printer.resolution() / kMillimetresPerInch;
    // One rule's width is kept back so that the outer rules lie on the page.
    const double roughScale = page.width() / double(totalWidth);
    const double rule = qMax(1.0, kRuleWidthUnits * roughScale);
    double scale = (page.width() - rule) / double(totalWidth);
    // A sheet unit is a tenth of a millimetre: at 254 dots per inch it is 1 dot at 100 percent and
    // 0.5 at 50. The fitting scale stays the upper limit, so the columns never outgrow the page
    // width.
    if (!options.fitToWidth)
        scale = qMin(scale, dotsPerMm / 10.0 * qMax(1, options.scalePercent) / 100.0);

    const int position = qBound(0, options.pageNumberPosition, 6);
    const double band = position > 0 ? kPageNumberBand * dotsPerMm : 0;
    const double top = position >= 1 && position <= 3 ? band : 0;
    const QList<SheetPage> pages = paginateSheet(sheet, scale, page.height() - band - rule);
    const int headers = qBound(0, sheet.headerRows, sheet.rows());
    const double width = double(totalWidth) * scale + rule;

    forEachPrintedPage(printer, int(pages.size()), [&](int i) {
        double y = top;
        if (pages[i].firstRow > 1 && headers > 0) {
            const double height = double(sheetHeight(sheet, 1, headers)) * scale;
            paintSheetRows(painter, sheet, 1, headers, QRectF(0, y, width, height + rule));
            // Advances without the rule, so that the body's top edge falls about on the header's
            // bottom edge.
            y += height;
        }
        const double height =
            double(sheetHeight(sheet, pages[i].firstRow, pages[i].lastRow)) * scale;
        paintSheetRows(painter, sheet, pages[i].firstRow, pages[i].lastRow,
                       QRectF(0, y, width, height + rule));
        if (position > 0) {
            const double bandTop = position <= 3 ? 0 : page.height() - band;
            // The number is the page's place in the whole sheet, even when only a range is
            // printed.
            drawPageNumber(painter, position, i + 1, QRectF(0, bandTop, page.width(), band));
        }
    });
    return painter.end();
}

} // namespace vt
