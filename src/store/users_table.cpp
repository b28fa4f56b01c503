#include "store/users_table.h"

#include "platform/at_rest_password.h"
#include "platform/cipher.h"
#include "platform/files.h"

#include <QDir>

namespace vt {

namespace {

QString inFolder(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

const QString kUsersMemoFile = QStringLiteral("daik.edt");

} // namespace

FieldList usersFields() {
    return {
        FieldDef{QStringLiteral("密码"), FieldType::Bytes, 128},
        FieldDef{QStringLiteral("b"), FieldType::Text, 30},
        FieldDef{QStringLiteral("操一"), FieldType::Bytes, 128},
        FieldDef{QStringLiteral("操二"), FieldType::Bytes, 128},
        FieldDef{QStringLiteral("提醒"), FieldType::Int16},
        FieldDef{QStringLiteral("jfjzr"), FieldType::Text, 20},
        FieldDef{QStringLiteral("气损"), FieldType::Float},
    };
}

bool openUsersTable(TableEngine& engine, const QString& programFolder) {
    const QString table = inFolder(programFolder, kUsersFile);
    if (!fileExists(table))
        return false;
    if (!engine.open(table, kUsersAlias)) {
        // Open already: deciphering would reach its files through a second handle and drop the
        // open table's locks.
        if (TableEngine::isPairOpen(table))
            return false;
        const QString password = atRestPassword(programFolder);
        if (!decipherFile(table, password) ||
            !decipherFile(inFolder(programFolder, kUsersMemoFile), password) ||
            !engine.open(table, kUsersAlias))
            return false;
    }
    engine.setCurrent(kUsersAlias);
    if (engine.recordCount() == 0)
        engine.appendBlank();
    engine.first();
    return true;
}

bool createUsersTable(TableEngine& engine, const QString& programFolder) {
    const QString table = inFolder(programFolder, kUsersFile);
    if (fileExists(table))
        return false;
    if (!TableEngine::create(table, usersFields()))
        return false;
    // A half-made table is removed again, so that the next attempt starts afresh.
    if (!engine.open(table, kUsersAlias)) {
        TableEngine::removePair(table);
        return false;
    }
    if (!engine.appendBlank()) {
        engine.close(kUsersAlias);
        TableEngine::removePair(table);
        return false;
    }
    engine.first();
    return true;
}

bool sealUsersTable(TableEngine& engine, const QString& programFolder) {
    engine.closeAll();
    // Still open through another engine of this process: its files stay as they are.
    if (TableEngine::isPairOpen(inFolder(programFolder, kUsersFile)))
        return false;
    const QString password = atRestPassword(programFolder);
    const bool table = encipherFile(inFolder(programFolder, kUsersFile), password);
    const bool memos = encipherFile(inFolder(programFolder, kUsersMemoFile), password);
    return table && memos;
}

} // namespace vt
