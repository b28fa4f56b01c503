/*
 * Reads the print settings from peizi.ini in the program folder as whole numbers, giving each read
 * the field's own initial value as its default.
 */
#include "app/print_settings.h"

#include "platform/ini_file.h"
#include "platform/numbers.h"

#include <QDir>

namespace vt {

PrintSettings readPrintSettings(const QString& programFolder) {
    const QString ini = QDir(programFolder).filePath(QStringLiteral("peizi.ini"));
    // Each value has a section of its own, named like its key.
    const auto read = [&ini](const char16_t* key, int defaultValue) {
        const QString name = QString::fromUtf16(key);
        // The default is passed as text, so it takes the same way back to a number as a stored
        // value does.
        return int(
            integerPart(textToNumber(iniRead(ini, name, name, QString::number(defaultValue)))));
    };
    // Must be built before the reads: each line below passes the field's initial value in and then
    // overwrites it.
    PrintSettings s;
    s.paperKind = read(u"dyzx", s.paperKind);
    s.orientation = read(u"dyfx", s.orientation);
    s.leftMargin = read(u"dyzb", s.leftMargin);
    s.topMargin = read(u"dysb", s.topMargin);
    s.rightMargin = read(u"dyyb", s.rightMargin);
    s.bottomMargin = read(u"dyxb", s.bottomMargin);
    s.pageNumberPosition = read(u"dyfw", s.pageNumberPosition);
    s.firstPage = read(u"dyqs", s.firstPage);
    s.lastPage = read(u"dyjs", s.lastPage);
    s.afterLastPage = read(u"dyhs", s.afterLastPage);
    s.scalePercent = read(u"dysf", s.scalePercent);
    return s;
}

} // namespace vt
