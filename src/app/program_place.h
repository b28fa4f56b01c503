#pragma once

#include "store/program_files.h"

#include <QString>
#include <QStringList>

namespace vt {

// Where a run keeps its files. Started where scripts/run.sh puts it, the program folder is the
// executable's own folder. Installed (`cmake --install`, the Debian package), the executable lies
// in <prefix>/bin and its shared files in <prefix>/share/veltrane, which holds the file
// "installed"; such a program never writes beside itself: each user's program folder is
// $XDG_DATA_HOME/veltrane (an absolute XDG_DATA_HOME only), else ~/.local/share/veltrane.
struct ProgramPlace {
    QString programFolder;
    // Installed: the shared folder, whose files (kSharedProgramFiles) each start copies into the
    // program folder where they differ. Empty otherwise.
    QString sharedFolder;

    bool operator==(const ProgramPlace&) const = default;
};

// The file whose presence in <executable folder>/../share/veltrane marks an installed program.
inline const QString kInstalledMarkerFile = QStringLiteral("installed");
// The program's own files an installed program keeps in its shared folder: the user guide and
// the animated cursor, read from the program folder as in every layout.
inline const QStringList kSharedProgramFiles = {kUserGuideFile, kAnimatedCursorFile};

// The decision alone. `sharedFolder` is the installed program's shared folder, or empty when
// the program is not installed; `xdgDataHome` and `home` are the environment's values.
ProgramPlace programPlace(const QString& executableFolder, const QString& sharedFolder,
                          const QString& xdgDataHome, const QString& home);

// The shared folder of an installed program whose executable lies in `executableFolder`: its
// ../share/veltrane when that holds kInstalledMarkerFile; empty otherwise.
QString installedSharedFolder(const QString& executableFolder);

// The place of this run, from the file system and the environment (XDG_DATA_HOME, HOME).
ProgramPlace findProgramPlace(const QString& executableFolder);

// Makes an installed program's folder and copies the shared files into it where they are
// missing or differ; nothing for a program that is not installed. False when the folder cannot
// be made (the start then refuses at the folder lock, naming it).
bool prepareProgramFolder(const ProgramPlace& place);

} // namespace vt
