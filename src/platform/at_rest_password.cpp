/*
 * Reads the password with two fallbacks to the default: iniRead is handed it for a missing entry,
 * and the last check covers an entry that is present but empty.
 */
#include "platform/at_rest_password.h"

#include "platform/ini_file.h"

#include <QDir>

namespace vt {

QString atRestPassword(const QString& programFolder) {
    const QString fallback = QString::fromUtf16(kDefaultAtRestPassword);
    const QString file = QDir(programFolder).filePath(QStringLiteral("peizi.ini"));
    const QString value = iniRead(file, QStringLiteral("jmkl"), QStringLiteral("jmkl"), fallback);
    return value.isEmpty() ? fallback : value;
}

} // namespace vt
