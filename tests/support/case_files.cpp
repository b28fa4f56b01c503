/*
 * Reads sectioned key=value files for data-driven tests and turns their texts into ledger values
 * and back. readCaseFile works line by line and stops at the first fault, leaving the reason in
 * the error text and the sections read so far in place, so callers must look at the error first. A
 * test then finds a field by name, converts the text with ledgerValue, and compares with
 * sameLedgerValue; ledgerValueText words a value for messages. These conversions choose their
 * branch by the field's type in the ledger layout.
 */
#include "support/case_files.h"

#include "platform/dates.h"
#include "platform/numbers.h"
#include "store/customer_ledger.h"

#include <QFile>
#include <QStringDecoder>
#include <cmath>

namespace vt::test {

namespace {

// The value of a line with its escapes resolved; nullopt at an unknown escape.
std::optional<QString> unescaped(QStringView text) {
    QString value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            value += text[i];
            continue;
        }
        // Steps onto the character after the backslash; the loop's own step then passes it. For
        // a\n, i goes from 1 to 2 and one line feed is added. A backslash at the very end has
        // nothing to escape and is refused.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i].unicode()) {
        case u'r':
            value += u'\r';
            break;
        case u'n':
            value += u'\n';
            break;
        case u't':
            value += u'\t';
            break;
        case u'\\':
            value += u'\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return value;
}

QString escaped(QString text) {
    // Backslashes must be doubled first. Done last, this would also double the ones the other
    // replacements add, and a line feed would come out as \\n instead of \n.
    return text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\t', QStringLiteral("\\t"));
}

FieldType typeOf(int field) {
    // Fields count from 1, and at() requires a valid index, so the 0 that ledgerFieldPosition
    // gives for an unknown name must be caught before it gets here.
    return ledgerFields().at(field - 1).type;
}

} // namespace

CaseFile readCaseFile(const QString& path) {
    CaseFile file;
    file.path = path;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        file.error = QStringLiteral("cannot be read");
        return file;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(in.readAll());
    // The decoder notes errors while it converts, so this can only be asked after the text has
    // been made.
    if (utf8.hasError()) {
        file.error = QStringLiteral("is not UTF-8");
        return file;
    }
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        QStringView line(lines[i]);
        // Splitting at line feeds leaves the carriage return of a CRLF file at the end, where it
        // would become part of the value.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString where = QStringLiteral("line %1: ").arg(number);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        // The bracket must stand in the first column, while blanks after the closing one are
        // allowed. This test comes before the search for "=", so [a=b] is a section named a=b.
        if (line.startsWith(u'[') && line.trimmed().endsWith(u']')) {
            const QStringView name = line.trimmed();
            file.sections.append({name.mid(1, name.size() - 2).trimmed().toString(), number, {}});
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            file.error = where + QStringLiteral("neither [section] nor key=value");
            return file;
        }
        // Values go into the last section, so one must exist before the first value is stored.
        if (file.sections.isEmpty()) {
            file.error = where + QStringLiteral("a value before the first [section]");
            return file;
        }
        // Only the key is trimmed: "k = v" gives the key "k" and the value " v" with its leading
        // blank.
        const auto value = unescaped(line.mid(equals + 1));
        if (!value) {
            file.error = where + QStringLiteral("an escape other than \\r \\n \\t \\\\");
            return file;
        }
        file.sections.last().lines.append({line.left(equals).trimmed().toString(), *value, number});
    }
    return file;
}

std::optional<QDateTime> caseDateTime(const QString& text) {
    // The whole text must match a format. A date alone fits the first and becomes midnight;
    // "2008-10-01 09:30" fails the first and fits the second.
    for (const QString& format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-dd HH:mm")})
        if (const QDateTime value = QDateTime::fromString(text, format); value.isValid())
            return value;
    return std::nullopt;
}

int ledgerFieldPosition(const QString& name) {
    const FieldList fields = ledgerFields();
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return int(i + 1);
    return 0;
}

std::optional<QVariant> ledgerValue(int field, const QString& text) {
    bool ok = true;
    switch (typeOf(field)) {
    case FieldType::Text:
    case FieldType::Memo:
        return QVariant(text);
    case FieldType::Int16: {
        // An empty text skips the conversion, so ok keeps its true and the result is 0; the Float
        // and Double cases work the same way.
        const int value = text.isEmpty() ? 0 : text.toInt(&ok);
        return ok ? std::optional(QVariant(value)) : std::nullopt;
    }
    case FieldType::Float: {
        const float value = text.isEmpty() ? 0 : text.toFloat(&ok);
        return ok ? std::optional(QVariant(value)) : std::nullopt;
    }
    case FieldType::Double: {
        const double value = text.isEmpty() ? 0 : text.toDouble(&ok);
        return ok ? std::optional(QVariant(value)) : std::nullopt;
    }
    case FieldType::DateTime: {
        // Day zero is the ledger's mark for an unset date-time, the one isDayZero looks for when
        // values are printed or compared.
        if (text.isEmpty())
            return QVariant(dayZero());
        const auto value = caseDateTime(text);
        return value ? std::optional(QVariant(*value)) : std::nullopt;
    }
    case FieldType::Bytes:
        break;
    }
    return std::nullopt;
}

QString ledgerValueText(int field, const QVariant& value) {
    switch (typeOf(field)) {
    case FieldType::Int16:
        return numberToText(value.toInt());
    case FieldType::Float:
        return numberToText(value.toFloat());
    case FieldType::Double:
        return numberToText(value.toDouble());
    case FieldType::DateTime: {
        const QDateTime at = value.toDateTime();
        if (isDayZero(at))
            return QStringLiteral("(unset)");
        // Midnight is printed as a date alone: 2008-10-01 00:00 gives "2008-10-01", while 09:30
        // that day gives "2008-10-01 09:30:00".
        return at.toString(at.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd")
                                                    : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Bytes:
        break;
    }
    // The quotes make blanks at either end of a text visible in a message.
    return u'"' + escaped(value.toString()) + u'"';
}

bool sameLedgerValue(int field, const QVariant& expected, const QVariant& actual) {
    switch (typeOf(field)) {
    case FieldType::Int16:
    case FieldType::Float:
    case FieldType::Double: {
        const double a = expected.toDouble(), b = actual.toDouble();
        // The tolerance grows with the expected value but never falls below a millionth: 2000
        // allows 0.002, and 0.5 still allows 0.000001. It also absorbs the difference between a
        // float and the same decimal held as a double.
        return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a));
    }
    case FieldType::DateTime:
        // When an unset value is expected, any value that isDayZero accepts will do; the two
        // date-times are not compared with each other.
        return isDayZero(expected.toDateTime()) ? isDayZero(actual.toDateTime())
                                                : expected.toDateTime() == actual.toDateTime();
    case FieldType::Text:
    case FieldType::Memo:
        return expected.toString() == actual.toString();
    case FieldType::Bytes:
        break;
    }
    return expected == actual;
}

} // namespace vt::test
