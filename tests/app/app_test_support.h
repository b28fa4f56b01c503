#pragma once

#include "platform/cipher.h"
#include "platform/files.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/passwords.h"
#include "store/table_test_support.h"
#include "store/users_table.h"
#include "support/temp_folder.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QVariant>
#include <gtest/gtest.h>

namespace vt::test {

// The values of the users table's record, passwords as their texts.
struct UsersValues {
    QString administrator;
    QString operatorOne;
    QString operatorTwo;
    QString unitName;
    QString deadlineDay;
    int reminder = 0;
    float gasLoss = 0;
};

// Argon2id strings are slow to make on purpose; the tests make each one once.
inline QByteArray cachedHash(const QString& password) {
    static QHash<QString, QByteArray> hashes;
    auto it = hashes.find(password);
    if (it == hashes.end())
        it = hashes.insert(password, hashPassword(password));
    return *it;
}

inline UsersValues withPasswords(const QString& administrator, const QString& operatorOne = {},
                                 const QString& operatorTwo = {}) {
    UsersValues values;
    values.administrator = administrator;
    values.operatorOne = operatorOne;
    values.operatorTwo = operatorTwo;
    return values;
}

// A program folder of its own and the session of one run in it.
class ProgramFolder {
public:
    ProgramFolder() {
        session.programFolder = folder.path();
        session.readingPauseMs = 0;
    }
    QString path() const { return folder.path(); }
    QString file(const QString& name) const { return folder.file(name); }

    // The users table as it lies between runs: written, closed and enciphered.
    void writeUsersTable(const UsersValues& values) const {
        TableEngine engine;
        ASSERT_TRUE(createUsersTable(engine, path()));
        ASSERT_TRUE(engine.modify({
            {users::密码, cachedHash(values.administrator)},
            {users::b, values.unitName},
            {users::操一, cachedHash(values.operatorOne)},
            {users::操二, cachedHash(values.operatorTwo)},
            {users::提醒, values.reminder},
            {users::jfjzr, values.deadlineDay},
            {users::气损, values.gasLoss},
        }));
        ASSERT_TRUE(sealUsersTable(engine, path()));
    }

    // A ledger of `records` customers whose record 1 keeps `administratorCopy` in `hd`, closed
    // and enciphered as between runs.
    void writeLedger(int records, const QString& administratorCopy) const {
        ASSERT_TRUE(createLedger(file(kLedgerFile)));
        TableEngine engine;
        ASSERT_TRUE(engine.open(file(kLedgerFile), kLedgerAlias));
        for (int i = 1; i <= records; ++i)
            ASSERT_TRUE(engine.append({{ledger::用户名称, QStringLiteral("用户%1").arg(i)}}));
        if (records > 0) {
            engine.goTo(1);
            ASSERT_TRUE(engine.modify({{ledger::hd, cachedHash(administratorCopy)}}));
        }
        engine.closeAll();
        ASSERT_TRUE(encipherLedgerFiles(path()));
    }

    // What the start of a run does with the users table.
    void start() { openUsersTable(session.engine, path()); }

    // The users-table record read from copies of its files, leaving the files untouched.
    QList<QVariant> usersRecord() const {
        TempFolder copy;
        for (const QString& name : {QStringLiteral("daik.kvr"), QStringLiteral("daik.edt")})
            copyFile(file(name), copy.file(name));
        TableEngine engine;
        if (!openUsersTable(engine, copy.path()))
            return {};
        QList<QVariant> values;
        for (int position = 1; position <= users::kFieldCount; ++position)
            values.append(engine.read(position));
        return values;
    }

    // `hd` of the ledger's record 1, read from copies of its files.
    QByteArray ledgerAdministratorCopy() const {
        TempFolder copy;
        for (const QString& name : {QStringLiteral("xdgj.kvr"), QStringLiteral("xdgj.edt")})
            copyFile(file(name), copy.file(name));
        TableEngine engine;
        if (!openLedger(engine, copy.path()) || engine.recordCount() < 1)
            return {};
        engine.goTo(1);
        return engine.read(ledger::hd).toByteArray();
    }

    bool usersTableSealed() const {
        return isEnciphered(file(QStringLiteral("daik.kvr"))) &&
               isEnciphered(file(QStringLiteral("daik.edt")));
    }
    bool usersTablePlain() const {
        return fileExists(file(QStringLiteral("daik.kvr"))) &&
               !isEnciphered(file(QStringLiteral("daik.kvr"))) &&
               !isEnciphered(file(QStringLiteral("daik.edt")));
    }

    TempFolder folder;
    Session session;
};

} // namespace vt::test
