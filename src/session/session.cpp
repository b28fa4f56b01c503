/*
 * Resolves names against the program folder and appends log lines, each first to the session's
 * text in memory and then to the log in that folder.
 */
#include "session/session.h"

#include "store/log_file.h"

#include <QDir>

namespace vt {

QString Session::file(const QString& name) const {
    return QDir(programFolder).filePath(name);
}

void appendLog(Session& session, const QString& event, const QDateTime& now) {
    const QString line = logLine(event, now);
    session.logText += line;
    appendLogLineDurably(session.programFolder, line);
}

void appendLogText(Session& session, const QString& line) {
    session.logText += line;
    appendLogLineDurably(session.programFolder, line);
}

} // namespace vt
