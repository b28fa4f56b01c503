#include "session/print_settings.h"

#include "platform/setting_numbers.h"
#include "store/program_files.h"

#include <QDir>

namespace vt {

PrintSettings readPrintSettings(const QString& programFolder) {
    const QString ini = QDir(programFolder).filePath(kSettingsFile);
    // Each value has a section of its own, named like its key.
    const auto read = [&ini](const char16_t* key, int defaultValue, NumberRange range) {
        const QString name = QString::fromUtf16(key);
        return iniReadNumber(ini, name, name, {defaultValue, range});
    };
    // Margins are tenths of a millimetre; page numbers and the scale in percent. Printing takes
    // an unknown paper kind for A4, a scale of 0 for 100 and a last page before the first for
    // all pages.
    constexpr NumberRange kPaperKinds{0, 1000};
    constexpr NumberRange kMargin{0, 10000};
    constexpr NumberRange kPage{0, 99999};
    PrintSettings s;
    s.paperKind = read(u"dyzx", s.paperKind, kPaperKinds);
    s.orientation = read(u"dyfx", s.orientation, {0, 1});
    s.leftMargin = read(u"dyzb", s.leftMargin, kMargin);
    s.topMargin = read(u"dysb", s.topMargin, kMargin);
    s.rightMargin = read(u"dyyb", s.rightMargin, kMargin);
    s.bottomMargin = read(u"dyxb", s.bottomMargin, kMargin);
    s.pageNumberPosition = read(u"dyfw", s.pageNumberPosition, {0, 6});
    s.firstPage = read(u"dyqs", s.firstPage, kPage);
    s.lastPage = read(u"dyjs", s.lastPage, kPage);
    s.afterLastPage = read(u"dyhs", s.afterLastPage, kPage);
    s.scalePercent = read(u"dysf", s.scalePercent, {0, 1000});
    return s;
}

} // namespace vt
