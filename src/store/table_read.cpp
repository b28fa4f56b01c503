// The engine's read of whole records, many at a time (TableEngine::readRecords).
#include "store/field_codec.h"
#include "store/open_table.h"
#include "store/record_table.h"
#include "store/table_file.h"

#include <algorithm>

namespace vt {

using store::OpenTable;
using store::Statement;

namespace {

// One record of a range scan: its fields from the scan's row (nullptr when the row is missing,
// so that every field reads as unset), its memo texts from the memo scan.
class ScannedRecord : public RecordView {
public:
    ScannedRecord(const OpenTable& table, const QList<QString>& memos)
        : table_(table), memos_(memos) {}

    void setRow(sqlite3_stmt* row) { row_ = row; }

    QVariant value(int position) const override {
        if (!table_.validPosition(position))
            return {};
        const FieldType type = table_.typeAt(position);
        if (type == FieldType::Memo)
            return memos_.at(position);
        if (!row_)
            return store::emptyValue(type);
        return store::decodeColumn(row_, position, type);
    }
    QVariant value(const QString& fieldName) const override {
        return value(table_.positions.value(fieldName, 0));
    }
    QString memo(int position) const override {
        if (!table_.validPosition(position) || table_.typeAt(position) != FieldType::Memo)
            return {};
        return memos_.at(position);
    }

private:
    const OpenTable& table_;
    const QList<QString>& memos_;
    sqlite3_stmt* row_ = nullptr;
};

// The statements of one read: the records and the memo texts of a range of row ids.
struct RangeScan {
    Statement rows;
    Statement memos; // not prepared when the table has no memo field

    explicit RangeScan(const OpenTable& table)
        : rows(table.db.get(), "SELECT rid, " + store::columnList(int(table.fields.size())) +
                                   " FROM main.records WHERE rid BETWEEN ?1 AND ?2 ORDER BY rid") {
        if (table.hasMemoFields())
            memos = Statement(table.db.get(), "SELECT rid, position, body FROM memo.memos "
                                              "WHERE rid BETWEEN ?1 AND ?2 ORDER BY rid, position");
    }
};

// Reads the records from..to whose row ids ascend, by one scan of the records and one of the
// memos over that range of row ids.
bool scanRun(OpenTable& table, RangeScan& scan, int from, int to,
             const std::function<bool(int, const RecordView&)>& visit) {
    const qint64 low = table.rids.at(from - 1);
    const qint64 high = table.rids.at(to - 1);
    Statement* rows = &scan.rows;
    Statement* memos = scan.memos.isValid() ? &scan.memos : nullptr;
    rows->reset();
    if (!rows->bindInt(1, low) || !rows->bindInt(2, high))
        return false;
    if (memos) {
        memos->reset();
        if (!memos->bindInt(1, low) || !memos->bindInt(2, high)) {
            rows->reset();
            return false;
        }
    }
    QList<QString> memoTexts(table.fields.size() + 1);
    ScannedRecord record(table, memoTexts);
    bool ok = true;
    int rowState = rows->step();
    int memoState = memos ? memos->step() : SQLITE_DONE;
    for (int number = from; number <= to && ok; ++number) {
        const qint64 rid = table.rids.at(number - 1);
        while (rowState == SQLITE_ROW && rows->intAt(0) < rid)
            rowState = rows->step();
        for (QString& text : memoTexts)
            text.clear();
        while (memoState == SQLITE_ROW && memos->intAt(0) <= rid) {
            const int position = int(memos->intAt(1));
            if (memos->intAt(0) == rid && table.validPosition(position))
                memoTexts[position] = memos->textAt(2);
            memoState = memos->step();
        }
        if ((rowState != SQLITE_ROW && rowState != SQLITE_DONE) ||
            (memoState != SQLITE_ROW && memoState != SQLITE_DONE)) {
            ok = false;
            break;
        }
        record.setRow(rowState == SQLITE_ROW && rows->intAt(0) == rid ? rows->get() : nullptr);
        ok = visit(number, record);
    }
    rows->reset();
    if (memos)
        memos->reset();
    return ok;
}

} // namespace

bool TableEngine::readRecords(
    int from, int to,
    const std::function<bool(int recordNumber, const RecordView& record)>& visit) const {
    OpenTable* table = d_->current;
    if (!table)
        return false;
    from = std::max(from, 1);
    to = std::min(to, table->count());
    RangeScan scan(*table);
    if (!scan.rows.isValid() || (table->hasMemoFields() && !scan.memos.isValid()))
        return false;
    // Records inserted before others break the ascending row ids into runs; each run is a scan.
    for (int start = from; start <= to;) {
        int end = start;
        while (end < to && table->rids.at(end) > table->rids.at(end - 1))
            ++end;
        if (!scanRun(*table, scan, start, end, visit))
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace vt
