/*
 * Loads, replaces and extends the log through one path helper: saving swaps in a whole new file,
 * while appending writes in place and takes its own partial write back.
 */
#include "store/log_file.h"

#include "platform/codec.h"
#include "platform/dates.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace vt {

namespace {

QString logPath(const QString& folder) {
    return QDir(folder).filePath(kLogFile);
}

} // namespace

QString loadLog(const QString& programFolder) {
    return readGbkTextFile(logPath(programFolder));
}

bool saveLog(const QString& programFolder, const QString& text) {
    return writeFileAtomic(logPath(programFolder), toGbk(text));
}

QString logLine(const QString& event, const QDateTime& when) {
    return event + QStringLiteral("    ") + longDateTime(when) + QStringLiteral("\r\n");
}

bool appendLogLineDurably(const QString& programFolder, const QString& line) {
    const QString path = logPath(programFolder);
    // Asked before the open, because opening for append creates a missing file.
    const bool isNew = !fileExists(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const qint64 oldSize = file.size();
    const QByteArray bytes = toGbk(line);
    // flush hands Qt's buffer to the system and fdatasync then waits for the disk; a short write
    // stops the chain early.
    const bool written =
        file.write(bytes) == bytes.size() && file.flush() && ::fdatasync(file.handle()) == 0;
    if (!written) {
        // Take back whatever part of the line reached the file.
        file.resize(oldSize);
        file.close();
        if (isNew)
            removeFile(path);
        return false;
    }
    file.close();
    // A new file also needs its folder entry synced, or a crash could lose the file together with
    // its line.
    return !isNew || syncFolder(programFolder);
}

} // namespace vt
