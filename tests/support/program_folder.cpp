/*
 * Prepares the program's files on disk for tests and reads them back without disturbing a run. The
 * write functions use an engine of their own and leave the files as a run would find them. start()
 * then opens the users table in the session's engine, which ledgerNames(), openNewLedger() and
 * writeList() share, while usersRecord() and ledgerAdministratorCopy() look at temporary copies.
 * Preparing steps go through require(), so a fixture that fails there stops the program at once.
 */
#include "support/program_folder.h"

#include "platform/cipher.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "session/village_groups.h"
#include "store/customer_ledger.h"
#include "store/passwords.h"
#include "store/program_files.h"
#include "store/users_table.h"

#include <QDir>
#include <QHash>
#include <QtGlobal>

namespace vt::test {

namespace {

// A fixture that cannot be made leaves nothing a test could check.
void require(bool done, const char* what) {
    // qFatal ends the whole process, so this also works in helpers and constructors, where QVERIFY
    // would only return from its own function.
    if (!done)
        qFatal("test fixture: %s", what);
}

} // namespace

UsersValues withPasswords(const QString& administrator, const QString& operatorOne,
                          const QString& operatorTwo) {
    UsersValues values;
    values.administrator = administrator;
    values.operatorOne = operatorOne;
    values.operatorTwo = operatorTwo;
    return values;
}

// The cache lives as long as the program, so equal passwords give identical bytes in every
// fixture. It has no lock: call it from one thread.
QByteArray cachedHash(const QString& password) {
    static QHash<QString, QByteArray> hashes;
    auto it = hashes.find(password);
    if (it == hashes.end())
        it = hashes.insert(password, hashPassword(password));
    return *it;
}

ProgramFolder::ProgramFolder() {
    session.programFolder = folder.path();
    session.readingPauseMs = 0;
}

void ProgramFolder::writeUsersTable(const UsersValues& values) const {
    TableEngine engine;
    require(createUsersTable(engine, path()), "users table not made");
    // No append comes first: the values go into the record that createUsersTable leaves current.
    require(engine.modify({
                {users::密码, cachedHash(values.administrator)},
                {users::b, values.unitName},
                {users::操一, cachedHash(values.operatorOne)},
                {users::操二, cachedHash(values.operatorTwo)},
                {users::提醒, values.reminder},
                {users::jfjzr, values.deadlineDay},
                {users::气损, values.gasLoss},
            }),
            "users table not written");
    require(sealUsersTable(engine, path()), "users table not sealed");
}

void ProgramFolder::writeLedger(int records, const QString& administratorCopy) const {
    require(createLedger(file(kLedgerFile)), "ledger not made");
    TableEngine engine;
    require(engine.open(file(kLedgerFile), kLedgerAlias), "ledger not opened");
    for (int i = 1; i <= records; ++i)
        require(engine.append({{ledger::用户名称, QStringLiteral("用户%1").arg(i)}}),
                "customer not appended");
    // Record 1 exists only when `records` is above 0; for an empty ledger `administratorCopy` is
    // ignored. After the appends the engine has to go back to record 1 before the change.
    if (records > 0) {
        engine.goTo(1);
        require(engine.modify({{ledger::hd, cachedHash(administratorCopy)}}),
                "administrator copy not written");
    }
    // Closed first, so that the engine holds nothing open while the files are enciphered on disk.
    engine.closeAll();
    require(encipherLedgerFiles(path()), "ledger not enciphered");
}

void ProgramFolder::start() {
    openUsersTable(session.engine, path());
}

QStringList ProgramFolder::ledgerNames() {
    TableEngine& engine = session.engine;
    require(engine.setCurrent(kLedgerAlias), "ledger not current");
    const int place = engine.recordNumber();
    QStringList names;
    for (engine.first(); !engine.atEnd(); engine.skip())
        names << engine.read(ledger::用户名称).toString();
    engine.goTo(place);
    return names;
}

void ProgramFolder::openNewLedger() {
    require(createLedger(file(kLedgerFile)) && session.engine.open(file(kLedgerFile), kLedgerAlias),
            "ledger not made");
}

void ProgramFolder::writeList(const QString& name, const FieldList& fields,
                              const QList<FieldValues>& rows) {
    const QString alias = QStringLiteral("fill");
    TableEngine& engine = session.engine;
    require(TableEngine::create(file(name), fields) && engine.open(file(name), alias) &&
                engine.beginStep(),
            "list table not made");
    for (const FieldValues& row : rows)
        require(engine.append(row), "list row not appended");
    require(engine.commitStep(), "list table not written");
    engine.close(alias);
    // The ledger must already be open in the session, or this last step ends the program.
    require(engine.setCurrent(kLedgerAlias), "ledger not current");
}

QList<QVariant> ProgramFolder::usersRecord() const {
    TempFolder copy;
    for (const QString& name : {QStringLiteral("daik.kvr"), QStringLiteral("daik.edt")})
        copyFile(file(name), copy.file(name));
    TableEngine engine;
    if (!openUsersTable(engine, copy.path()))
        return {};
    // Field positions count from 1, so the loop includes kFieldCount. An empty list means that the
    // copied table could not be opened.
    QList<QVariant> values;
    for (int position = 1; position <= users::kFieldCount; ++position)
        values.append(engine.read(position));
    return values;
}

// Empty when the copied ledger cannot be opened or has no record; an empty `hd` looks the same to
// the caller.
QByteArray ProgramFolder::ledgerAdministratorCopy() const {
    TempFolder copy;
    for (const QString& name : {QStringLiteral("xdgj.kvr"), QStringLiteral("xdgj.edt")})
        copyFile(file(name), copy.file(name));
    TableEngine engine;
    if (!openLedger(engine, copy.path()) || engine.recordCount() < 1)
        return {};
    engine.goTo(1);
    return engine.read(ledger::hd).toByteArray();
}

bool ProgramFolder::usersTableSealed() const {
    return isEnciphered(file(QStringLiteral("daik.kvr"))) &&
           isEnciphered(file(QStringLiteral("daik.edt")));
}

// Not the opposite of usersTableSealed(): with one file enciphered and the other not, both give
// false. The existence check keeps a missing daik.kvr from counting as plain.
bool ProgramFolder::usersTablePlain() const {
    return fileExists(file(QStringLiteral("daik.kvr"))) &&
           !isEnciphered(file(QStringLiteral("daik.kvr"))) &&
           !isEnciphered(file(QStringLiteral("daik.edt")));
}

void writeVillageGroups(const QString& programFolder, const QStringList& names) {
    const QString file = QDir(programFolder).filePath(kVillageGroupFile);
    // Each name becomes a section of its own, with the name repeated as the value; an empty list
    // writes nothing.
    for (const QString& name : names)
        require(iniWrite(file, name, kVillageGroupKey, name), "pz.ini not written");
}

void writeBlankUsersTable(const QString& programFolder) {
    TableEngine users;
    require(createUsersTable(users, programFolder) && sealUsersTable(users, programFolder),
            "users table not made");
}

LedgerBuilder::LedgerBuilder(const QString& programFolder) {
    const QString ledger = QDir(programFolder).filePath(kLedgerFile);
    require(createLedger(ledger) && engine_.open(ledger, kLedgerAlias), "ledger not made");
}

// The ledger is closed only here: a chained temporary finishes it at the end of its statement, a
// named builder holds it open until its scope ends.
LedgerBuilder::~LedgerBuilder() {
    engine_.closeAll();
}

LedgerBuilder& LedgerBuilder::customer(const FieldValues& values) {
    require(engine_.append(values), "customer not appended");
    return *this;
}

LedgerBuilder& LedgerBuilder::memo(int field, const QString& text) {
    require(engine_.appendMemo(field, {text}), "memo not appended");
    return *this;
}

} // namespace vt::test
