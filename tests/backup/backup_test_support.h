#pragma once

#include "backup/restore_data.h"
#include "billing/billing_test_support.h"
#include "platform/cipher.h"
#include "platform/files.h"
#include "store/at_rest_password.h"
#include "store/sqlite_handle.h"
#include "store/table_file.h"
#include "support/temp_folder.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <gtest/gtest.h>

namespace vt::test {

// Adds the customers 用户1 to 用户`count`, numbered 1 to `count`, to the ledger of `folder`;
// `values`, when given, gives each further fields by its number.
inline void addNumberedCustomers(LedgerFolder& folder, int count,
                                 const std::function<FieldValues(int)>& values = {}) {
    for (int i = 1; i <= count; ++i)
        folder.addCustomer(QStringLiteral("用户%1").arg(i), QString::number(i),
                           values ? values(i) : FieldValues{});
}

// An archive whose table pair at members `member` (.kvr) and `member + 1` (.edt) was changed by
// `sql` (the .kvr as "main", the .edt as "memo"), and the refusal it gets.
struct ForeignTableCase {
    const char* name;
    int member;
    const char* sql;
    const QString& refusal;
};

// Refused because the tables hold something this program never makes (or, for a column gone,
// because the ledger no longer opens).
inline const ForeignTableCase kForeignTableCases[] = {
    {"trigger that zeroes the other customers", 2,
     "CREATE TRIGGER main.zero AFTER UPDATE ON records BEGIN "
     "UPDATE records SET c12 = 0 WHERE rid <> new.rid; END",
     kForeignTablesMessage},
    {"view", 2, "CREATE VIEW main.owing AS SELECT c1, c12 FROM records", kForeignTablesMessage},
    {"extra index", 2, "CREATE INDEX main.byNumber ON records(c2)", kForeignTablesMessage},
    {"extra column", 2, "ALTER TABLE main.records ADD COLUMN extra TEXT", kForeignTablesMessage},
    {"extra table", 2, "CREATE TABLE main.extra(x)", kForeignTablesMessage},
    {"field retyped with its column", 2,
     "ALTER TABLE main.records DROP COLUMN c45; ALTER TABLE main.records ADD COLUMN c45 TEXT; "
     "UPDATE main.fields SET type = 'text', width = 20 WHERE position = 45",
     kForeignTablesMessage},
    {"column gone", 2, "ALTER TABLE main.records DROP COLUMN c45", kArchiveTablesBrokenMessage},
    {"trigger in the ledger's memo file", 2,
     "CREATE TRIGGER memo.wipe AFTER INSERT ON memos BEGIN "
     "DELETE FROM memos WHERE rid <> new.rid; END",
     kForeignTablesMessage},
    {"trigger in the users table", 0,
     "CREATE TRIGGER main.clear AFTER UPDATE ON records BEGIN UPDATE records SET c1 = NULL; END",
     kForeignTablesMessage},
};

// `members` with the pair of `c` changed by its SQL; a pair enciphered at rest (with the default
// password) is deciphered for the change and enciphered again.
inline QList<QByteArray> withForeignTable(QList<QByteArray> members, const ForeignTableCase& c) {
    const QString password = QString::fromUtf16(kDefaultAtRestPassword);
    TempFolder scratch;
    const QString kvr = scratch.file(QStringLiteral("t.kvr"));
    const QString edt = scratch.file(QStringLiteral("t.edt"));
    bool enciphered = false;
    for (int i : {0, 1}) {
        QByteArray bytes = members[c.member + i];
        QByteArray plain;
        if (decipherBytes(bytes, password, &plain)) {
            enciphered = true;
            bytes = plain;
        }
        EXPECT_TRUE(writeFileAtomic(i == 0 ? kvr : edt, bytes));
    }
    {
        store::Connection pair;
        EXPECT_TRUE(pair.open(kvr, false) && store::attachCompanion(pair, edt, false) &&
                    pair.exec(c.sql))
            << c.sql;
    }
    for (int i : {0, 1}) {
        const QByteArray bytes = readWholeFile(i == 0 ? kvr : edt).value_or(QByteArray());
        members[c.member + i] = enciphered ? encipherBytes(bytes, password) : bytes;
    }
    return members;
}

} // namespace vt::test
