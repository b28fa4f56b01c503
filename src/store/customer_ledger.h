#pragma once

#include "store/program_files.h"
#include "store/record_table.h"
#include "store/table_cipher.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

namespace vt {

namespace ledger {

// The 45 fields of the customer ledger by 1-based position, named as the table names them.
enum Field : int {
    用户名称 = 1,
    用户编号,
    上次数,
    上次抄表日,
    本次表数,
    本次日,
    营占比,
    生价,
    营价,
    本费计,
    上欠,
    用户欠费,
    备,
    管户员,
    备2,
    本年已交,
    照度,
    营度,
    已缴气费,
    上次交费日,
    经办员,
    上次表数,
    缴滞纳金,
    最后交款日,
    累交滞纳金,
    上一气费,
    上二气费,
    气损,
    最后交款日一,
    最后交款日二,
    用户地址,
    上三气费,
    上四气费,
    上五气费,
    最后交款日三,
    最后交款日四,
    最后交款日五,
    分月止码,
    已交气费,
    交滞纳金,
    hd,
    id,
    月最低消费,
    费起月,
    月气损,
};

inline constexpr int kFieldCount = 45;

} // namespace ledger

inline const QString kLedgerAlias = QStringLiteral("xdgj");
// Work table of the upgrade (and of record-order operations); same layout as the ledger.
inline const QString kLedgerWorkAlias = QStringLiteral("xdgj2");
inline const QString kLedgerCreateFailedMessage = QStringLiteral("创建数据库失败，请重试");

// The ledger layout: names, types and widths in field order. `hd` holds the administrator's
// password hash (see store/passwords.h), hence its width of 128 bytes.
FieldList ledgerFields();

namespace ledger {
// The stored name of a field, as lists and copies name the fields they take.
QString name(Field field);
QStringList names(std::initializer_list<Field> fields);
} // namespace ledger

// Makes an empty table pair with the ledger layout at `kvrPath`, replacing any pair there.
bool createLedger(const QString& kvrPath);

// Opens the existing ledger of `programFolder` under "xdgj". When the open fails (the files are
// enciphered at rest), deciphers "xdgj.kvr" and then "xdgj.edt" in place and opens once more.
// Done when the ledger is open, otherwise why not. The alias must not be in use. A ledger open
// elsewhere in this process gives InUse without its files being touched.
TableAccess openLedgerChecked(TableEngine& engine, const QString& programFolder);
bool openLedger(TableEngine& engine, const QString& programFolder); // Done or not

enum class PrepareLedgerResult {
    Ready,        // open under "xdgj" with all 45 fields, first record current
    CreateFailed, // the ledger (or its upgraded copy) could not be made; the files are unchanged
    OpenFailed,   // the ledger exists but cannot be opened even after deciphering; unchanged
};

// Run when the main window opens: creates the ledger when it is missing, opens it, and upgrades
// a ledger of an older layout (fewer than 45 fields) to the current one, keeping every value in
// the field of the same name. The upgrade builds the complete new table "xdgj2" first and swaps
// it in crash-safely. Shows nothing: on CreateFailed the caller shows
// kLedgerCreateFailedMessage and ends the program.
PrepareLedgerResult prepareLedger(TableEngine& engine, const QString& programFolder);

// Apply the at-rest cipher in place to "xdgj.kvr" and then "xdgj.edt" (tables closed). Each is
// a no-op on a file already in the wanted state; true when both files end in that state. False,
// touching nothing, while the ledger is open in this process.
bool encipherLedgerFiles(const QString& programFolder);
bool decipherLedgerFiles(const QString& programFolder);

} // namespace vt
