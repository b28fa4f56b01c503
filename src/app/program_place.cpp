#include "app/program_place.h"

#include "platform/files.h"

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <tuple>

namespace vt {

ProgramPlace programPlace(const QString& executableFolder, const QString& sharedFolder,
                          const QString& xdgDataHome, const QString& home) {
    if (sharedFolder.isEmpty())
        return {executableFolder, {}};
    // The XDG rule: a relative XDG_DATA_HOME is ignored.
    const QString dataHome = !xdgDataHome.isEmpty() && QDir::isAbsolutePath(xdgDataHome)
                                 ? xdgDataHome
                                 : home + QStringLiteral("/.local/share");
    return {QDir::cleanPath(dataHome + QStringLiteral("/veltrane")), sharedFolder};
}

QString installedSharedFolder(const QString& executableFolder) {
    const QString shared = QDir::cleanPath(executableFolder + QStringLiteral("/../share/veltrane"));
    return QFileInfo(QDir(shared).filePath(kInstalledMarkerFile)).isFile() ? shared : QString();
}

ProgramPlace findProgramPlace(const QString& executableFolder) {
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty())
        home = QDir::homePath();
    return programPlace(executableFolder, installedSharedFolder(executableFolder),
                        qEnvironmentVariable("XDG_DATA_HOME"), home);
}

bool prepareProgramFolder(const ProgramPlace& place) {
    if (place.sharedFolder.isEmpty())
        return true;
    if (!QDir().mkpath(place.programFolder))
        return false;
    const QDir shared(place.sharedFolder);
    const QDir folder(place.programFolder);
    for (const QString& name : kSharedProgramFiles) {
        const std::optional<QByteArray> source = readWholeFile(shared.filePath(name));
        if (!source)
            continue; // a file the package lacks: the program does without it, as it does now
        // A copy that fails is passed over: without the guide or the cursor the program still
        // works.
        if (readWholeFile(folder.filePath(name)) != source)
            std::ignore = copyFile(shared.filePath(name), folder.filePath(name));
    }
    return true;
}

} // namespace vt
