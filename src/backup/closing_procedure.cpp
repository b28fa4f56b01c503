#include "backup/closing_procedure.h"

#include "backup/backup_archive.h"
#include "platform/codec.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "store/customer_ledger.h"
#include "store/log_file.h"
#include "store/program_files.h"
#include "store/store_failure.h"
#include "store/table_cipher.h"
#include "store/tree_cache.h"
#include "store/users_table.h"

#include <QDir>

namespace vt {

namespace {

const QString kExitEvent = QStringLiteral("退出系统");
const QStringList kListTables = {kListFile, kOwingListFile, kPrepaidListFile};

// Writes today's archive into the folder of the month and notes it. False when no archive was
// written.
bool writeDailyArchive(const Session& session, const QDateTime& now) {
    const QString month = QString::number(monthOf(now));
    if (!QDir().mkpath(session.file(month)))
        return false;
    const QString name = longDate(now.date()) + QStringLiteral(".bf");
    if (!writeBackupArchive(session.programFolder, QDir(month).filePath(name)))
        return false;
    const QString note = longDateTime(now) +
                         QStringLiteral(" 已保存在以该日期为名称的压缩文件中请到名为") + month +
                         QStringLiteral("的文件夹中查找");
    writeFileAtomic(session.file(kLastBackupNoteFile), toGbk(note));
    return true;
}

void offerDailyArchive(Session& session, const std::optional<QByteArray>& treeContent,
                       Dialogs& dialogs, const QDateTime& now) {
    // The tree of a viewed archive is not the program folder's.
    if (treeContent && !session.showingBackup)
        writeFileAtomic(session.file(kTreeCacheFile), *treeContent);
    if (dialogs.askYesNo(kDailyArchiveQuestion, QStringLiteral("提醒询问："))) {
        if (!writeDailyArchive(session, now))
            dialogs.warn(kDailyArchiveFailedMessage);
    }
    dialogs.inform(kFarewellMessage);
}

// Enciphers the ledger and the users table (the latter also after the first run, which leaves it
// plain); tells the clerk what stays plain, and why, when either cannot be sealed.
void sealDataFiles(Session& session, Dialogs& dialogs) {
    QStringList problems;
    for (const QString& table : {kLedgerFile, kUsersFile}) {
        const QString path = session.file(table);
        const TableAccess sealed = sealTableFiles(path, session.programFolder);
        if (sealed != TableAccess::Done && sealed != TableAccess::Missing)
            problems << tableAccessProblem(sealed, path, session.programFolder);
    }
    problems.removeDuplicates(); // peizi.ini unreadable is one problem, whichever table met it
    if (!problems.isEmpty())
        dialogs.warn(kNotSealedMessage + problems.join(QStringLiteral("\r\n")));
}

} // namespace

void closingProcedure(Session& session, bool viaCloseCommand,
                      const std::optional<QByteArray>& treeContent, Dialogs& dialogs,
                      const Clock& clock) {
    if (session.closingDone)
        return;
    session.closingDone = true;

    // The viewed copy is thrown away with "temp": only the program folder's table is packed.
    // A table that cannot be packed keeps its deleted records marked until the next close.
    if (viaCloseCommand && !session.showingBackup && !session.engine.currentAlias().isEmpty() &&
        !session.engine.pack())
        qWarning("pack at close: %s", qUtf8Printable(lastStoreFailure()));
    session.engine.closeAll();

    // The lists are made anew at every use; one left behind is replaced then.
    for (const QString& table : kListTables)
        std::ignore = TableEngine::removePair(session.file(table));

    const QDateTime now = clock.now();
    appendLog(session, kExitEvent, now);
    saveLog(session.programFolder, session.logText);

    if (session.viewedBackupName.isEmpty())
        offerDailyArchive(session, treeContent, dialogs, now);

    removeTree(session.file(kScratchFolder));

    // Enciphering an open table would pull the files away from under it.
    if (session.engine.currentAlias().isEmpty())
        sealDataFiles(session, dialogs);
}

} // namespace vt
