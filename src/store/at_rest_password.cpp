/*
 * Looks up the password in the settings file and keeps an unreadable file apart from an unset
 * password.
 */
#include "store/at_rest_password.h"

#include "platform/ini_file.h"
#include "store/program_files.h"

#include <QDir>

namespace vt {

QString atRestPasswordFile(const QString& programFolder) {
    return QDir(programFolder).filePath(kSettingsFile);
}

std::optional<QString> atRestPassword(const QString& programFolder) {
    const QString fallback = QString::fromUtf16(kDefaultAtRestPassword);
    const std::optional<QString> value =
        iniReadStrict(atRestPasswordFile(programFolder), QStringLiteral("jmkl"),
                      QStringLiteral("jmkl"), fallback);
    if (!value)
        return std::nullopt;
    // A key that is present but empty also gives the default, so callers never receive an empty
    // password.
    return value->isEmpty() ? fallback : *value;
}

} // namespace vt
