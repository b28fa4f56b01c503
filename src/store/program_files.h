#pragma once

#include <QString>

namespace vt {

// Every file and folder the program keeps in its program folder, named once.

// Settings.
inline const QString kSettingsFile = QStringLiteral("peizi.ini");  // windows, printing, cipher
inline const QString kVillageGroupFile = QStringLiteral("pz.ini"); // the village groups

// Tables (each a ".kvr" with its ".edt" companion).
inline const QString kLedgerFile = QStringLiteral("xdgj.kvr");      // one record per customer
inline const QString kLedgerWorkFile = QStringLiteral("xdgj2.kvr"); // a ledger being rebuilt
inline const QString kUsersFile = QStringLiteral("daik.kvr");       // unit name and passwords
inline const QString kListFile = QStringLiteral("qd.kvr");          // the list a window shows
inline const QString kOwingListFile = QStringLiteral("qd1.kvr");    // the general ledger's lists
inline const QString kPrepaidListFile = QStringLiteral("qd2.kvr");
inline const QString kIdSortFile = QStringLiteral("id.kvr"); // the ledger sorted by ID

// Journals and counters.
inline const QString kLogFile = QStringLiteral("日志.txt");
inline const QString kOldLogFile = QStringLiteral("旧日志.txt"); // the log before a new year
inline const QString kReceiptNumberFile = QStringLiteral("编号.txt");
// The stubs of the receipts handed out, for their copies (its own database, not a table).
inline const QString kReceiptStubFile = QStringLiteral("票据存根.db");

// Caches of the ledger's order, built again when missing.
inline const QString kNameIndexFile = QStringLiteral("zhk1");
inline const QString kNumberIndexFile = QStringLiteral("zhk2");
inline const QString kTreeCacheFile = QStringLiteral("sxk");

// The undo copies of the last reading and the last payment, one pair of files per customer.
inline const QString kReadingUndoFolder = QStringLiteral("抄表备份");
inline const QString kPaymentUndoFolder = QStringLiteral("交费备份");

// Backups.
inline const QString kNewestBackupFile = QStringLiteral("临时备份.bf");
inline const QString kPreviousBackupFile = QStringLiteral("上次备份.bf");
inline const QString kTemporaryBackupNoteFile = QStringLiteral("随时备份说明.txt");
inline const QString kDriveBackupFile = QStringLiteral("U盘备份.bf");
inline const QString kAnyTimeBackupFolder = QStringLiteral("随时备份");
inline const QString kLastBackupNoteFile = QStringLiteral("您最后一次备份数据时间.txt");

// The program's own files beside its data: the user guide and the animated cursor.
inline const QString kUserGuideFile = QStringLiteral("使用说明.txt");
inline const QString kAnimatedCursorFile = QStringLiteral("123.ani");

// Work places of a restore and of a viewed backup.
inline const QString kRestoreIntentFile = QStringLiteral("vt-restore.swap");
inline const QString kRestoreCheckFolder = QStringLiteral("vt-restore-check");
inline const QString kScratchFolder = QStringLiteral("temp");

} // namespace vt
