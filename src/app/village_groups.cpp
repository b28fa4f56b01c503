/*
 * Reads the village group names from the ini file afresh on each call, caching nothing.
 */
#include "app/village_groups.h"

#include "platform/ini_file.h"

#include <QDir>

namespace vt {

QStringList villageGroupNames(const QString& programFolder) {
    const QString file = QDir(programFolder).filePath(kVillageGroupFile);
    QStringList names;
    for (const auto& [section, name] : iniSectionValues(file, kVillageGroupKey, QString())) {
        // Only empty names are dropped; a name repeated in two sections is not merged here.
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace vt
