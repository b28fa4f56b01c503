#pragma once

#include <QString>

namespace vt {

// What became of opening, sealing or unsealing a table whose two files ("NAME.kvr" and its
// companion "NAME.edt") are kept enciphered between runs with the at-rest password.
enum class TableAccess {
    Done,        // opened, or both files now in the form asked for
    Missing,     // no table file
    InUse,       // open in this process: its files are left as they are
    NoPassword,  // peizi.ini is there but cannot be read: the at-rest password is unknown
    Unreadable,  // a file of the table cannot be read
    Refused,     // enciphered with another password than peizi.ini's, or damaged
    DiskFull,    // the new content of a file could not be written: the disk is full
    WriteFailed, // the new content of a file could not be written for another reason
    NotATable,   // plain, yet the engine does not open it (damaged, or locked by another open)
};

// Enciphers (seal) or deciphers (unseal) the table `kvrPath` and then its companion in place
// with the at-rest password of `programFolder`, stopping at the first file that fails (a crash
// or a failure between the two leaves one file of each form, which both accept). Missing when
// there is no table file, InUse while it is open in this process.
TableAccess sealTableFiles(const QString& kvrPath, const QString& programFolder);
TableAccess unsealTableFiles(const QString& kvrPath, const QString& programFolder);

// What to tell the clerk about `access` (not Done): what is wrong, and where.
QString tableAccessProblem(TableAccess access, const QString& kvrPath,
                           const QString& programFolder);

} // namespace vt
