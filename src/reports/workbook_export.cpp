#include "reports/workbook_export.h"

#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <xlsxwriter.h>

namespace vt {

namespace {

// The most characters a spreadsheet cell holds.
constexpr qsizetype kCellCharacters = 32767;
constexpr int kDefaultWidth = 320; // tenths of a millimetre
constexpr lxw_row_t kMaxRows = 1048576;

// The UTF-8 form of a cell's text, line ends as the line breaks of a cell ("\n"), cut to what a
// cell holds (never inside a character).
QByteArray cellText(const QString& original) {
    QString text = original;
    if (text.contains(u'\r')) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
    }
    if (text.size() <= kCellCharacters)
        return text.toUtf8();
    qsizetype characters = 0;
    qsizetype end = 0;
    while (end < text.size() && characters < kCellCharacters) {
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        ++characters;
    }
    return QStringView(text).left(end).toUtf8();
}

// Width in pixels at 96 dots per inch of a length in tenths of a millimetre.
uint32_t pixels(int tenthsOfMillimetre) {
    return uint32_t(qMax(0, tenthsOfMillimetre) * 96 / 254);
}

class Workbook {
public:
    explicit Workbook(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE; // rows go to disk as they are written
        book_ = workbook_new_opt(name.constData(), &options);
        if (!book_)
            return;
        sheet_ = workbook_add_worksheet(book_, nullptr);
        heading_ = workbook_add_format(book_);
        text_ = workbook_add_format(book_);
        date_ = workbook_add_format(book_);
        if (!sheet_ || !heading_ || !text_ || !date_)
            return;
        format_set_bold(heading_);
        format_set_num_format(heading_, "@");
        format_set_num_format(text_, "@");
        format_set_num_format(date_, "yyyy\"年\"m\"月\"d\"日\"");
        ready_ = true;
    }
    ~Workbook() {
        if (book_)
            lxw_workbook_free(book_); // a workbook never closed writes nothing
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    bool isReady() const { return ready_; }
    lxw_worksheet* sheet() const { return sheet_; }

    bool text(lxw_row_t row, lxw_col_t column, const QString& value, bool heading = false) {
        if (value.isEmpty())
            return !heading || worksheet_write_blank(sheet_, row, column, heading_) == LXW_NO_ERROR;
        const QByteArray utf8 = cellText(value);
        return worksheet_write_string(sheet_, row, column, utf8.constData(),
                                      heading ? heading_ : text_) == LXW_NO_ERROR;
    }
    bool number(lxw_row_t row, lxw_col_t column, double value) {
        return worksheet_write_number(sheet_, row, column, value, nullptr) == LXW_NO_ERROR;
    }
    bool date(lxw_row_t row, lxw_col_t column, const QDate& value) {
        return worksheet_write_number(sheet_, row, column, spreadsheetSerial(value), date_) ==
               LXW_NO_ERROR;
    }
    // Writes the file; the workbook is gone afterwards, whatever the outcome.
    bool close() {
        lxw_workbook* book = book_;
        book_ = nullptr;
        return workbook_close(book) == LXW_NO_ERROR;
    }

private:
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* heading_ = nullptr;
    lxw_format* text_ = nullptr;
    lxw_format* date_ = nullptr;
    bool ready_ = false;
};

bool writeCell(Workbook& book, lxw_row_t row, lxw_col_t column, CellKind kind,
               const QString& text) {
    switch (kind) {
    case CellKind::Number:
        if (const std::optional<double> value = cellNumber(text))
            return book.number(row, column, *value);
        break;
    case CellKind::Date:
        if (const QDate day = cellDate(text); day.isValid())
            return book.date(row, column, day);
        break;
    case CellKind::Text:
        break;
    }
    return book.text(row, column, text);
}

} // namespace

ExportResult writeWorkbook(const QString& path, const SheetSource& texts,
                           const QList<CellKind>& kinds, const QList<int>& columnWidths,
                           const ExportProgress& progress) {
    const int rows = texts.rows();
    const int columns = texts.columns();
    if (qint64(rows) + 1 > qint64(kMaxRows) || columns > LXW_COL_MAX)
        return ExportResult::Failed;
    // The workbook is written under a name of its own beside the target.
    QTemporaryFile work(path + QStringLiteral(".XXXXXX"));
    if (!work.open())
        return ExportResult::Failed;
    work.close();
    const QString workPath = work.fileName();

    Workbook book(workPath);
    if (!book.isReady())
        return ExportResult::Failed;
    lxw_worksheet* sheet = book.sheet();
    for (int c = 1; c <= columns; ++c) {
        const int width = c <= columnWidths.size() ? columnWidths.at(c - 1) : kDefaultWidth;
        worksheet_set_column_pixels(sheet, lxw_col_t(c - 1), lxw_col_t(c - 1), pixels(width),
                                    nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    bool ok = true;
    for (int c = 1; c <= columns && ok; ++c)
        ok = book.text(0, lxw_col_t(c - 1), texts.heading(c), true);
    int done = 0;
    bool cancelled = false;
    if (ok) {
        texts.readRows(1, rows, [&](int r, const QList<QString>& row) {
            for (int c = 1; c <= columns && ok; ++c)
                ok = writeCell(book, lxw_row_t(r), lxw_col_t(c - 1), kindOf(kinds, c),
                               row.at(c - 1));
            done = r;
            if (ok && progress && !progress(r, rows))
                cancelled = true;
            return ok && !cancelled;
        });
    }
    if (cancelled)
        return ExportResult::Cancelled;
    ok = ok && done == rows;
    if (!ok || !book.close() || !syncFile(workPath))
        return ExportResult::Failed;
    QFile::setPermissions(workPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                        QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    if (!renameReplacing(workPath, path))
        return ExportResult::Failed;
    work.setAutoRemove(false);
    syncFolder(QFileInfo(path).absolutePath());
    return ExportResult::Written;
}

} // namespace vt
