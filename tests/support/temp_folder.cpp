/*
 * Gives a test its own temporary directory and copies whole folder trees.
 */
#include "support/temp_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace vt::test {

TempFolder::TempFolder() : dir_(QDir::tempPath() + QStringLiteral("/veltrane-test-XXXXXX")) {}

QString TempFolder::file(const QString& name) const {
    return dir_.filePath(name);
}

bool copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        // The iterator lists a folder before its contents, so a file's parent exists by then.
        // QFile::copy() does not overwrite, so a file already at the target ends the copy with
        // false.
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
            return false;
    }
    return true;
}

} // namespace vt::test
