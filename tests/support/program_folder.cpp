#include "support/program_folder.h"

#include "platform/ini_file.h"
#include "session/village_groups.h"
#include "store/customer_ledger.h"
#include "store/program_files.h"
#include "store/users_table.h"

#include <QDir>
#include <QtGlobal>

namespace vt::test {

namespace {

// A fixture that cannot be made leaves nothing a test could check.
void require(bool done, const char* what) {
    if (!done)
        qFatal("test fixture: %s", what);
}

} // namespace

void writeVillageGroups(const QString& programFolder, const QStringList& names) {
    const QString file = QDir(programFolder).filePath(kVillageGroupFile);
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
