/*
 * Shows an old archive in place of the current ledger. viewHistory checks the chosen archive,
 * unpacks it into the scratch folder and opens the ledger there; from then on
 * session.showingBackup tells other code, TablesAside among it, which ledger is meant. viewTree
 * belongs after a successful viewHistory, as it reads the same scratch folder.
 */
#include "backup/view_history.h"

#include "backup/backup_archive.h"
#include "backup/closing_procedure.h"
#include "backup/restore_data.h"
#include "backup/tables_aside.h"
#include "customers/village_tree.h"
#include "platform/files.h"
#include "store/customer_ledger.h"

#include <QDir>
#include <QRegularExpression>

namespace vt {

std::optional<QString> datedArchiveName(const QString& path) {
    const QStringList parts = path.split(QRegularExpression(QStringLiteral("[\\\\/]")));
    // Searched from the end, so a dated file name wins over a dated folder:
    // "D:\2025年1月1日\2026年12月13日.bf" gives "2026年12月13日.bf".
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        if (it->contains(u'年') && it->contains(u'月') && it->contains(u'日'))
            return *it;
    }
    return std::nullopt;
}

QString viewedBackupMessage(const QString& viewedName) {
    QString name = viewedName;
    name.remove(QStringLiteral(".bf"));
    return QStringLiteral("您载入的是") + name + QStringLiteral("的备份数据");
}

ViewResult viewHistory(Session& session, Dialogs& dialogs, const ProgressCallback& progress) {
    dialogs.inform(kViewHistoryNotice);
    const QString path = dialogs.openFile(kBackupOpenCaption, kBackupFilter);
    if (path.isEmpty())
        return ViewResult::Cancelled;

    // Checked whole first: a bad archive leaves the current data shown.
    const CheckedArchive checked = checkBackupArchive(path, session.programFolder, progress);
    if (checked.check == ArchiveCheck::Stopped)
        return ViewResult::Cancelled;
    if (checked.check != ArchiveCheck::Sound) {
        dialogs.warn(archiveRefusal(checked.check));
        return ViewResult::Refused;
    }

    TableEngine& engine = session.engine;
    TablesAside aside(session);
    engine.closeAll();
    const QString scratch = session.file(kScratchFolder);
    // The members the check unpacked: the archive is not read a second time.
    if (!placeArchiveMembers(checked.members, session.programFolder, kScratchFolder) ||
        !openLedger(engine, scratch)) {
        // Needed before restore(), which skips an alias that is still open and would keep a
        // scratch ledger left by the failed attempt.
        engine.closeAll();
        aside.restore();
        dialogs.warn(kViewNotOpenedMessage);
        return ViewResult::Refused;
    }
    std::ignore = engine.setCurrent(kLedgerAlias); // open, checked above
    // Set only on success, since restore() on the failure path picks the ledger's folder by the
    // earlier value. Here aside goes out of scope without restore(), so the tables it closed are
    // not reopened.
    session.showingBackup = true;
    if (const std::optional<QString> name = datedArchiveName(path))
        session.viewedBackupName = *name;
    dialogs.inform(viewedBackupMessage(session.viewedBackupName));
    return ViewResult::Viewing;
}

QList<TreeCacheItem> viewTree(Session& session) {
    const QString cache = QDir(session.file(kScratchFolder)).filePath(kTreeCacheFile);
    if (fileSize(cache) >= 2) {
        const auto items = readTreeCache(cache);
        if (items && !items->isEmpty())
            return *items;
    }
    return buildVillageTree(session);
}

} // namespace vt
