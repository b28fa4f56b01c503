#pragma once

#include <QString>
#include <QStringList>

namespace vt {

// The village groups of "pz.ini" in file order: the "yy" value of every section (sections
// without a value are left out). Empty when the file is missing.
QStringList villageGroupNames(const QString& programFolder);

} // namespace vt
