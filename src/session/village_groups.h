#pragma once

#include "store/program_files.h"

#include <QString>
#include <QStringList>

namespace vt {

// The village groups' file: one section per group, named by the group, whose key "yy" holds the
// name again.
inline const QString kVillageGroupKey = QStringLiteral("yy");

// The village groups of "pz.ini" in file order: the "yy" value of every section (sections
// without a value are left out). Empty when the file is missing.
QStringList villageGroupNames(const QString& programFolder);

} // namespace vt
