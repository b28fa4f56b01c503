#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "session/session.h"
#include "store/program_files.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace vt {

inline const QString kDailyArchiveQuestion = QStringLiteral(
    "系统将要为您的当前数据进行备份,并保存(如您今天已经备份将会被覆盖)在今天日期为名的"
    "压缩文件中,您确定要备份吗?");
inline const QString kFarewellMessage = QStringLiteral("为了数据安全请别忘了用U盘做好备份,再见");
inline const QString kDailyArchiveFailedMessage =
    QStringLiteral("今天的数据没能备份到压缩文件中,请用临时备份或U盘备份保存数据");
// Followed by what could not be enciphered, and why (one line per table).
inline const QString kNotSealedMessage =
    QStringLiteral("数据未能加密,以下文件仍以明文留在磁盘上,请排除问题后再启动并退出一次程序:\r\n");

// What runs whenever the program ends:
//  1. via the close command only: pack the current table (not the viewed copy of a backup);
//  2. close all tables;
//  3. delete the list tables "qd", "qd1" and "qd2" (each with its companion file);
//  4. append "退出系统" to the log and write the whole log text to "日志.txt";
//  5. in normal mode (no viewed backup): save `treeContent` to "sxk" when the tree has items
//     (nullopt when it has none), offer the daily archive — on Yes the archive of today's long
//     date + ".bf" is written into the month folder ("1" … "12", created when missing),
//     replacing an archive of the same day, and "您最后一次备份数据时间.txt" notes it — and show
//     the farewell message after Yes or No alike;
//  6. remove the scratch folder "temp";
//  7. encipher the ledger files and the users-table files (only once no table is open any
//     more); when either pair cannot be enciphered (a full disk, peizi.ini unreadable) the clerk
//     is warned with kNotSealedMessage and what stays plain, and where.
//
// The steps run at most once per run (Session::closingDone): a second call does nothing, so the
// ledger is never enciphered twice. Ending the program is left to the caller: after the close
// command it quits, the main window's closing event is already on its way out.
//
// The daily archive is written under a temporary name inside the month folder and renamed over
// the day's name, so a crash leaves the earlier archive of the day or the new one, whole. When it
// cannot be written the user is warned (kDailyArchiveFailedMessage) and the note is left alone.
void closingProcedure(Session& session, bool viaCloseCommand,
                      const std::optional<QByteArray>& treeContent, Dialogs& dialogs,
                      const Clock& clock);

} // namespace vt
