#include "store/record_table.h"
#include "store/table_file.h"
#include "store/table_test_support.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vt {
namespace {

using test::names;
using test::namesOf;

const FieldList layout = {
    {QStringLiteral("用户名称"), FieldType::Text, 20},
    {QStringLiteral("备"), FieldType::Memo, 0},
};

// A closed table with the given names, each with the memo "<name>的备注".
void makeTable(const QString& path, const QStringList& customerNames) {
    // A failed ASSERT in here leaves only this helper, not the test that called it; the test goes
    // on and meets the incomplete table in its own checks.
    ASSERT_TRUE(TableEngine::create(path, layout));
    TableEngine engine;
    ASSERT_TRUE(engine.open(path, QStringLiteral("t")));
    for (const QString& name : customerNames) {
        ASSERT_TRUE(engine.append({{1, name}}));
        ASSERT_TRUE(engine.appendMemo(2, {name + QStringLiteral("的备注")}));
    }
}

// The names of the table if it opens, each checked against its memo; empty when it does not.
QStringList contentOf(const QString& path) {
    TableEngine engine;
    // The marker keeps a pair that does not open apart from a table without records, which gives
    // an empty list.
    if (!engine.open(path, QStringLiteral("t")))
        return {QStringLiteral("<does not open>")};
    QStringList found;
    for (engine.first(); !engine.atEnd(); engine.skip()) {
        const QString name = engine.read(1).toString();
        EXPECT_EQ(engine.readMemo(2), name + QStringLiteral("的备注"));
        found << name;
    }
    return found;
}

class TablePairTest : public ::testing::Test {
protected:
    // The hook is static and outlives the fixture. A test that ends early at a failed ASSERT would
    // otherwise pass its hook on to the next one.
    void TearDown() override { TableEngine::setReplaceStepHook({}); }

    test::TempFolder folder;
    QString target = folder.file(QStringLiteral("xdgj.kvr"));
    QString source = folder.file(QStringLiteral("xdgj1.kvr"));
};

TEST_F(TablePairTest, CreateMakesBothFilesAndRefusesBadLayouts) {
    ASSERT_TRUE(TableEngine::create(target, layout));
    EXPECT_TRUE(TableEngine::exists(target));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("xdgj.edt"))));
    EXPECT_EQ(TableEngine::companionPath(target), folder.file(QStringLiteral("xdgj.edt")));
    EXPECT_TRUE(test::journalsIn(folder.path()).isEmpty());

    const QString bad = folder.file(QStringLiteral("bad.kvr"));
    const FieldList badLayouts[] = {
        {},
        {{QStringLiteral("名"), FieldType::Text, 20}, {QStringLiteral("名"), FieldType::Double}},
        {{QString(), FieldType::Double}},
        {{QStringLiteral("名"), FieldType::Text, 0}},
        {{QStringLiteral("hd"), FieldType::Bytes, -1}},
    };
    for (const FieldList& fields : badLayouts)
        EXPECT_FALSE(TableEngine::create(bad, fields));
    EXPECT_FALSE(QFile::exists(bad));
    EXPECT_FALSE(QFile::exists(TableEngine::companionPath(bad)));
}

TEST_F(TablePairTest, CreateReplacesAnOldPair) {
    makeTable(target, names({"张三"}));
    ASSERT_TRUE(TableEngine::create(target, {{QStringLiteral("新"), FieldType::Double}}));
    TableEngine engine;
    ASSERT_TRUE(engine.open(target, QStringLiteral("t")));
    EXPECT_EQ(engine.recordCount(), 0);
    EXPECT_EQ(engine.fieldName(1), QStringLiteral("新"));
}

TEST_F(TablePairTest, OpenPairsAreNotCreatedRemovedOrReplaced) {
    makeTable(target, names({"张三"}));
    makeTable(source, names({"李四"}));
    TableEngine engine;
    ASSERT_TRUE(engine.open(target, QStringLiteral("t")));
    EXPECT_FALSE(TableEngine::create(target, layout));
    EXPECT_FALSE(TableEngine::removePair(target));
    EXPECT_FALSE(TableEngine::replacePair(target, source));
    EXPECT_FALSE(TableEngine::replacePair(source, target));
    engine.closeAll();
    EXPECT_EQ(contentOf(target), names({"张三"}));
    EXPECT_EQ(contentOf(source), names({"李四"}));
}

