#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace vt {

// The texts of a grid that are too many to lay out as a Sheet: the grid asks for the cells it
// shows, when it shows them. Rows and columns are 1-based; the headings are the column captions
// above row 1 (the field names of a list table) and are not a row of their own.
class SheetSource {
public:
    virtual ~SheetSource() = default;
    virtual int rows() const = 0;
    virtual int columns() const = 0;
    virtual QString heading(int column) const = 0;
    virtual QString text(int row, int column) const = 0;
    // Changes a cell; false when the source refuses (the cell keeps its text).
    virtual bool setText(int row, int column, const QString& text) = 0;
    // The sum of a column over rows from..to (1-based, inclusive): every text counts as the
    // number it reads as, text that is no number as 0. Sources with a quicker way override it.
    virtual double sum(int column, int fromRow, int toRow) const;
    // Hands the texts of rows from..to (1-based, inclusive, clamped), one row at a time in order,
    // to `visit`, which may stop the walk by returning false; false when stopped. For walks over
    // every cell (the exports); sources with a quicker way than text() per cell override it.
    virtual bool
    readRows(int fromRow, int toRow,
             const std::function<bool(int row, const QList<QString>& texts)>& visit) const;
    // The widest text of every column over rows fromRow..toRow (1-based, inclusive), in
    // textBytes. Sources with a quicker way override it.
    virtual QList<int> widestTexts(int fromRow, int toRow) const;
};

// The width of a text in GBK bytes, counted rather than encoded (a pass over a whole list measures
// every text): one byte for ASCII, two for any other character (a surrogate pair counts four).
int textBytes(const QString& text);

// A source that holds its texts in memory (a grid file once opened).
class MemorySheetSource : public SheetSource {
public:
    MemorySheetSource() = default;
    MemorySheetSource(int rows, const QStringList& headings);

    int rows() const override { return rows_; }
    int columns() const override { return int(headings_.size()); }
    QString heading(int column) const override;
    QString text(int row, int column) const override;
    bool setText(int row, int column, const QString& text) override;

private:
    int rows_ = 0;
    QStringList headings_;
    QList<QString> texts_; // row by row
};

// source.sum(column, fromRow, toRow).
double sumColumn(const SheetSource& source, int column, int fromRow, int toRow);

} // namespace vt
