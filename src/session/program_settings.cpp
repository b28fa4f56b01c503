/*
 * Loads and saves program settings as numbers in one settings file in the program folder. The
 * colour and window functions go through readSettingNumber and writeSettingNumber, which build the
 * file's path on every call, so nothing is cached here. The load functions put their values into
 * the Session, while the window functions return or take plain geometry. Each save function must
 * use the same section and key as its reader, or the saved value is not found again.
 */
#include "session/program_settings.h"

#include "platform/ini_file.h"
#include "session/session.h"
#include "store/program_files.h"

#include <QDir>

namespace vt {

int readSettingNumber(const QString& programFolder, const QString& section, const QString& key,
                      const NumberSetting& setting) {
    return iniReadNumber(QDir(programFolder).filePath(kSettingsFile), section, key, setting);
}

// Stores the value as decimal text without checking it against a range; the range is given only on
// reading, in the NumberSetting.
bool writeSettingNumber(const QString& programFolder, const QString& section, const QString& key,
                        int value) {
    return iniWrite(QDir(programFolder).filePath(kSettingsFile), section, key,
                    QString::number(value));
}

void loadColours(Session& session) {
    session.backgroundColour = readSettingNumber(session.programFolder, QStringLiteral("ys1"),
                                                 QStringLiteral("ys1"), {0, kColourRange});
    session.textColour = readSettingNumber(session.programFolder, QStringLiteral("ys2"),
                                           QStringLiteral("ys2"), {16777215, kColourRange});
}

void loadReadingVolumeCheck(Session& session) {
    const std::optional<QString> text =
        iniReadStrict(session.file(kSettingsFile), QStringLiteral("hlx"), QStringLiteral("jc"), {});
    // The check is off only for text that parses as zero: "0" and "0.0" turn it off, "2" leaves it
    // on. When the read yields no text, or text such as "abc", number stays false and the check is
    // on.
    bool number = false;
    const double value = text ? text->toDouble(&number) : 1;
    session.readingVolumeCheck = !number || value != 0;
}

WindowGeometry loginGeometry(const QString& programFolder) {
    WindowGeometry g;
    // Section and key differ by a dot before the last letter, which selects the field: z left, d
    // top, k width, g height. The main window's names are the same without the leading q.
    g.left = readSettingNumber(programFolder, QStringLiteral("q窗口z"), QStringLiteral("q窗口.z"),
                               {100, kWindowPlaceRange});
    g.top = readSettingNumber(programFolder, QStringLiteral("q窗口d"), QStringLiteral("q窗口.d"),
                              {100, kWindowPlaceRange});
    g.width = readSettingNumber(programFolder, QStringLiteral("q窗口k"), QStringLiteral("q窗口.k"),
                                {454, kWindowSizeRange});
    g.height = readSettingNumber(programFolder, QStringLiteral("q窗口g"), QStringLiteral("q窗口.g"),
                                 {404, kWindowSizeRange});
    return g;
}

void saveLoginPosition(const QString& programFolder, int left, int top) {
    writeSettingNumber(programFolder, QStringLiteral("q窗口z"), QStringLiteral("q窗口.z"), left);
    writeSettingNumber(programFolder, QStringLiteral("q窗口d"), QStringLiteral("q窗口.d"), top);
}

// Writes the size here and leaves the place to saveLoginPosition, which can also be called alone
// to keep the stored size.
void saveLoginGeometry(const QString& programFolder, const WindowGeometry& geometry) {
    writeSettingNumber(programFolder, QStringLiteral("q窗口k"), QStringLiteral("q窗口.k"),
                       geometry.width);
    writeSettingNumber(programFolder, QStringLiteral("q窗口g"), QStringLiteral("q窗口.g"),
                       geometry.height);
    saveLoginPosition(programFolder, geometry.left, geometry.top);
}

WindowGeometry mainWindowPosition(const QString& programFolder) {
    // Only left and top are read; width and height keep the defaults of WindowGeometry.
    WindowGeometry g;
    g.left = readSettingNumber(programFolder, QStringLiteral("窗口z"), QStringLiteral("窗口.z"),
                               {0, kWindowPlaceRange});
    g.top = readSettingNumber(programFolder, QStringLiteral("窗口d"), QStringLiteral("窗口.d"),
                              {0, kWindowPlaceRange});
    return g;
}

void saveMainWindowPosition(const QString& programFolder, int left, int top) {
    writeSettingNumber(programFolder, QStringLiteral("窗口z"), QStringLiteral("窗口.z"), left);
    writeSettingNumber(programFolder, QStringLiteral("窗口d"), QStringLiteral("窗口.d"), top);
}

} // namespace vt
