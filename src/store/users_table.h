#pragma once

#include "store/program_files.h"
#include "store/record_table.h"
#include "store/table_cipher.h"

#include <QString>

namespace vt {

namespace users {

// The seven fields of the users table by 1-based position. The table holds one record.
enum Field : int {
    密码 = 1, // administrator password hash (store/passwords.h); empty = no password
    b,        // unit name
    操一,     // password hash of operator one
    操二,     // password hash of operator two
    提醒,     // arrears reminder amount in yuan; 0 = none
    jfjzr,    // payment deadline day "1" … "28"; empty = none
    气损,     // monthly gas loss in cubic metres
};

inline constexpr int kFieldCount = 7;

} // namespace users

inline const QString kUsersAlias = QStringLiteral("daik");
inline const QString kUsersCreateFailedMessage = QStringLiteral("创建数据库失败,请重试");

// The users-table layout. The three password fields hold Argon2id strings, hence 128 bytes.
FieldList usersFields();

// When "daik.kvr" exists in `programFolder`, opens it under "daik"; when that fails (enciphered
// at rest), deciphers "daik.kvr" and then "daik.edt" in place and opens once more. A table
// without a record gets a blank one. Done when the table is open, its first record current;
// otherwise why not (Missing when there is no "daik.kvr").
TableAccess openUsersTableChecked(TableEngine& engine, const QString& programFolder);
bool openUsersTable(TableEngine& engine, const QString& programFolder); // Done or not

// First login: makes "daik.kvr" with the layout above, opens it under "daik" and appends a blank
// record (all passwords empty). Refuses (false, nothing changed) when "daik.kvr" already exists,
// so that existing settings and passwords are never replaced. The caller shows
// kUsersCreateFailedMessage and ends the program on false.
bool createUsersTable(TableEngine& engine, const QString& programFolder);

// Closes all tables and enciphers "daik.kvr" and then "daik.edt" in place. Done when both files
// are enciphered afterwards (Missing when there is no "daik.kvr").
TableAccess sealUsersTableChecked(TableEngine& engine, const QString& programFolder);
bool sealUsersTable(TableEngine& engine, const QString& programFolder); // Done or not

} // namespace vt
