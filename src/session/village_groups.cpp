#include "session/village_groups.h"

#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <mutex>
#include <sys/stat.h>

namespace vt {

namespace {

// What identifies one version of the file: every write replaces it (a new inode), and a change
// in place moves its size or its modification time.
struct FileVersion {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileVersion& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileVersion versionOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

QStringList readGroupNames(const QString& file) {
    QStringList names;
    for (const auto& [section, name] : iniSectionValues(file, kVillageGroupKey, QString())) {
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

} // namespace

QStringList villageGroupNames(const QString& programFolder) {
    // Every customer added checks its address against the groups; an office with hundreds of
    // groups would read and parse the file each time, so the names are kept per file version.
    struct Cached {
        FileVersion version;
        QStringList names;
    };
    static std::mutex guard;
    static QHash<QString, Cached> cache;
    const QString file = QDir(programFolder).filePath(kVillageGroupFile);
    const FileVersion before = versionOf(file);
    {
        const std::lock_guard<std::mutex> lock(guard);
        const auto found = cache.constFind(file);
        if (before.exists && found != cache.constEnd() && found->version == before)
            return found->names;
    }
    const QStringList names = readGroupNames(file);
    // A file changed while it was read is read again next time.
    if (before.exists && versionOf(file) == before) {
        const std::lock_guard<std::mutex> lock(guard);
        cache.insert(file, Cached{before, names});
    }
    return names;
}

} // namespace vt
