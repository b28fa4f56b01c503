/*
 * Turns field types and shown cell texts into what a spreadsheet needs: a kind for each column,
 * numbers, dates and day serials. The two parsers take only the forms described for them and give
 * an empty result for anything else, so a caller can tell a value from a caption. The functions
 * share no changing state.
 */
#include "reports/export_cells.h"

namespace vt {

QList<CellKind> columnKinds(const FieldList& fields) {
    QList<CellKind> kinds;
    kinds.reserve(fields.size());
    for (const FieldDef& field : fields) {
        // Each field must add exactly one kind, because kindOf finds a kind by column position; a
        // type without a case would shift the columns after it.
        switch (field.type) {
        case FieldType::Int16:
        case FieldType::Float:
        case FieldType::Double:
            kinds << CellKind::Number;
            break;
        case FieldType::DateTime:
            kinds << CellKind::Date;
            break;
        case FieldType::Text:
        case FieldType::Bytes:
        case FieldType::Memo:
            kinds << CellKind::Text;
            break;
        }
    }
    return kinds;
}

std::optional<double> cellNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only what a shown number can be: digits, one point, a leading sign (no exponent, no
    // "inf" or "nan" that the C library would read).
    bool digit = false, point = false;
    // "-12.50" passes, while "1,200", "1e5" and "1-2" are refused.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char16_t ch = trimmed.at(i).unicode();
        if (ch >= u'0' && ch <= u'9')
            digit = true;
        else if (ch == u'.' && !point)
            point = true;
        else if (!((ch == u'-' || ch == u'+') && i == 0))
            return std::nullopt;
    }
    // Refuses a lone sign or point.
    if (!digit)
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QDate cellDate(const QString& text) {
    // year 年 month 月 day 日, decimal numbers without blanks
    int parts[3] = {0, 0, 0};
    const char16_t marks[3] = {u'年', u'月', u'日'};
    int part = 0;
    int digits = 0;
    for (const QChar c : text) {
        const char16_t ch = c.unicode();
        // Anything after 日 is refused, and this check also keeps `part` within the arrays below.
        if (part == 3)
            return {};
        if (ch >= u'0' && ch <= u'9') {
            // At most four digits per part, so a part cannot exceed 9999 or overflow.
            if (++digits > 4)
                return {};
            parts[part] = parts[part] * 10 + (ch - u'0');
        } else if (ch == marks[part] && digits > 0) {
            ++part;
            digits = 0;
        } else {
            return {};
        }
    }
    if (part != 3)
        return {};
    // Catches well-formed texts that name no real day, such as 2月30日.
    const QDate date(parts[0], parts[1], parts[2]);
    return date.isValid() ? date : QDate();
}

// The day must be valid. 1900-03-01 gives 61.
double spreadsheetSerial(const QDate& date) {
    static const qint64 base = QDate(1899, 12, 30).toJulianDay();
    return double(date.toJulianDay() - base);
}

} // namespace vt
