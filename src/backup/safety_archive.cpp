#include "backup/safety_archive.h"

#include "backup/backup_archive.h"
#include "backup/tables_aside.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "store/customer_ledger.h"
#include "store/users_table.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace vt {

namespace {

// "<年>年<月>月<日>日-<what>-<hhmmss>" with an optional "(n)", then ".bf". A daily archive has no
// "-" in its name and never matches.
const QRegularExpression
    kNamePattern(QStringLiteral("^(\\d+)年(\\d+)月(\\d+)日-(.+)-(\\d{6})(?:\\((\\d+)\\))?\\.bf$"));

bool isPlainName(const QString& what) {
    return !what.isEmpty() && !what.contains(u'/') && !what.contains(u'\\') &&
           !what.startsWith(u'.') && !what.contains(u'\0');
}

// A safety archive found in a month folder, with what orders it in time.
struct Found {
    QString path;
    qint64 stamp = 0; // yyyymmddhhmmss
    int copy = 1;     // the "(n)" of the name
};

std::optional<Found> parse(const QString& folder, const QString& name) {
    const QRegularExpressionMatch m = kNamePattern.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    Found found;
    found.path = QDir(folder).filePath(name);
    const qint64 date =
        m.captured(1).toLongLong() * 10000 + m.captured(2).toInt() * 100 + m.captured(3).toInt();
    found.stamp = date * 1000000 + m.captured(5).toLongLong();
    found.copy = m.captured(6).isEmpty() ? 1 : m.captured(6).toInt();
    return found;
}

// Every safety archive of the twelve month folders, newest first.
QList<Found> safetyArchives(const Session& session) {
    QList<Found> all;
    for (int month = 1; month <= 12; ++month) {
        const QString folder = session.file(QString::number(month));
        const QStringList names =
            QDir(folder).entryList({QStringLiteral("*.bf")}, QDir::Files | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            if (std::optional<Found> found = parse(folder, name))
                all.append(*found);
        }
    }
    std::sort(all.begin(), all.end(), [](const Found& a, const Found& b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.copy > b.copy;
    });
    return all;
}

// Removes all but the newest archives; the one just written stays whatever the clock did.
void prune(const Session& session, const QString& keptPath) {
    int kept = 1;
    for (const Found& found : safetyArchives(session)) {
        if (found.path == keptPath)
            continue;
        if (kept < kSafetyArchivesKept)
            ++kept;
        else
            removeFile(found.path);
    }
}

// A free name in `folder` for the archive of `what` at `now`.
QString freeName(const QString& folder, const QString& what, const QDateTime& now) {
    const QString stem =
        longDate(now.date()) + u'-' + what + u'-' + now.toString(QStringLiteral("HHmmss"));
    QString name = stem + QStringLiteral(".bf");
    for (int copy = 2; fileExists(QDir(folder).filePath(name)); ++copy)
        name = stem + u'(' + QString::number(copy) + QStringLiteral(").bf");
    return name;
}

} // namespace

std::optional<QString> writeSafetyArchive(Session& session, const QString& what, const Clock& clock,
                                          const ProgressCallback& progress) {
    if (!isPlainName(what) || session.programFolder.isEmpty())
        return std::nullopt;
    const QDateTime now = clock.now();
    const QString month = QString::number(monthOf(now));
    const QString folder = session.file(month);
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const QString name = freeName(folder, what, now);
    const QString path = QDir(folder).filePath(name);

    TablesAside aside(session);
    const bool written =
        writeBackupArchive(session.programFolder, QDir(month).filePath(name), progress);
    const bool reopened = aside.restore();
    if (!written)
        return std::nullopt;
    if (!reopened) {
        // The batch cannot run on a ledger that is not open; no archive stands for it.
        removeFile(path);
        return std::nullopt;
    }
    prune(session, path);
    return name;
}

QString safetyArchivePlace(const QString& archiveName) {
    // The archive lies in the folder of the month its name starts with.
    const std::optional<QDateTime> day = textToDate(archiveName.section(u'-', 0, 0));
    const QString month = day ? QString::number(monthOf(*day)) : QString();
    return month + u'\\' + archiveName;
}

} // namespace vt
