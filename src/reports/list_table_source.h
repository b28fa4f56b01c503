#pragma once

#include "sheet/sheet_source.h"
#include "store/record_table.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

namespace vt {

// A list table (such as "qd.kvr") as the texts of a grid, read when the grid asks for them, so
// that a list of a hundred thousand records opens at once. Every record is a row, every field a
// column, the field names are the headings; values show as lists show them (shownValue). An edit
// writes through to the record at once. The table stays open under its alias for the life of the
// source; the engine's current table is left as it was after every call.
class ListTableSource : public SheetSource {
public:
    // nullptr when the table cannot be opened (or the alias is in use).
    static std::unique_ptr<ListTableSource> open(TableEngine& engine, const QString& kvrPath,
                                                 const QString& alias);
    ~ListTableSource() override;
    ListTableSource(const ListTableSource&) = delete;
    ListTableSource& operator=(const ListTableSource&) = delete;

    int rows() const override { return rows_; }
    int columns() const override { return int(fields_.size()); }
    QString heading(int column) const override;
    QString text(int row, int column) const override;
    // Writes the text as the field's value (numbers as the number the text reads as, dates as a
    // typed date); false for bytes and memo fields, a text too wide or an unreadable date.
    bool setText(int row, int column, const QString& text) override;
    // Reads the one field from the table (rows in memory from the cache), not whole rows.
    double sum(int column, int fromRow, int toRow) const override;
    // Reads whole records a block at a time straight from the table (TableEngine::readRecords),
    // past the cache of the grid's rows, in memory of one row.
    bool
    readRows(int fromRow, int toRow,
             const std::function<bool(int row, const QList<QString>& texts)>& visit) const override;
    // One pass through the table in stored order, dates read as days (no local date-times).
    QList<int> widestTexts(int fromRow, int toRow) const override;

    // Appends the totals row: column 2 "合     计", columns 3 and 4 the sums of those columns
    // over every row above. The row is a record of the list table too.
    bool appendTotalsRow();
    // Closes the table (the source then shows nothing); the destructor does it too.
    void close();
    const QString& alias() const { return alias_; }
    const FieldList& fields() const { return fields_; }

private:
    ListTableSource(TableEngine& engine, const QString& alias);
    // Makes the list table current; returns the alias that was current.
    QString enter() const;
    void leave(const QString& previous) const;
    const QList<QString>& block(int index) const;
    // The texts of a record as the grid shows them, into `texts` (one per column).
    void recordTexts(const RecordView& record, QList<QString>& texts) const;

    TableEngine& engine_;
    QString alias_;
    FieldList fields_;
    int rows_ = 0;
    bool open_ = false;
    mutable QHash<int, QList<QString>> blocks_;
};

// The alias a list is opened under while its fields get their display names (the browser
// opens it as "qd" later).
inline const QString kListRenameAlias = QStringLiteral("qdnames");

// The list tables "qd.kvr", "qd1.kvr" and "qd2.kvr" of the program folder get their display
// names: "上次数" becomes "上次表数" in all three, "备2" becomes "备   注" in "qd.kvr". A missing
// table or field is skipped. Opens each under a work alias and closes it again.
void applyListDisplayNames(TableEngine& engine, const QString& programFolder);

} // namespace vt
