#include "support/temp_folder.h"

#include <QDir>

namespace vt::test {

TempFolder::TempFolder() : dir_(QDir::tempPath() + QStringLiteral("/veltrane-test-XXXXXX")) {}

QString TempFolder::file(const QString& name) const { return dir_.filePath(name); }

} // namespace vt::test
