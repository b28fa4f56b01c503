#pragma once

#include "store/program_files.h"
#include "store/record_table.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vt {

// The nine files of the program folder a backup archive holds, always in this order.
inline const QStringList kArchiveMembers = {
    kUsersFile,         QStringLiteral("daik.edt"),
    kLedgerFile,        QStringLiteral("xdgj.edt"),
    kVillageGroupFile,  kSettingsFile,
    kReceiptNumberFile, kLogFile,
    kTreeCacheFile,
};

// The six bytes that follow every member, the last one included.
inline const QByteArray kArchiveSeparator = QByteArrayLiteral("kvrrvk");

// Archive layout: no header, no counts; for each member in order its zlib-compressed bytes
// (an empty file compresses to zero bytes), then the separator.
//
// The layout has no escape, and compressed bytes may contain the separator by chance. The reader
// therefore never searches for separators: it inflates one zlib stream at a time, lets zlib say
// where the stream ends, and only then expects the separator. An empty member is recognised by
// the separator standing where a stream would start (a zlib stream never starts with "k").

// The archive bytes of the given member contents, in member order; entries missing from the end
// of the list count as empty files, entries beyond the ninth are ignored.
QByteArray packArchive(const QList<QByteArray>& members);

// How many bytes the nine members of an archive of `archiveSize` bytes may inflate to, all
// together: 64 times the archive's size, at least 256 MiB and never more than 2 GiB. Real data
// (table files with blank padding, text) stays far below it; a crafted archive that would inflate
// beyond it is refused before memory runs out.
qsizetype archiveInflateLimit(qsizetype archiveSize);

// The member contents of archive bytes, in order; nullopt unless the bytes are exactly nine
// well-formed members each followed by the separator (damaged, cut short, or bytes left over),
// or when the members would inflate beyond archiveInflateLimit.
//
// `progress`, when given, is told now and then the kilobytes of the archive read of all; answering
// false stops the work (nullopt).
//
// Archives of a MiB and more are inflated member by member side by side, on several threads
// (`UnpackWay::Automatic`); smaller ones one member after another. Either way gives the same
// result for any bytes.
enum class UnpackWay { Automatic, InOrder, SideBySide };
std::optional<QList<QByteArray>> unpackArchive(const QByteArray& archive,
                                               const ProgressCallback& progress = {},
                                               UnpackWay way = UnpackWay::Automatic);

// Packs the nine member files of `programFolder` (a missing file counts as zero bytes) and writes
// the archive to `targetPath` (relative paths lie in the program folder), replacing a file of that
// name atomically. The caller closes the tables first: while the users table or the ledger of the
// folder is open in this process nothing is read and the result is false. Before writing, the
// packed bytes are read back in memory and compared with the files, so that an archive that would
// not restore exactly is never written. False, with nothing written, when a member file exists but
// cannot be read, the check fails or the archive cannot be written.
//
// The members are compressed side by side on the machine's cores. `progress`, when given, is told
// now and then (from the calling thread) the kilobytes compressed of all; answering false stops
// the work, and nothing is written.
bool writeBackupArchive(const QString& programFolder, const QString& targetPath,
                        const ProgressCallback& progress = {});

// Reads the archive at `archivePath` and writes its nine members into `programFolder`, or into
// its folder `subfolder` (created when needed) when that is not empty, replacing the files there.
// An archive that is not nine well-formed members is refused whole: false, and nothing is written
// or created. The members are swapped in as one change (swapInMembers, restore_swap.h): the folder
// ends with all nine old files or all nine new ones, and a swap that a crash interrupted is
// finished at the next call or at the next start. True when the new members are in place. The
// caller closes the tables first: while a table of the target folder is open here, nothing is
// touched and the result is false. `progress` is told of the inflating as unpackArchive tells it;
// a false answer stops the read before anything is written.
bool readBackupArchive(const QString& archivePath, const QString& programFolder,
                       const QString& subfolder, const ProgressCallback& progress = {});

// The second half of readBackupArchive: members already unpacked (nine, in member order) swapped
// into `programFolder` or its `subfolder`, with the same rules.
bool placeArchiveMembers(const QList<QByteArray>& members, const QString& programFolder,
                         const QString& subfolder);

} // namespace vt
