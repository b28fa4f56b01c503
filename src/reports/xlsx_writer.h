#pragma once

#include "platform/zip_writer.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QStringView>

namespace vt {

// A one-sheet Office Open XML workbook streamed into a zip as its cells come: the fixed parts
// first, then the sheet's XML row by row, deflated on the way (ZipWriter), so that a sheet of any
// size goes out in bounded memory. Texts are inline strings (no shared-string table to hold), in
// UTF-8, with "&", "<" and ">" escaped, control characters as the _xHHHH_ escapes of the format
// (and a literal "_xHHHH_" kept by escaping its underscore); a lone surrogate becomes U+FFFD.
//
// Use: begin, then for each row beginRow, its cells left to right, endRow; then finish.
class XlsxWriter {
public:
    // The cell styles of the sheet: general, the bold text of a header row, text kept as text
    // (number format "@"), a day as "2008年9月8日".
    enum class Style { General = 0, Heading = 1, Text = 2, Date = 3 };

    // The most characters a cell holds; longer texts are cut there (never inside a character).
    static constexpr qsizetype kCellCharacters = 32767;
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

    XlsxWriter(QIODevice& out, ZipWriter::Options options);

    // Writes the fixed parts and the sheet's opening: one column per width (in pixels at 96 dots
    // per inch), and the first `frozenRows` rows frozen.
    bool begin(const QList<int>& columnPixels, int frozenRows);
    // Rows are numbered from 1, in ascending order; columns too.
    void beginRow(int row);
    // An empty text writes nothing, except in the heading style (a blank cell, bold like the rest
    // of its row).
    void text(int column, QStringView text, Style style);
    void number(int column, double value, Style style = Style::General);
    bool endRow();
    // Ends the sheet and the archive.
    bool finish();

private:
    void cellStart(int column, Style style);
    void appendText(QStringView text);
    bool flush();

    ZipWriter zip_;
    QByteArray xml_;
    QList<QByteArray> columnNames_;
    QByteArray row_;
    bool ok_ = true;
};

} // namespace vt
