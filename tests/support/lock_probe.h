#pragma once

#include <QProcess>
#include <QStringList>

namespace vt::test {

// What another process meets (see lock_probe.cpp): runs the probe with `arguments` and gives its
// exit code, or -1 when it did not run to its end.
inline int runLockProbe(const QStringList& arguments) {
    QProcess probe;
    probe.start(QStringLiteral(VELTRANE_LOCK_PROBE), arguments);
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit)
        return -1;
    return probe.exitCode();
}

// The probe's exit codes.
inline constexpr int kProbeGotThrough = 0;
inline constexpr int kProbeLockedOut = 1;
inline constexpr int kProbeLockUnavailable = 3; // refused: the folder's lock cannot be taken

} // namespace vt::test
