/*
 * Checks the two ways customers are looked up from the ledger: the tree of village groups and the
 * name and number search lists. Both are built by walking the ledger and are kept in files in the
 * program folder, which later loads use instead of the ledger. The tests therefore plant, spoil or
 * remove those files, or change the ledger behind them, to tell a loaded result from a built one.
 */
#include "customers/customer_test_support.h"
#include "customers/village_tree.h"
#include "platform/files.h"

#include <gtest/gtest.h>

namespace vt::test {
namespace {

// A group is no ledger record, hence record -1; without children it is a group that no address
// matches.
TreeCacheItem village(const QString& name, QList<TreeCacheItem> children = {}) {
    return TreeCacheItem{name, 0, 1, -1, std::move(children)};
}

// The record is the customer's place in the ledger, counted from 1.
TreeCacheItem customer(const QString& name, int record) {
    return TreeCacheItem{name, 2, 3, record, {}};
}

TEST(VillageTree, GroupsInFileOrderWithTheirCustomersInLedgerOrder) {
    CustomerFolder program({QStringLiteral("东风村"), QStringLiteral("西山"),
                            QStringLiteral("东风"), QStringLiteral("北岭")});
    // A customer belongs to each group whose name occurs anywhere in the address. 乙 is thus under
    // 东风村, 西山 and 东风, while 丁, with 东风村 twice, is listed once per group. 丙 matches no group and is
    // left out, as is 戊, whose blank splits 东风.
    program.addRows({{QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("西山1号")},
                     {QStringLiteral("乙"), QStringLiteral("2"), QStringLiteral("东风村西山路2号")},
                     {QStringLiteral("丙"), QStringLiteral("3"), QStringLiteral("南湖3号")},
                     {QStringLiteral("丁"), QStringLiteral("4"), QStringLiteral("东风村东风村4号")},
                     {QStringLiteral("戊"), QStringLiteral("5"), QStringLiteral("东 风5号")}});
    // Starting at record 3 shows that the build walks from the top: 甲 and 乙 lie before it.
    program.engine().goTo(3);

    const QList<TreeCacheItem> expected = {
        village(QStringLiteral("东风村"),
                {customer(QStringLiteral("乙"), 2), customer(QStringLiteral("丁"), 4)}),
        village(QStringLiteral("西山"),
                {customer(QStringLiteral("甲"), 1), customer(QStringLiteral("乙"), 2)}),
        village(QStringLiteral("东风"),
                {customer(QStringLiteral("乙"), 2), customer(QStringLiteral("丁"), 4)}),
        village(QStringLiteral("北岭")),
    };
    EXPECT_EQ(buildVillageTree(program.session), expected);
    EXPECT_EQ(readTreeCache(program.file(kTreeCacheFile)), expected);
    // The build ends on record 1, not on the record that was current before it.
    EXPECT_EQ(program.engine().recordNumber(), 1);
}

TEST(VillageTree, WithoutGroupsTheTreeIsEmptyAndNotCached) {
    CustomerFolder program(QStringList{});
    program.addRows({{QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("西山1号")}});
    // An old tree left on disk must go when there are no groups, or the next start would show 旧.
    ASSERT_TRUE(writeTreeCache(program.file(kTreeCacheFile), {village(QStringLiteral("旧"))}));
    EXPECT_TRUE(buildVillageTree(program.session).isEmpty());
    EXPECT_FALSE(fileExists(program.file(kTreeCacheFile)));
    EXPECT_TRUE(loadOrBuildVillageTree(program.session).isEmpty());
}

TEST(VillageTree, StartShowsTheCachedTreeAndBuildsOnlyWithoutOne) {
    CustomerFolder program({QStringLiteral("西山")});
    program.addRows({{QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("西山1号")}});
    // 缓存 is not among the groups, so getting it back proves that the ledger was not read.
    const QList<TreeCacheItem> cached = {village(QStringLiteral("缓存"))};
    ASSERT_TRUE(writeTreeCache(program.file(kTreeCacheFile), cached));
    EXPECT_EQ(loadOrBuildVillageTree(program.session), cached);

    // One byte is no readable tree, so it counts as having no cache: the tree is built and the
    // file replaced.
    ASSERT_TRUE(writeFileAtomic(program.file(kTreeCacheFile), "x"));
    const QList<TreeCacheItem> built = {
        village(QStringLiteral("西山"), {customer(QStringLiteral("甲"), 1)})};
    EXPECT_EQ(loadOrBuildVillageTree(program.session), built);
    EXPECT_EQ(readTreeCache(program.file(kTreeCacheFile)), built);
}

TEST(CustomerSearchLists, BuiltFromTheLedgerWrittenToTheFilesAndFoundFirstInLedgerOrder) {
    CustomerFolder program;
    // 张三 and the number A2 each occur twice, and the last customer has neither name nor number.
    program.addRows({{QStringLiteral("张三"), QStringLiteral("A1"), QStringLiteral("西山1号")},
                     {QStringLiteral("李四"), QStringLiteral("A2"), QStringLiteral("西山2号")},
                     {QStringLiteral("张三"), QStringLiteral("A2"), QStringLiteral("西山3号")},
                     {QString(), QString(), QStringLiteral("西山4号")}});
    program.engine().goTo(4);
    CustomerSearchLists lists;
    EXPECT_TRUE(lists.isEmpty());
    lists.fill(program.session);
    EXPECT_FALSE(lists.isEmpty());
    EXPECT_EQ(program.engine().recordNumber(), 1);

    // Lookups compare the whole text and its case: 张 does not find 张三, nor a2 A2. Of duplicates
    // the first record wins, so A2 gives 2 and not 3, and an empty number finds record 4.
    const auto check = [](const CustomerSearchLists& l) {
        EXPECT_EQ(l.findName(QStringLiteral("张三")), 1);
        EXPECT_EQ(l.findName(QStringLiteral("李四")), 2);
        EXPECT_FALSE(l.findName(QStringLiteral("张")).has_value());
        EXPECT_EQ(l.findNumber(QStringLiteral("A2")), 2);
        EXPECT_FALSE(l.findNumber(QStringLiteral("a2")).has_value());
        EXPECT_EQ(l.findNumber(QString()), 4);
    };
    check(lists);
    const QList<SearchEntry> names = {{QStringLiteral("张三"), 1},
                                      {QStringLiteral("李四"), 2},
                                      {QStringLiteral("张三"), 3},
                                      {QString(), 4}};
    EXPECT_EQ(readSearchIndex(program.file(kNameIndexFile)), names);
    ASSERT_TRUE(readSearchIndex(program.file(kNumberIndexFile)).has_value());

    // A later fill reads the files, not the ledger.
    program.engine().goTo(1);
    // The files still say 张三 for record 1, so the same checks pass only if the lists come from
    // them.
    ASSERT_TRUE(program.engine().write(ledger::用户名称, QStringLiteral("改名")));
    CustomerSearchLists loaded;
    loaded.fill(program.session);
    check(loaded);
    lists.clear();
    EXPECT_TRUE(lists.isEmpty());
    EXPECT_FALSE(lists.findName(QStringLiteral("张三")).has_value());

    // Without both files the lists are built again.
    ASSERT_TRUE(removeFile(program.file(kNumberIndexFile)));
    // The name file alone is not enough. The rebuilt lists see the new name, so the first 张三 is
    // now record 3.
    lists.fill(program.session);
    EXPECT_EQ(lists.findName(QStringLiteral("改名")), 1);
    EXPECT_EQ(lists.findName(QStringLiteral("张三")), 3);
}

TEST(CustomerSearchLists, ALedgerTooLargeForTheFilesKeepsItsListsInMemory) {
    CustomerFolder program;
    TableEngine& engine = program.engine();
    // One step around all the appends spares a commit for each record.
    ASSERT_TRUE(engine.beginStep());
    for (int i = 1; i <= kMaxSearchEntries + 1; ++i)
        ASSERT_TRUE(engine.append({{ledger::用户名称, QStringLiteral("户%1").arg(i)},
                                   {ledger::用户编号, QString::number(i)}}));
    ASSERT_TRUE(engine.commitStep());
    // A name file from a smaller ledger must not survive, since a later fill could load it.
    ASSERT_TRUE(writeSearchIndex(program.file(kNameIndexFile), {{QStringLiteral("旧"), 1}}));

    CustomerSearchLists lists;
    lists.fill(program.session);
    // The entry past the limit is found too: the limit holds for the files, not for the lists in
    // memory.
    EXPECT_EQ(lists.findNumber(QString::number(kMaxSearchEntries + 1)), kMaxSearchEntries + 1);
    EXPECT_EQ(lists.findName(QStringLiteral("户1")), 1);
    EXPECT_FALSE(fileExists(program.file(kNameIndexFile)));
    EXPECT_FALSE(fileExists(program.file(kNumberIndexFile)));
}

} // namespace
} // namespace vt::test