TEST_F(TablePairTest, RemovePairLeavesNothing) {
    makeTable(target, names({"张三"}));
    for (const char* leftover : {"xdgj.kvr-journal", "xdgj.edt-journal", "xdgj.kvr.swap"}) {
        QFile file(folder.file(QString::fromUtf8(leftover)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    makeTable(source, names({"李四"}));
    EXPECT_TRUE(TableEngine::removePair(target));
    EXPECT_FALSE(TableEngine::exists(target));
    // The keys of a QMap come sorted, hence .edt before .kvr. The source pair shares the beginning
    // of its name with the target, so this also shows that removal does not go by a bare prefix.
    EXPECT_EQ(test::folderSnapshot(folder.path()).keys(), names({"xdgj1.edt", "xdgj1.kvr"}));
    EXPECT_TRUE(TableEngine::removePair(target)); // nothing left is success
}

TEST_F(TablePairTest, ReplaceSwapsInTheWholeSourcePair) {
    makeTable(target, names({"旧一", "旧二"}));
    makeTable(source, names({"新一", "新二", "新三"}));
    ASSERT_TRUE(TableEngine::replacePair(target, source));
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_FALSE(QFile::exists(TableEngine::companionPath(source)));
    EXPECT_EQ(contentOf(target), names({"新一", "新二", "新三"}));
    EXPECT_EQ(test::folderSnapshot(folder.path()).keys(), names({"xdgj.edt", "xdgj.kvr"}));

    // a missing target is simply made; a missing source is refused
    const QString fresh = folder.file(QStringLiteral("fresh.kvr"));
    EXPECT_FALSE(TableEngine::replacePair(fresh, source));
    makeTable(source, names({"再一"}));
    ASSERT_TRUE(TableEngine::replacePair(fresh, source));
    EXPECT_EQ(contentOf(fresh), names({"再一"}));
}

TEST_F(TablePairTest, ReplaceInterruptedAtAnyStepIsFinishedByTheNextOpen) {
    // The hook lets steps below stopAfter pass: with 3, steps 1 and 2 go on and step 3 answers
    // false. With 1 the replacement stops at the first step it reports, with 6 only after five
    // have passed.
    for (int stopAfter = 1; stopAfter <= 6; ++stopAfter) {
        SCOPED_TRACE(stopAfter);
        makeTable(target, names({"旧一", "旧二"}));
        makeTable(source, names({"新一", "新二", "新三"}));
        TableEngine::setReplaceStepHook([stopAfter](int step) { return step < stopAfter; });
        // For every value in the loop the right side is false: a replacement that was stopped
        // reports failure, even though the next open of the target completes it.
        EXPECT_EQ(TableEngine::replacePair(target, source), stopAfter > 6);
        TableEngine::setReplaceStepHook({});

        EXPECT_EQ(contentOf(target), names({"新一", "新二", "新三"}));
        EXPECT_FALSE(QFile::exists(source));
        EXPECT_FALSE(QFile::exists(TableEngine::companionPath(source)));
        EXPECT_EQ(test::folderSnapshot(folder.path()).keys(), names({"xdgj.edt", "xdgj.kvr"}));
        ASSERT_TRUE(TableEngine::removePair(target));
    }
}

TEST_F(TablePairTest, ReplaceNotYetStartedLeavesTheOldPair) {
    makeTable(target, names({"旧一"}));
    makeTable(source, names({"新一"}));
    // the intent file is written atomically: before it is there, nothing has happened
    EXPECT_TRUE(TableEngine::finishPendingReplace(target));
    EXPECT_EQ(contentOf(target), names({"旧一"}));
    EXPECT_EQ(contentOf(source), names({"新一"}));
}

TEST_F(TablePairTest, StaleTargetJournalIsNotPlayedIntoTheNewPair) {
    makeTable(target, names({"旧一"}));
    makeTable(source, names({"新一"}));
    // a journal of the old target, as a crash in the middle of a write would leave it
    QFile journal(target + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write(QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + QByteArray(4088, '\1'));
    journal.close();
    // No step number from 1 up is below 1, so the replacement stops at its first step and leaves
    // the rest to contentOf's open.
    TableEngine::setReplaceStepHook([](int step) { return step < 1; });
    EXPECT_FALSE(TableEngine::replacePair(target, source));
    TableEngine::setReplaceStepHook({});
    EXPECT_EQ(contentOf(target), names({"新一"}));
    // SQLite looks for a rollback journal under the database's name plus "-journal". Left there,
    // the old one would be taken for a journal of the new file.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("-journal")));
}

TEST_F(TablePairTest, ABuildCutShortNeverOpensAsATable) {
    // A child builds a pair without a journal and dies in the middle of it, after most of its
    // pages have reached the files.
    const auto crashingBuild = [&] {
        store::buildPair(target, layout, [](store::Connection& connection) {
            connection.exec("PRAGMA main.cache_size = 2; PRAGMA memo.cache_size = 2");
            store::Statement insert(connection.get(), "INSERT INTO main.records(c1) VALUES(?)");
            store::Statement memo(connection.get(),
                                  "INSERT INTO memo.memos(rid, position, body) VALUES(?, 2, ?)");
            for (int i = 1; i <= 2000; ++i) {
                insert.bindText(1, QStringLiteral("用户%1").arg(i));
                memo.bindInt(1, i);
                memo.bindText(2, QString(200, QChar(u'备')));
                if (!insert.run() || !memo.run())
                    _exit(2);
            }
            _exit(0);
            return true;
        });
        return 3;
    };
    ASSERT_EQ(test::exitCodeInChild(crashingBuild), 0);
    ASSERT_GT(QFile(target).size() + QFile(folder.file(QStringLiteral("xdgj.edt"))).size(),
              100 * 1024);
    EXPECT_EQ(contentOf(target), names({"<does not open>"}));
    // and a build that runs to its end is a table
    makeTable(target, names({"新一"}));
    EXPECT_EQ(contentOf(target), names({"新一"}));
}

} // namespace
} // namespace vt
