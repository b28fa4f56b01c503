#pragma once

#include "store/program_files.h"

#include <QDateTime>
#include <QString>

namespace vt {

// The log "日志.txt" of the program folder: GB18030 text, one line per event, each line ending
// with "\r\n".

// The whole log text; a missing or unreadable file gives the empty text.
QString loadLog(const QString& programFolder);

// Replaces the log with `text`, atomically (the old or the new file, never half of one).
bool saveLog(const QString& programFolder, const QString& text);

// One log line: the event text, four blanks, the date-time text of `when`, "\r\n".
QString logLine(const QString& event, const QDateTime& when);

// Appends `line` to the log file and syncs it to disk before returning, so that a crash loses
// no line already reported as written. A failed append leaves the file as it was.
bool appendLogLineDurably(const QString& programFolder, const QString& line);

} // namespace vt
