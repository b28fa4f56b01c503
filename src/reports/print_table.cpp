/*
 * Lays a list out as a printed table of title, date line, headings, data, totals and reviewer
 * line, and cuts it into pages. Column widths are measured first, because orientation, side
 * margins and the bands of columns follow from them; a later change of the page number position
 * paginates again. Cells are worked out from the list when asked for, and pageSheet gathers those
 * of one page into a sheet. Lengths are in tenths of a millimetre.
 */
#include "reports/print_table.h"

#include <cmath>
#include <limits>

namespace vt {

namespace {

const QString kTitle = QStringLiteral("Meretonxx供气公司报表");
const QString kOffice = QStringLiteral("制表：财务室");
const QString kDatePrefix = QStringLiteral("日期：");
const QString kTotals = QStringLiteral("合计");
const QString kReviewer =
    QStringLiteral("    ") +
    QStringLiteral("                                                  报表审核：    ");
const QString kTitleFont = QStringLiteral("宋体");

// Takes the default branch of paperSize, 210 by 297 mm.
constexpr int kPaperCode = 2;
constexpr int kTopMargin = 170;
constexpr int kBottomMargin = 180;
// Positions 1 to 3 are top left, centre and right, 4 to 6 the same at the bottom; 0 prints no
// number.
constexpr int kBottomCentre = 5;
// Alignment codes of the grid: horizontal position, vertically centred.
constexpr int kCentred = 0x0084; // Qt::AlignCenter
constexpr int kLeft = 0x0081;    // Qt::AlignLeft | Qt::AlignVCenter
constexpr int kRight = 0x0082;   // Qt::AlignRight | Qt::AlignVCenter
constexpr double kTolerance = 0.0000001;

} // namespace

PrintTable::PrintTable(std::shared_ptr<const SheetSource> list, const QString& dateText,
                       PrintSettings& setup, ListTotals totals)
    : list_(std::move(list)), dateText_(dateText), titleFont_(kTitleFont) {
    // Without a list there are 0 columns, and the loops and checks on columns_ then keep list_
    // from being dereferenced.
    columns_ = list_ ? list_->columns() : 0;
    listRows_ = list_ && columns_ > 0 ? list_->rows() : 0;
    // The list's last record becomes the totals row; an empty list still gets one. A list
    // without a totals row prints all its records, under an empty "合计" row.
    listTotalsRow_ = totals == ListTotals::LastRow ? listRows_ : 0;
    // Of 10 records with a totals record, 9 are data and the totals row is kHeaderRows + 10;
    // without one, all 10 are data and it is kHeaderRows + 11.
    const int dataRows = listTotalsRow_ > 0 ? listRows_ - 1 : listRows_;
    totalsRow_ = kHeaderRows + 1 + qMax(0, dataRows);
    // Must run before applySetup, which picks orientation and margins by the table's width.
    measureColumns();
    applySetup(setup);
}

// Row 0 gives an empty text, which a listTotalsRow_ of 0 relies on.
QString PrintTable::listText(int listRow, int column) const {
    if (!list_ || listRow < 1 || listRow > listRows_ || column < 1 || column > columns_)
        return {};
    return list_->text(listRow, column);
}

// ---- column widths ----

void PrintTable::widen(int column, const QString& text, int fontSize) {
    widen(column, textBytes(text), fontSize);
}

// A text of `bytes` GBK bytes in a font of size S needs b = ⌊S × bytes / 2⌋, and 56 % and 36
// more; the width only ever grows.
void PrintTable::widen(int column, int bytes, int fontSize) {
    const int b = int(std::floor(double(fontSize) * bytes / 2.0));
    const double needed = b + 0.56 * b + 36;
    int& width = widths_[column - 1];
    // Size 10 and 9 bytes give b = 45 and 45 + 25.2 + 36 = 106.2, so the width becomes 106.
    // Measuring the same text again leaves it at 106.
    if (needed - width > kTolerance)
        width = int(std::floor(needed));
}

void PrintTable::measureColumns() {
    widths_ = QList<int>(columns_, 0);
    for (int c = 1; c <= columns_; ++c)
        widen(c, list_->heading(c), kHeadingFontSize);
    // Every data record, in one pass.
    const QList<int> widest =
        list_ ? list_->widestTexts(1, totalsRow_ - kHeaderRows - 1) : QList<int>();
    for (int c = 1; c <= qMin(columns_, int(widest.size())); ++c)
        widen(c, widest.at(c - 1), kCellFontSize);
    if (columns_ >= 2)
        widen(2, kTotals, kCellFontSize);
    // The totals row prints just the caption and columns 3 and 4, so other texts of the totals
    // record do not widen their columns.
    for (int c : {3, 4})
        if (c <= columns_)
            widen(c, listText(listTotalsRow_, c), kCellFontSize);
}

int PrintTable::tableWidth() const {
    // Added up in 64 bits and capped, so that very wide lists cannot overflow int.
    qint64 total = 0;
    for (int w : widths_)
        total += w;
    return int(qMin<qint64>(total, std::numeric_limits<int>::max()));
}

// ---- page setup ----

QSize PrintTable::paperSize(int paperCode) {
    switch (paperCode) {
    case 1:
        return {2970, 4200};
    case 3:
        return {1480, 2100};
    case 4:
        return {2570, 3640};
    case 5:
        return {1820, 2570};
    case 6:
        return {2159, 2794};
    case 7:
        return {2159, 3556};
    default:
        return {2100, 2970};
    }
}

QSize PrintTable::pageSize() const {
    const QSize paper = paperSize(setup_.paperKind);
    return setup_.orientation == 1 ? paper.transposed() : paper;
}

// Takes the record as the paper accepts it: margins within the paper, a known page-number
// position, and the layout of the pages that follows from them.
void PrintTable::applyPageSetup() {
    setup_.orientation = setup_.orientation == 1 ? 1 : 0;
    const QSize page = pageSize();
    // Keeps each margin below half the length so that something printable remains: on 2100 the
    // limit is 1049, and two such margins leave 2. A negative margin becomes 0.
    const auto within = [](int margin, int length) { return qBound(0, margin, length / 2 - 1); };
    setup_.leftMargin = within(setup_.leftMargin, page.width());
    setup_.rightMargin = within(setup_.rightMargin, page.width());
    setup_.topMargin = within(setup_.topMargin, page.height());
    setup_.bottomMargin = within(setup_.bottomMargin, page.height());
    setup_.pageNumberPosition = qBound(0, setup_.pageNumberPosition, 6);
    paginate();
}

void PrintTable::applySetup(PrintSettings& setup) {
    setup_ = setup;
    setup_.paperKind = kPaperCode;
    setup_.orientation = 1;
    const int width = tableWidth();
    setup_.leftMargin = 0;
    setup_.rightMargin = 0;
    setup_.topMargin = kTopMargin;
    setup_.bottomMargin = kBottomMargin;
    applyPageSetup();
    if (setup_.paperKind == kPaperCode) {
        // A table narrower than kLandscapeWidth turns to portrait; one of exactly that width stays
        // landscape.
        if (setup_.orientation == 0 && width > kLandscapeWidth)
            setup_.orientation = 1;
        else if (setup_.orientation == 1 && width < kLandscapeWidth)
            setup_.orientation = 0;
        applyPageSetup();
    }
    // Centred across the paper.
    const int side = int(std::floor((pageSize().width() - double(width)) / 2.0));
    setup_.leftMargin = side;
    setup_.rightMargin = side;
    // A table too tall by this measure gets its page number at the bottom centre; otherwise the
    // caller's position stands. The product is 64-bit so that long lists cannot overflow it.
    if (pageSize().height() < qint64(kRowHeight) * totalsRow_ + 112)
        setup_.pageNumberPosition = kBottomCentre;
    applyPageSetup();
    // Hands the settings actually used back to the caller.
    setup = setup_;
}

void PrintTable::setPageNumberPosition(int position) {
    setup_.pageNumberPosition = position;
    applyPageSetup();
}

// ---- pages ----

int PrintTable::printableWidth() const {
    return qMax(1, pageSize().width() - setup_.leftMargin - setup_.rightMargin);
}

void PrintTable::paginate() {
    // Bands of columns: all of them when they fit, else as many whole columns as fit per band
    // (a column wider than the paper alone, cut to its width).
    bands_.clear();
    const int available = printableWidth();
    Band band;
    for (int c = 1; c <= columns_; ++c) {
        const int w = widths_.at(c - 1);
        // A band is closed only once it holds a column, so a column wider than the paper still
        // gets a band. With 1000 available, widths 400, 500 and 300 give the bands 1 to 2 and 3.
        if (band.last >= band.first && band.width + w > available) {
            bands_ << band;
            // A last column one before the first marks the band as empty.
            band = Band{c, c - 1, 0};
        }
        band.last = c;
        band.width += qMin(w, available);
    }
    // Keeps at least one band even without columns, because page() divides by the number of bands.
    if (band.last >= band.first || bands_.isEmpty())
        bands_ << band;

    const int headerHeight = kTitleRowHeight + kRowHeight + kHeadingRowHeight;
    // The three header rows are repeated on every page, so their height comes off each.
    const int bodyHeight =
        pageSize().height() - setup_.topMargin - setup_.bottomMargin - headerHeight;
    rowsPerPage_ = qMax(1, bodyHeight / kRowHeight);
    const int bodyRows = rows() - kHeaderRows;
    // Rounds up: 45 body rows at 20 per page make 3 runs. Totals and reviewer rows count as body
    // rows.
    runs_ = qMax(1, (bodyRows + rowsPerPage_ - 1) / rowsPerPage_);
}

std::pair<int, int> PrintTable::runRows(int run) const {
    const int bodyRows = rows() - kHeaderRows;
    // Counted from 0 within the body; the return turns it into table rows. With 41 body rows at 20
    // per page, the runs are 0 to 19, 20 to 38 and 39 to 40, as the last run takes one row from
    // the run before it.
    int first = run * rowsPerPage_;
    int last = qMin(bodyRows, first + rowsPerPage_) - 1;
    // The reviewer line is not left alone on the last page: the totals row goes with it.
    const bool lonely =
        runs_ >= 2 && rowsPerPage_ >= 2 && bodyRows - (runs_ - 1) * rowsPerPage_ == 1;
    if (lonely && run == runs_ - 2)
        --last;
    if (lonely && run == runs_ - 1)
        --first;
    return {kHeaderRows + 1 + first, kHeaderRows + 1 + last};
}

int PrintTable::pageCount() const {
    return runs_ * int(bands_.size());
}

PrintTable::Page PrintTable::page(int index) const {
    index = qBound(0, index, pageCount() - 1);
    // Pages go across the bands before moving down: with 2 bands, pages 0 and 1 show the same
    // rows, and page 2 starts the next run.
    const Band& band = bands_.at(index % bands_.size());
    const auto [first, last] = runRows(index / int(bands_.size()));
    return Page{first, last, band.first, band.last};
}

int PrintTable::rowHeight(int row) const {
    if (row == 1)
        return kTitleRowHeight;
    if (row == 3)
        return kHeadingRowHeight;
    return kRowHeight;
}

SheetCell PrintTable::cell(int row, int column) const {
    SheetCell cell;
    cell.fontSize = kCellFontSize;
    cell.alignment = kLeft;
    if (row < 1 || row > rows() || column < 1 || column > columns_)
        return cell;
    // Splits the second row between office and date: with 7 columns the office has 1 to 3 and the
    // date 4 to 7. With one column half is 0, and the date takes column 1 because it is tested
    // first.
    const int half = columns_ / 2;
    if (row == 1) {
        cell.alignment = kCentred;
        cell.bold = true;
        if (column == 1) {
            cell.text = kTitle;
            cell.fontSize = titleSize_;
            cell.fontName = titleFont_;
        }
    } else if (row == 2) {
        cell.bold = true;
        if (column == half + 1) {
            cell.text = kDatePrefix + dateText_;
            cell.alignment = kRight;
        } else if (column == 1) {
            cell.text = kOffice;
        } else if (column > half) {
            cell.alignment = kRight;
        }
    } else if (row == 3) {
        cell.text = list_->heading(column);
        cell.alignment = kCentred;
        cell.fontSize = kHeadingFontSize;
        cell.bold = true;
    } else if (row < totalsRow_) {
        cell.text = listText(row - kHeaderRows, column);
    } else if (row == totalsRow_) {
        // The caption is fixed here, so the list's own text in that column is not printed.
        if (column == 2)
            cell.text = kTotals;
        else if (column == 3 || column == 4)
            cell.text = listText(listTotalsRow_, column);
    } else if (column == 1) {
        cell.text = kReviewer;
    }
    if (row >= 3 && row <= totalsRow_)
        cell.borders = BorderBox;
    return cell;
}

QList<SheetSpan> PrintTable::spans() const {
    QList<SheetSpan> spans;
    if (columns_ == 0)
        return spans;
    const int half = columns_ / 2;
    spans << SheetSpan{1, 1, 1, columns_};
    // With a single column the office part would be 0 columns wide, so it gets no span.
    if (half >= 1)
        spans << SheetSpan{2, 1, 1, half};
    spans << SheetSpan{2, half + 1, 1, columns_ - half};
    spans << SheetSpan{reviewerRow(), 1, 1, columns_};
    return spans;
}

void PrintTable::setTitleFont(const QString& family) {
    if (!family.isEmpty())
        titleFont_ = family;
}

void PrintTable::setTitleSize(int size) {
    if (size > 0)
        titleSize_ = size;
}

Sheet PrintTable::pageSheet(int index) const {
    const Page p = page(index);
    const int bodyRows = qMax(0, p.lastRow - p.firstRow + 1);
    const int width = qMax(0, p.lastColumn - p.firstColumn + 1);
    Sheet sheet(kHeaderRows + bodyRows, width);
    sheet.headerRows = kHeaderRows;
    const int available = printableWidth();
    // Cut to the same width as in paginate, so the columns add up to the band's width.
    for (int c = 0; c < width; ++c)
        sheet.columnWidths[c] = qMin(widths_.at(p.firstColumn - 1 + c), available);
    // The header rows map to themselves; sheet row 4, the first below them, is the page's first
    // body row.
    const auto tableRow = [&](int r) { return r <= kHeaderRows ? r : p.firstRow + r - 4; };
    for (int r = 1; r <= sheet.rows(); ++r) {
        const int row = tableRow(r);
        sheet.rowHeights[r - 1] = rowHeight(row);
        for (int c = 1; c <= width; ++c)
            sheet.cell(r, c) = cell(row, p.firstColumn + c - 1);
    }
    // Merges cut to the band; a merge that starts left of the band keeps its text at the band's
    // first column.
    for (const SheetSpan& s : spans()) {
        const int first = qMax(s.column, p.firstColumn);
        const int last = qMin(s.column + s.columns - 1, p.lastColumn);
        if (first > last)
            continue;
        int r = s.row;
        if (s.row > kHeaderRows) {
            // A merge below the header, here the reviewer line, belongs to the one run of rows
            // that holds it.
            if (s.row < p.firstRow || s.row > p.lastRow)
                continue;
            r = kHeaderRows + s.row - p.firstRow + 1;
        }
        const int c = first - p.firstColumn + 1;
        // For a date merged over columns 4 to 7 and a band starting at 6, the text of column 4 is
        // copied to the band's first column, since column 4 itself is not on this page.
        if (first != s.column)
            sheet.cell(r, c) = cell(s.row, s.column);
        sheet.merge(r, c, 1, last - first + 1);
    }
    return sheet;
}

QRect PrintTable::tableRect(int index) const {
    const Band& band = bands_.at(qBound(0, index, pageCount() - 1) % bands_.size());
    const Page p = page(index);
    int height = kTitleRowHeight + kRowHeight + kHeadingRowHeight;
    for (int r = p.firstRow; r <= p.lastRow; ++r)
        height += rowHeight(r);
    // Centres each band on its own, so a narrow last band does not sit at the left margin.
    const int left = setup_.leftMargin + qMax(0, printableWidth() - band.width) / 2;
    return QRect(left, setup_.topMargin, band.width, height);
}

QRect PrintTable::pageNumberRect(int index) const {
    const int position = setup_.pageNumberPosition;
    if (position < 1 || position > 6)
        return {};
    const QRect table = tableRect(index);
    // The number gets the strip of the top or bottom margin, as wide as the page's table. A margin
    // of 0 leaves it no height.
    if (position <= 3)
        return QRect(table.left(), 0, table.width(), setup_.topMargin);
    const int bottom = setup_.bottomMargin;
    return QRect(table.left(), pageSize().height() - bottom, table.width(), bottom);
}

int PrintTable::pageNumberAlignment() const {
    // Top and bottom positions share their alignment: 2 and 5 both give remainder 1, centred.
    // Position 0 is treated as 1, though pageNumberRect is empty for it.
    switch ((qBound(1, setup_.pageNumberPosition, 6) - 1) % 3) {
    case 0:
        return kLeft;
    case 1:
        return kCentred;
    default:
        return kRight;
    }
}

} // namespace vt
