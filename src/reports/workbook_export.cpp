#include "reports/workbook_export.h"

#include "platform/files.h"
#include "reports/row_pipe.h"
#include "reports/xlsx_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace vt {

namespace {

constexpr int kDefaultWidth = 320; // tenths of a millimetre
// The deflate level of the workbook's parts: zlib's quickest (the sheet is XML, which even the
// quickest level packs to about a tenth), on two threads.
constexpr ZipWriter::Options kZipOptions = {1, 2};

// Width in pixels at 96 dots per inch of a length in tenths of a millimetre.
int pixels(int tenthsOfMillimetre) {
    return qMax(0, tenthsOfMillimetre) * 96 / 254;
}

void writeCell(XlsxWriter& book, int column, CellKind kind, const QString& text) {
    switch (kind) {
    case CellKind::Number:
        if (const std::optional<double> value = cellNumber(text)) {
            book.number(column, *value);
            return;
        }
        break;
    case CellKind::Date:
        if (const QDate day = cellDate(text); day.isValid()) {
            book.number(column, spreadsheetSerial(day), XlsxWriter::Style::Date);
            return;
        }
        break;
    case CellKind::Text:
        break;
    }
    book.text(column, text, XlsxWriter::Style::Text);
}

} // namespace

ExportResult writeWorkbook(const QString& path, const SheetSource& texts,
                           const QList<CellKind>& kinds, const QList<int>& columnWidths,
                           const ExportProgress& progress) {
    const int rows = texts.rows();
    const int columns = texts.columns();
    if (qint64(rows) + 1 > XlsxWriter::kMaxRows || columns > XlsxWriter::kMaxColumns)
        return ExportResult::Failed;
    // The workbook is written under a name of its own beside the target.
    QTemporaryFile work(path + QStringLiteral(".XXXXXX"));
    if (!work.open())
        return ExportResult::Failed;
    const QString workPath = work.fileName();

    QList<int> widths;
    for (int c = 1; c <= columns; ++c)
        widths << pixels(c <= columnWidths.size() ? columnWidths.at(c - 1) : kDefaultWidth);
    XlsxWriter book(work, kZipOptions);
    if (!book.begin(widths, 1))
        return ExportResult::Failed;
    book.beginRow(1);
    for (int c = 1; c <= columns; ++c)
        book.text(c, texts.heading(c), XlsxWriter::Style::Heading);
    if (!book.endRow())
        return ExportResult::Failed;
    // The rows are read on this thread and turned into the sheet's XML on another.
    const PipeEnd end = pipeRows(
        texts, 1, rows,
        [&](int r, const QList<QString>& row) {
            book.beginRow(r + 1);
            for (int c = 1; c <= columns; ++c)
                writeCell(book, c, kindOf(kinds, c), row.at(c - 1));
            return book.endRow();
        },
        [&](int r) { return !progress || progress(r, rows); });
    if (end == PipeEnd::Stopped)
        return ExportResult::Cancelled;
    if (end != PipeEnd::Done || !book.finish() || !work.flush() || !syncFile(workPath))
        return ExportResult::Failed;
    work.close();
    QFile::setPermissions(workPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                        QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    if (!renameReplacing(workPath, path))
        return ExportResult::Failed;
    work.setAutoRemove(false);
    syncFolder(QFileInfo(path).absolutePath());
    return ExportResult::Written;
}

} // namespace vt
