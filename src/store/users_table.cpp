#include "store/users_table.h"

#include "platform/files.h"

#include <QDir>

namespace vt {

namespace {

QString inFolder(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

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

TableAccess openUsersTableChecked(TableEngine& engine, const QString& programFolder) {
    const QString table = inFolder(programFolder, kUsersFile);
    if (!fileExists(table))
        return TableAccess::Missing;
    if (!engine.open(table, kUsersAlias)) {
        // A table open already (InUse) is left alone: deciphering would reach its files through
        // a second handle and drop the open table's locks.
        const TableAccess unsealed = unsealTableFiles(table, programFolder);
        if (unsealed != TableAccess::Done)
            return unsealed;
        if (!engine.open(table, kUsersAlias))
            return TableAccess::NotATable;
    }
    if (!engine.setCurrent(kUsersAlias))
        return TableAccess::NotATable;
    // A table without its record reads as one of empty settings, and the next save writes it.
    if (engine.recordCount() == 0)
        std::ignore = engine.appendBlank();
    engine.first();
    return TableAccess::Done;
}

bool openUsersTable(TableEngine& engine, const QString& programFolder) {
    return openUsersTableChecked(engine, programFolder) == TableAccess::Done;
}

bool createUsersTable(TableEngine& engine, const QString& programFolder) {
    const QString table = inFolder(programFolder, kUsersFile);
    if (fileExists(table))
        return false;
    if (!TableEngine::create(table, usersFields()))
        return false;
    // A half-made table is removed again, so that the next attempt starts afresh.
    if (!engine.open(table, kUsersAlias)) {
        std::ignore = TableEngine::removePair(table);
        return false;
    }
    if (!engine.appendBlank()) {
        engine.close(kUsersAlias);
        std::ignore = TableEngine::removePair(table);
        return false;
    }
    engine.first();
    return true;
}

TableAccess sealUsersTableChecked(TableEngine& engine, const QString& programFolder) {
    engine.closeAll();
    // Still open through another engine of this process: its files stay as they are.
    return sealTableFiles(inFolder(programFolder, kUsersFile), programFolder);
}

bool sealUsersTable(TableEngine& engine, const QString& programFolder) {
    return sealUsersTableChecked(engine, programFolder) == TableAccess::Done;
}

} // namespace vt
