#pragma once

#include "session/print_settings.h"
#include "sheet/sheet.h"
#include "sheet/sheet_source.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

namespace vt {

// The print table of a list: the list laid out as a report (title, the office line with the date,
// the column headings, the data rows, the "合计" row and the reviewer line) on pages of the paper
// that the page setup record names. Lengths are tenths of a millimetre.
//
// Rows of the print table (1-based): 1 title, 2 office line, 3 headings (the three header rows
// that head every page), then one row per record of the list but its last, then the totals row
// (the list's last record is its totals row) and the reviewer row. The cells of the data rows are
// read from the list only when a page needs them, so a list of any length is laid out at once;
// only the column widths take one pass over the list.
//
// Pages go across before down: when the columns are wider than the paper, each band of columns
// that fits gets a page of its own, and the bands of one run of rows follow each other.
class PrintTable {
public:
    // Whether the list's last record is its totals row (the table browser's lists) or a record
    // like the others (the all-fields list).
    enum class ListTotals { LastRow, None };

    static constexpr int kTitleRowHeight = 150;
    static constexpr int kHeadingRowHeight = 80;
    // Rows 2, the data rows, the totals and reviewer rows.
    static constexpr int kRowHeight = 59;
    static constexpr int kTitleFontSize = 80;
    static constexpr int kHeadingFontSize = 45;
    // The print grid's own font size, used by every other cell.
    static constexpr int kCellFontSize = 30;
    static constexpr int kHeaderRows = 3;
    // Wider than this, the table goes on landscape paper.
    static constexpr int kLandscapeWidth = 1960;

    // Lays `list` out (its last row is its totals row) with today's long date `dateText`, and
    // fills the page setup record `setup`: paper code 2, the orientation and the left and right
    // margins from the table's width, top 170 and bottom 180, and the page number at the bottom
    // centre when the table cannot fit one page. The other slots keep their values.
    PrintTable(std::shared_ptr<const SheetSource> list, const QString& dateText,
               PrintSettings& setup, ListTotals totals = ListTotals::LastRow);

    int columns() const { return columns_; }
    int rows() const { return reviewerRow(); }
    int totalsRow() const { return totalsRow_; }
    int reviewerRow() const { return totalsRow_ + 1; }
    const QList<int>& columnWidths() const { return widths_; }
    int tableWidth() const;
    int rowHeight(int row) const;
    // The cell as it prints; merged areas hold their text in their first cell.
    SheetCell cell(int row, int column) const;
    // The merges of the table: the title, the two halves of the office line, the reviewer row.
    QList<SheetSpan> spans() const;

    // The title's font (cell (1, 1)).
    const QString& titleFont() const { return titleFont_; }
    int titleSize() const { return titleSize_; }
    void setTitleFont(const QString& family);
    void setTitleSize(int size);

    // The page setup record as applied (what the paper accepted).
    const PrintSettings& setup() const { return setup_; }
    // 0 none, 1–3 top left/centre/right, 4–6 bottom left/centre/right.
    void setPageNumberPosition(int position);

    // The paper, by paper code and orientation.
    QSize pageSize() const;
    int pageCount() const;
    // Page `index` (0-based): the rows under its header rows and its band of columns.
    struct Page {
        int firstRow = 0; // the first row after the header rows (page 1: row 4)
        int lastRow = -1;
        int firstColumn = 1;
        int lastColumn = 0;
        friend bool operator==(const Page&, const Page&) = default;
    };
    Page page(int index) const;
    // The rows of page `index` as a sheet to paint: the header rows, then the page's rows, in its
    // band of columns (merges cut to the band, a column wider than the paper cut to its width).
    Sheet pageSheet(int index) const;
    // Where pageSheet(index) lies on the paper.
    QRect tableRect(int index) const;
    // Where the page number of page `index` goes and how it is aligned (Qt::Alignment flags);
    // an empty rectangle while there is no page number.
    QRect pageNumberRect(int index) const;
    int pageNumberAlignment() const;

    // The paper size by paper code (portrait): 1 A3, 2 A4, 3 A5, 4 B4, 5 B5, 6 Letter, 7 Legal,
    // any other A4.
    static QSize paperSize(int paperCode);

private:
    struct Band {
        int first = 1;
        int last = 0;
        int width = 0;
    };
    void measureColumns();
    void widen(int column, const QString& text, int fontSize);
    void widen(int column, int bytes, int fontSize);
    void applySetup(PrintSettings& setup);
    void applyPageSetup();
    void paginate();
    int printableWidth() const;
    QString listText(int listRow, int column) const;
    // The first and last row after the header rows on the run of rows `run` (0-based).
    std::pair<int, int> runRows(int run) const;

    std::shared_ptr<const SheetSource> list_;
    QString dateText_;
    int columns_ = 0;
    int listRows_ = 0;
    int listTotalsRow_ = 0; // 0: the list has no totals row
    int totalsRow_ = 4;
    QList<int> widths_;
    QString titleFont_;
    int titleSize_ = kTitleFontSize;
    PrintSettings setup_;
    QList<Band> bands_;
    int rowsPerPage_ = 1;
    int runs_ = 1;
};

} // namespace vt
