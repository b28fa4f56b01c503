#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <optional>

namespace vt::test {

// A cell of a workbook's sheet as its XML gives it.
struct SheetCell {
    QString type;          // t: "inlineStr", "s", "str", or empty for a number
    QString style;         // s
    QString value;         // the number, or the text
    bool preserve = false; // the text's xml:space is "preserve"
};

// What the tests look at in "xl/worksheets/sheet1.xml".
struct SheetXml {
    QHash<QString, SheetCell> cells; // by reference "A1"
    QHash<QString, QString> pane;    // attributes of the frozen pane
    QStringList widths;              // of the columns, in order, as written
};

// The cells, the pane and the column widths of a sheet's XML; nullopt, with the reader's message
// in `error`, when it is not well-formed.
inline std::optional<SheetXml> readSheetXml(const QByteArray& xml, QString* error = nullptr) {
    SheetXml sheet;
    QXmlStreamReader reader(xml);
    QString ref;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const auto name = reader.name();
        const QXmlStreamAttributes a = reader.attributes();
        if (name == u"c") {
            ref = a.value(QLatin1StringView("r")).toString();
            sheet.cells[ref] = {a.value(QLatin1StringView("t")).toString(),
                                a.value(QLatin1StringView("s")).toString(), QString()};
        } else if (name == u"v" || name == u"t") {
            sheet.cells[ref].preserve = a.value(QLatin1StringView("xml:space")) == u"preserve";
            sheet.cells[ref].value += reader.readElementText();
        } else if (name == u"pane") {
            for (const QXmlStreamAttribute& attribute : a)
                sheet.pane[attribute.name().toString()] = attribute.value().toString();
        } else if (name == u"col") {
            sheet.widths << a.value(QLatin1StringView("width")).toString();
        }
    }
    if (reader.hasError()) {
        if (error)
            *error = reader.errorString();
        return std::nullopt;
    }
    return sheet;
}

} // namespace vt::test
