/*
 * Serves a list table to a grid as texts, with rows and columns counted from 1, and writes edited
 * cells and a totals row back. text() answers from cached blocks of rows, while readRows and
 * widestTexts read the table directly. The engine has one current table shared with other code, so
 * each access switches to this source's alias and back again. Whatever changes the table must also
 * keep `blocks_` and `rows_` in step, as setText and appendTotalsRow do. applyListDisplayNames is
 * separate and works on list files by path.
 */
#include "reports/list_table_source.h"

#include "platform/dates.h"
#include "platform/numbers.h"
#include "reports/list_sheet.h"
#include "store/program_files.h"

#include <QDir>

namespace vt {

namespace {

// Rows 1 to 256 form block 0, rows 257 to 512 block 1.
constexpr int kBlockRows = 256;
// Blocks kept in memory before the cache starts afresh.
constexpr int kMaxBlocks = 64;

const QString kTotalsCaption = QStringLiteral("合     计");

} // namespace

ListTableSource::ListTableSource(TableEngine& engine, const QString& alias)
    : engine_(engine), alias_(alias) {}

std::unique_ptr<ListTableSource> ListTableSource::open(TableEngine& engine, const QString& kvrPath,
                                                       const QString& alias) {
    const CurrentTableKeeper keeper(engine);
    // An alias already in use is refused: close() closes by alias and would otherwise take away a
    // table that belongs to someone else.
    if (engine.isOpen(alias) || !engine.open(kvrPath, alias))
        return nullptr;
    std::unique_ptr<ListTableSource> source(new ListTableSource(engine, alias));
    source->open_ = true;
    source->fields_ = engine.fields();
    source->rows_ = engine.recordCount();
    return source;
}

ListTableSource::~ListTableSource() {
    close();
}

void ListTableSource::close() {
    if (!open_)
        return;
    // Cleared first, so that a second call, such as the destructor's after an explicit close, does
    // nothing.
    open_ = false;
    const CurrentTableKeeper keeper(engine_);
    engine_.close(alias_);
    blocks_.clear();
    rows_ = 0;
    fields_.clear();
}

// The source's table is open while the source is, and the caller's table while the caller keeps
// it: switching between open tables cannot fail.
QString ListTableSource::enter() const {
    // The caller must hand this alias to leave(). Although const, the method changes the engine's
    // current table.
    const QString previous = engine_.currentAlias();
    std::ignore = engine_.setCurrent(alias_);
    return previous;
}

void ListTableSource::leave(const QString& previous) const {
    // An empty alias means that no table was current before; the source's table then stays
    // current.
    if (!previous.isEmpty())
        std::ignore = engine_.setCurrent(previous);
}

QString ListTableSource::heading(int column) const {
    return column >= 1 && column <= columns() ? fields_.at(column - 1).name : QString();
}

// Returns the texts of a block, reading them on first use. The reference points into the cache, so
// use it before asking for another block, which may clear the cache or move its contents.
const QList<QString>& ListTableSource::block(int index) const {
    auto found = blocks_.constFind(index);
    if (found != blocks_.constEnd())
        return *found;
    // The whole cache goes at once rather than the oldest block, which bounds it at 64 × 256 =
    // 16384 rows.
    if (blocks_.size() >= kMaxBlocks)
        blocks_.clear();
    QList<QString> texts;
    // In a table of 600 rows, block 2 runs from row 513 to row 600, not to 768.
    const int first = index * kBlockRows + 1;
    const int last = qMin(rows_, first + kBlockRows - 1);
    texts.reserve(qsizetype(qMax(0, last - first + 1)) * columns());
    QList<QString> row(columns());
    {
        const CurrentTableKeeper keeper(engine_);
        // A block that cannot be read shows empty.
        if (engine_.setCurrent(alias_))
            std::ignore = engine_.readRecords(first, last, [&](int, const RecordView& record) {
                // `row` is one buffer used for all records; recordTexts overwrites each column
                // before the texts are appended.
                recordTexts(record, row);
                texts += row;
                return true;
            });
    }
    // Fills up with empty texts what a broken-off read did not deliver, so that the position
    // arithmetic holds. A block that failed is cached like this too and stays empty until it is
    // dropped.
    texts.resize(qsizetype(qMax(0, last - first + 1)) * columns());
    return *blocks_.insert(index, texts);
}

void ListTableSource::recordTexts(const RecordView& record, QList<QString>& texts) const {
    for (int c = 1; c <= columns(); ++c) {
        const FieldType type = fields_.at(c - 1).type;
        texts[c - 1] = type == FieldType::Memo ? record.memo(c) : shownValue(record.value(c), type);
    }
}

bool ListTableSource::readRows(
    int fromRow, int toRow,
    const std::function<bool(int row, const QList<QString>& texts)>& visit) const {
    // A closed source can deliver no rows, so it succeeds only when the range asked for is empty.
    if (!open_)
        return fromRow > toRow;
    QList<QString> texts(columns());
    const QString previous = enter();
    bool stopped = false;
    const bool ok = engine_.readRecords(qMax(1, fromRow), qMin(toRow, rows_),
                                        [&](int row, const RecordView& record) {
                                            recordTexts(record, texts);
                                            // the walk lets go of the table while the caller works
                                            // (it may show progress)
                                            leave(previous);
                                            const bool goOn = visit(row, texts);
                                            // Back to the source's table before the engine reads
                                            // on. The alias returned is dropped, since the one to
                                            // restore at the end is `previous` from before the
                                            // walk.
                                            enter();
                                            // Noted separately, so that a walk the visitor ended
                                            // gives false whatever readRecords itself returns.
                                            stopped = !goOn;
                                            return goOn;
                                        });
    leave(previous);
    return ok && !stopped;
}

QString ListTableSource::text(int row, int column) const {
    if (!open_ || row < 1 || row > rows_ || column < 1 || column > columns())
        return {};
    const QList<QString>& texts = block((row - 1) / kBlockRows);
    // Blocks are stored row after row. With 8 columns, row 300 and column 3 lie in block 1 at 43 ×
    // 8 + 2 = 346.
    const qsizetype at = qsizetype((row - 1) % kBlockRows) * columns() + (column - 1);
    return at < texts.size() ? texts.at(at) : QString();
}

bool ListTableSource::setText(int row, int column, const QString& text) {
    if (!open_ || row < 1 || row > rows_ || column < 1 || column > columns())
        return false;
    const FieldType type = fields_.at(column - 1).type;
    QVariant value;
    switch (type) {
    case FieldType::Text:
        value = text;
        break;
    case FieldType::Int16:
        // Bounded while still a double, so that the conversion to int is always in range: "40000"
        // is stored as 32767, "12.7" as 12.
        value = int(qBound(-32768.0, integerPart(textToNumber(text)), 32767.0));
        break;
    case FieldType::Float:
        value = float(textToNumber(text));
        break;
    case FieldType::Double:
        value = textToNumber(text);
        break;
    case FieldType::DateTime: {
        // A blank cell stores day zero, which stands for an unset date. Other text that is no date
        // refuses the edit before the table is touched.
        if (text.trimmed().isEmpty()) {
            value = dayZero();
            break;
        }
        const std::optional<QDateTime> when = textToDate(text);
        if (!when)
            return false;
        value = *when;
        break;
    }
    case FieldType::Bytes:
    case FieldType::Memo:
        return false;
    }
    const QString previous = enter();
    engine_.goTo(row);
    const bool ok = engine_.write(column, value);
    // The text is read back from the table instead of taken from the input, so that the cache
    // shows what was stored: 32767 after "40000" in a 16-bit field.
    QString shown;
    if (ok)
        shown = shownValue(engine_.read(column), type);
    leave(previous);
    if (!ok)
        return false;
    auto found = blocks_.find((row - 1) / kBlockRows);
    // Only a block already in the cache needs the new text; one not yet read will get it from the
    // table.
    if (found != blocks_.end()) {
        const qsizetype at = qsizetype((row - 1) % kBlockRows) * columns() + (column - 1);
        if (at < found->size())
            (*found)[at] = shown;
    }
    return true;
}

double ListTableSource::sum(int column, int fromRow, int toRow) const {
    if (!open_ || column < 1 || column > columns())
        return 0;
    const FieldType type = fields_.at(column - 1).type;
    const int first = qMax(1, fromRow);
    const int last = qMin(toRow, rows_);
    double total = 0;
    const QString previous = enter();
    for (int row = first; row <= last; ++row) {
        const auto cached = blocks_.constFind((row - 1) / kBlockRows);
        // Rows in the cache are summed from their texts without going to the table. For numeric
        // fields both ways add the number as shown, so the sum does not depend on which blocks
        // happen to be cached.
        if (cached != blocks_.constEnd()) {
            const qsizetype at = qsizetype((row - 1) % kBlockRows) * columns() + (column - 1);
            total += at < cached->size() ? textToNumber(cached->at(at)) : 0;
            continue;
        }
        engine_.goTo(row);
        switch (type) {
        case FieldType::Int16:
        case FieldType::Float:
        case FieldType::Double:
            // The number as shown, so that the sum agrees with the texts in the grid.
            total += textToNumber(shownValue(engine_.read(column), type));
            break;
        case FieldType::Text:
            total += textToNumber(engine_.read(column).toString());
            break;
        case FieldType::Memo:
            total += textToNumber(engine_.readMemo(column));
            break;
        default:
            break;
        }
    }
    leave(previous);
    return total;
}

// Gives the largest text width of each column over the rows, in the bytes that textBytes counts;
// all zeros for a closed source or an empty range.
QList<int> ListTableSource::widestTexts(int fromRow, int toRow) const {
    QList<int> widest(columns(), 0);
    const int first = qMax(1, fromRow);
    const int last = qMin(toRow, rows_);
    if (!open_ || first > last)
        return widest;
    // An unset date shows as an empty cell and must count as width 0, not as the long date of day
    // zero.
    const QDate unset = dayZero().date();
    const QString previous = enter();
    engine_.goTo(first);
    for (int row = first; row <= last && !engine_.atEnd(); ++row, engine_.skip()) {
        for (int c = 1; c <= columns(); ++c) {
            const FieldType type = fields_.at(c - 1).type;
            int bytes = 0;
            if (type == FieldType::DateTime) {
                const QDate day = engine_.readDate(c);
                bytes = day.isValid() && day != unset ? textBytes(longDate(day)) : 0;
            } else if (type == FieldType::Memo) {
                bytes = textBytes(engine_.readMemo(c));
            } else {
                bytes = textBytes(shownValue(engine_.read(c), type));
            }
            widest[c - 1] = qMax(widest[c - 1], bytes);
        }
    }
    leave(previous);
    return widest;
}

bool ListTableSource::appendTotalsRow() {
    if (!open_)
        return false;
    FieldValues values;
    // Adds a value in the form its field type takes. Columns the list does not have, and dates,
    // bytes and memos, are left out of the new row.
    const auto put = [&](int column, const QVariant& shown) {
        if (column > columns())
            return;
        const FieldType type = fields_.at(column - 1).type;
        switch (type) {
        case FieldType::Text:
            values.append({column, shown.toString()});
            break;
        case FieldType::Int16:
        case FieldType::Float:
        case FieldType::Double:
            values.append({column, shown.toDouble()});
            break;
        default:
            break;
        }
    };
    put(2, kTotalsCaption);
    for (int column : {3, 4}) {
        if (column > columns())
            continue;
        // Taken before the append and up to the present `rows_`, so the totals row is not part of
        // its own sum. A second call would add the first totals row in.
        const double sum = sumColumn(*this, column, 1, rows_);
        if (fields_.at(column - 1).type == FieldType::Text)
            put(column, numberToText(sum));
        else
            put(column, sum);
    }
    const QString previous = enter();
    const bool ok = engine_.append(values);
    leave(previous);
    if (!ok)
        return false;
    // The count goes up first, so that the division finds the new row's block. Going from 300 to
    // 301 rows drops block 1, whose cached texts end at row 300; it is read anew when next needed.
    ++rows_;
    blocks_.remove((rows_ - 1) / kBlockRows);
    return true;
}

void applyListDisplayNames(TableEngine& engine, const QString& programFolder) {
    struct Rename {
        QString file;
        QString field;
        QString shown;
    };
    const QList<Rename> renames = {
        {kListFile, QStringLiteral("上次数"), QStringLiteral("上次表数")},
        {kListFile, QStringLiteral("备2"), QStringLiteral("备   注")},
        {kOwingListFile, QStringLiteral("上次数"), QStringLiteral("上次表数")},
        {kPrepaidListFile, QStringLiteral("上次数"), QStringLiteral("上次表数")},
    };
    const CurrentTableKeeper keeper(engine);
    const QDir folder(programFolder);
    for (const Rename& r : renames) {
        const QString path = folder.filePath(r.file);
        // A list that does not exist or cannot be opened is passed over, and the remaining renames
        // still go ahead.
        if (!TableEngine::exists(path) || !engine.open(path, kListRenameAlias))
            continue;
        // Renaming needs the stored name present and the shown name absent. Running this again
        // therefore changes nothing, and a list from listCustomerInfo, whose fields already carry
        // other display names, stays as it is.
        const int position = engine.fieldPosition(r.field);
        // A list whose field keeps its stored name shows that name instead.
        if (position > 0 && engine.fieldPosition(r.shown) == 0)
            std::ignore = engine.renameField(position, r.shown);
        // Each entry opens its file under the same alias, so it has to be free again before the
        // next one.
        engine.close(kListRenameAlias);
    }
}

} // namespace vt
