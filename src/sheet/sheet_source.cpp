/*
 * Holds grid texts in memory and supplies the default walks over a source: sum, row-by-row reading
 * and widest texts. These walks rely only on rows(), columns() and text(), and they clamp the row
 * range; an empty range gives 0, true or a list of zeros.
 */
#include "sheet/sheet_source.h"

#include "platform/numbers.h"

namespace vt {

// The list is sized from rows_, already raised to at least 0, which works because rows_ is
// declared before texts_.
MemorySheetSource::MemorySheetSource(int rows, const QStringList& headings)
    : rows_(qMax(0, rows)), headings_(headings), texts_(qsizetype(rows_) * headings.size()) {}

QString MemorySheetSource::heading(int column) const {
    return column >= 1 && column <= columns() ? headings_.at(column - 1) : QString();
}

QString MemorySheetSource::text(int row, int column) const {
    if (row < 1 || row > rows_ || column < 1 || column > columns())
        return {};
    return texts_.at(qsizetype(row - 1) * columns() + (column - 1));
}

bool MemorySheetSource::setText(int row, int column, const QString& text) {
    if (row < 1 || row > rows_ || column < 1 || column > columns())
        return false;
    // With 3 columns, row 2, column 1 lands at index 3.
    texts_[qsizetype(row - 1) * columns() + (column - 1)] = text;
    return true;
}

double SheetSource::sum(int column, int fromRow, int toRow) const {
    double total = 0;
    for (int row = qMax(1, fromRow); row <= qMin(toRow, rows()); ++row)
        total += textToNumber(text(row, column));
    return total;
}

bool SheetSource::readRows(
    int fromRow, int toRow,
    const std::function<bool(int row, const QList<QString>& texts)>& visit) const {
    // One list is refilled for every row and passed by reference, so a visitor that keeps the
    // texts must copy them.
    QList<QString> texts(columns());
    for (int row = qMax(1, fromRow); row <= qMin(toRow, rows()); ++row) {
        for (int c = 1; c <= columns(); ++c)
            texts[c - 1] = text(row, c);
        if (!visit(row, texts))
            return false;
    }
    return true;
}

QList<int> SheetSource::widestTexts(int fromRow, int toRow) const {
    QList<int> widest(columns(), 0);
    for (int row = qMax(1, fromRow); row <= qMin(toRow, rows()); ++row)
        for (int c = 1; c <= columns(); ++c)
            widest[c - 1] = qMax(widest[c - 1], textBytes(text(row, c)));
    return widest;
}

// For example, "户A1" counts 2 + 1 + 1 = 4.
int textBytes(const QString& text) {
    int bytes = 0;
    for (QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : 2;
    return bytes;
}

double sumColumn(const SheetSource& source, int column, int fromRow, int toRow) {
    return source.sum(column, fromRow, toRow);
}

} // namespace vt
