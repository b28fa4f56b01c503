#pragma once

// What the crash and the disk fault tests share: the program folder they start from, the copies
// they make of it, the scripts they give vt_driver and what the next start finds.
#include "platform/ini_file.h"
#include "reliability/driver.h"
#include "session/village_groups.h"
#include "store/customer_ledger.h"
#include "store/program_files.h"
#include "store/search_index.h"
#include "store/tree_cache.h"
#include "store/users_table.h"
#include "support/must.h"
#include "support/temp_folder.h"
#include "synthetic_ledger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vt::test {

// Makes `folder` the folder the tests start from: two village groups and a generated ledger of
// `customers` records. The name of the first group.
inline QString makeBaseFolder(const QString& folder, int customers) {
    const QStringList groups = bench::villageGroupNames(2);
    for (const QString& group : groups)
        iniWrite(QDir(folder).filePath(kVillageGroupFile), group, kVillageGroupKey, group);
    bench::generateLedger(QDir(folder).filePath(kLedgerFile), customers, 2, 7);
    return groups.at(0);
}

// Writes the steps of a vt_driver run (reliability/driver.h) into the file `path`.
inline bool writeScript(const QString& path, const QString& script) {
    QFile file(path);
    const QByteArray bytes = script.toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What a start of the program finds in a folder.
struct StartFindings {
    bool started = false;
    // The ledger: every field and memo of every record, "|" after each, a line a record.
    QString ledger;
    // Empty when all is well, else the first thing amiss: the start failed ("no start: …"), a
    // swap is still pending, a position cache names a customer at a position where another is
    // ("the … names …"), or the users table, which the login sealed, does not open and seal
    // again ("no users table").
    QString problem;
};

inline StartFindings startAndReadLedger(const QString& folder) {
    StartFindings found;
    Driver driver(folder);
    QString error;
    if (!driver.start(error)) {
        found.problem = QStringLiteral("no start: ") + error;
        return found;
    }
    found.started = true;
    if (TableEngine::exists(QDir(folder).filePath(kLedgerFile) + QStringLiteral(".swap")) ||
        QFile::exists(QDir(folder).filePath(kRestoreIntentFile))) {
        found.problem = QStringLiteral("a swap is still pending after the start");
        return found;
    }
    TableEngine& engine = driver.session().engine;
    must(engine.setCurrent(kLedgerAlias));
    QStringList names{QString()};
    // A ledger that cannot be read shows as customers missing, which the checks report.
    std::ignore = engine.readRecords(1, engine.recordCount(), [&](int, const RecordView& record) {
        names << record.value(ledger::用户名称).toString();
        for (int field = 1; field <= ledger::kFieldCount; ++field)
            found.ledger +=
                (engine.field(field).type == FieldType::Memo ? record.memo(field)
                                                             : record.value(field).toString()) +
                u'|';
        found.ledger += u'\n';
        return true;
    });
    // The position caches are dropped before records move and built again when missing; where
    // present they must name the customers at their positions.
    const auto index = readSearchIndex(QDir(folder).filePath(kNameIndexFile));
    for (const SearchEntry& entry : index.value_or(QList<SearchEntry>{}))
        if (names.value(entry.recordNumber) != entry.text) {
            found.problem = QStringLiteral("the name index names ") + entry.text +
                            QStringLiteral(" at ") + QString::number(entry.recordNumber);
            return found;
        }
    const auto tree = readTreeCache(QDir(folder).filePath(kTreeCacheFile));
    for (const TreeCacheItem& village : tree.value_or(QList<TreeCacheItem>{}))
        for (const TreeCacheItem& customer : village.children)
            if (names.value(customer.value) != customer.text) {
                found.problem = QStringLiteral("the tree cache names ") + customer.text +
                                QStringLiteral(" at ") + QString::number(customer.value);
                return found;
            }
    if (!openUsersTable(engine, folder) || !sealUsersTable(engine, folder))
        found.problem = QStringLiteral("no users table");
    return found;
}

// A test of program folders: numbered copies of them in a scratch folder of its own.
class ProgramFolderCopies : public ::testing::Test {
protected:
    ProgramFolderCopies() = default;
    // The scratch folder made from `scratchTemplate`, as QTemporaryDir takes it.
    explicit ProgramFolderCopies(const QString& scratchTemplate) : work_(scratchTemplate) {}

    QString copied(const QString& folder) {
        const QString copy = work_.filePath(QString::number(++copies_));
        EXPECT_TRUE(copyFolder(folder, copy));
        return copy;
    }

    QTemporaryDir work_;
    int copies_ = 0;
};

} // namespace vt::test
