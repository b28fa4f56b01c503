/*
 * Copies a whole table into an in-memory sheet, field names first and records after, and holds the
 * conversion of field values to display text that both this copy and the on-demand list source
 * use.
 */
#include "reports/list_sheet.h"

#include "platform/dates.h"
#include "platform/numbers.h"

namespace vt {

namespace {

const QString kWorkAlias = QStringLiteral("qdlist");

} // namespace

QString shownValue(const QVariant& value, FieldType type) {
    switch (type) {
    case FieldType::Int16:
        return numberToText(value.toInt());
    case FieldType::Float:
        return numberToText(value.toFloat());
    case FieldType::Double:
        return numberToText(value.toDouble());
    case FieldType::DateTime: {
        // An invalid date and day zero both show as empty; the time of day is dropped.
        const QDateTime when = value.toDateTime();
        return !when.isValid() || isDayZero(when) ? QString() : longDate(when.date());
    }
    case FieldType::Bytes:
        return QString();
    case FieldType::Text:
    case FieldType::Memo:
        return value.toString();
    }
    return value.toString();
}

std::optional<Sheet> listTableSheet(TableEngine& engine, const QString& kvrPath) {
    // Declared first so that it is destroyed last, after the work table has been closed.
    const CurrentTableKeeper keeper(engine);
    // The work alias must be free before the table can be opened under it.
    if (engine.isOpen(kWorkAlias))
        engine.close(kWorkAlias);
    if (!engine.open(kvrPath, kWorkAlias))
        return std::nullopt;
    const FieldList fields = engine.fields();
    Sheet sheet(engine.recordCount() + 1, int(fields.size()));
    sheet.headerRows = 1;
    for (int c = 1; c <= fields.size(); ++c) {
        sheet.setText(1, c, fields[c - 1].name);
        sheet.cell(1, c).bold = true;
    }
    for (int r = 1; r <= sheet.rows(); ++r)
        for (int c = 1; c <= sheet.columns(); ++c)
            sheet.cell(r, c).borders = BorderBox;
    int row = 2;
    for (engine.first(); !engine.atEnd(); engine.skip()) {
        for (int c = 1; c <= fields.size(); ++c) {
            const FieldType type = fields[c - 1].type;
            // Memo text is fetched by its own call; the other types go through shownValue.
            const QString text =
                type == FieldType::Memo ? engine.readMemo(c) : shownValue(engine.read(c), type);
            sheet.setText(row, c, text);
        }
        ++row;
    }
    engine.close(kWorkAlias);
    return sheet;
}

} // namespace vt
