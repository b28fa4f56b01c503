/*
 * Tests the renumbering of customers: the list offered for editing, and the update that takes the
 * edited ids from a grid and sorts the ledger by them. The fixture supplies four customers, the
 * password copy on record 1 and a tree cache file. A successful update must move the records, keep
 * the copy in first place and drop the cache. A refused or failed one must leave ids, order and
 * cache as they were.
 */
#include "customers/customer_test_support.h"
#include "customers/id_reorder.h"
#include "platform/files.h"
#include "sheet/sheet_source.h"
#include "store/tree_cache.h"
#include "support/must.h"
#include "support/scripted_dialogs.h"

#include <QDir>

namespace vt::test {
namespace {

// The reorder list as the browser shows it: row k is ledger position k, column 4 the id.
MemorySheetSource idGrid(const QStringList& ids) {
    MemorySheetSource grid(int(ids.size()), {QStringLiteral("用户编号"), QStringLiteral("用户名称"),
                                             QStringLiteral("用户地址"), QStringLiteral("id")});
    // Grid rows count from 1 and the list from 0, hence k - 1.
    for (int k = 1; k <= ids.size(); ++k)
        grid.setText(k, 4, ids.at(k - 1));
    return grid;
}

class IdReorderTest : public ::testing::Test {
protected:
    // No ids are set here, so the ledger reads 0 for them until an update succeeds; the failure
    // tests rely on that.
    void SetUp() override {
        folder.addRows({{QStringLiteral("甲"), QStringLiteral("001"), QStringLiteral("东风村")},
                        {QStringLiteral("乙"), QStringLiteral("002"), QStringLiteral("东风村")},
                        {QStringLiteral("丙"), QStringLiteral("003"), QStringLiteral("东风村")},
                        {QStringLiteral("丁"), QStringLiteral("004"), QStringLiteral("西山")}});
        folder.engine().goTo(1);
        ASSERT_TRUE(folder.engine().write(ledger::hd, QByteArray("admin-hash")));
        ASSERT_TRUE(writeFileAtomic(folder.file(kTreeCacheFile), "tree"));
    }

    // Leaves the ledger past its last record, so a test must call goTo before it reads a single
    // record again.
    QList<QByteArray> hdColumn() {
        QList<QByteArray> values;
        TableEngine& e = folder.engine();
        must(e.setCurrent(kLedgerAlias));
        for (e.first(); !e.atEnd(); e.skip())
            values << e.read(ledger::hd).toByteArray();
        return values;
    }

    CustomerFolder folder;
    ScriptedDialogs dialogs;
};

TEST_F(IdReorderTest, ListHoldsEveryCustomerWithItsId) {
    ASSERT_TRUE(openIdReorder(folder.session, dialogs));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Inform), QStringList{kIdReorderInfo});
    TableEngine& e = folder.engine();
    // Opened under a second alias, so the check does not depend on the alias openIdReorder uses.
    ASSERT_TRUE(e.open(folder.file(kListFile), QStringLiteral("check")));
    EXPECT_EQ(e.recordCount(), 4);
    EXPECT_EQ(e.fieldCount(), 4);
    EXPECT_EQ(e.fieldName(4), QStringLiteral("id"));
    e.close(QStringLiteral("check"));
}

// The rows get 甲 3, 乙 1.5, 丙 2 and 丁 1. 丁 stays last despite the smallest id of all, because its
// address 西山 sorts after 东风村 and the address counts first. The blanks around 2 are accepted.
TEST_F(IdReorderTest, SortsByAddressThenIdAndKeepsThePasswordCopyFirst) {
    // Within 东风村 the ids 3, 1.5 and 2 give the order 乙, 丙, 甲.
    ASSERT_TRUE(updateLedgerIds(folder.session, dialogs,
                                idGrid({QStringLiteral("3"), QStringLiteral("1.5"),
                                        QStringLiteral(" 2 "), QStringLiteral("1")})));
    EXPECT_EQ(folder.ledgerNames(), (QStringList{QStringLiteral("乙"), QStringLiteral("丙"),
                                                 QStringLiteral("甲"), QStringLiteral("丁")}));
    // The copy belongs to record 1 and not to a customer: 甲 held it before and is now third, while
    // 乙 has it as the new first record.
    EXPECT_EQ(hdColumn(), (QList<QByteArray>{"admin-hash", "", "", ""}));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Inform), QStringList{kIdsSorted});
    EXPECT_FALSE(fileExists(folder.file(kTreeCacheFile)));
    EXPECT_FALSE(TableEngine::exists(folder.file(kIdSortFile)));
    EXPECT_EQ(folder.engine().currentAlias(), kLedgerAlias);
    folder.engine().goTo(1);
    EXPECT_FLOAT_EQ(folder.engine().read(ledger::id).toFloat(), 1.5f);
}

// The bad id stands in the third row, after two good ones, so an update that wrote ids while still
// checking them would be caught. The exponent form 1e5 is refused too, although common number
// parsers accept it.
TEST_F(IdReorderTest, AnyIdThatIsNotANumberChangesNothing) {
    for (const QString& bad : {QStringLiteral("abc"), QStringLiteral("2号"), QString(),
                               QStringLiteral("1e5"), QStringLiteral("1.2.3")}) {
        // New dialogs for each value, so that exactly one warning is counted per attempt. The
        // ledger can be shared because no attempt may change it.
        ScriptedDialogs d;
        EXPECT_FALSE(updateLedgerIds(
            folder.session, d,
            idGrid({QStringLiteral("9"), QStringLiteral("8"), bad, QStringLiteral("7")})))
            << bad.toStdString();
        ASSERT_EQ(d.texts(ScriptedDialogs::Kind::Warn).size(), 1);
        // The warning names the row by its position counted from 1.
        EXPECT_TRUE(d.texts(ScriptedDialogs::Kind::Warn).first().contains(QStringLiteral("第3行")));
        EXPECT_EQ(folder.ledgerNames(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"),
                                                     QStringLiteral("丙"), QStringLiteral("丁")}));
        // Not even the good ids of the rows before were written.
        folder.engine().goTo(1);
        // Would be 9 if the first row had been written.
        EXPECT_FLOAT_EQ(folder.engine().read(ledger::id).toFloat(), 0.0f);
    }
    EXPECT_TRUE(fileExists(folder.file(kTreeCacheFile)));
}

// Two ids for four customers: rows are matched to records by position, so a short list would leave
// the last two without an id.
TEST_F(IdReorderTest, AListShorterThanTheLedgerChangesNothing) {
    EXPECT_FALSE(updateLedgerIds(folder.session, dialogs,
                                 idGrid({QStringLiteral("1"), QStringLiteral("2")})));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Warn).size(), 1);
    EXPECT_EQ(folder.ledgerNames().first(), QStringLiteral("甲"));
}

// The new ids reach the ledger only with the sorted copy: a sort that fails (here the work
// table's place is taken by a folder) leaves ids and order as they were, never new ids in the
// old order, and the caches that name customers by position stay.
TEST_F(IdReorderTest, ASortThatFailsWritesNoId) {
    ASSERT_TRUE(QDir().mkpath(folder.file(kIdSortFile)));
    // These ids would put 丙 first among the 东风村 customers, so finding 甲 still in first place shows
    // that no reordering took place.
    EXPECT_FALSE(updateLedgerIds(folder.session, dialogs,
                                 idGrid({QStringLiteral("4"), QStringLiteral("3"),
                                         QStringLiteral("2"), QStringLiteral("1")})));
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Warn).size(), 1);
    EXPECT_EQ(folder.ledgerNames().first(), QStringLiteral("甲"));
    TableEngine& e = folder.engine();
    must(e.setCurrent(kLedgerAlias));
    for (e.first(); !e.atEnd(); e.skip())
        EXPECT_FLOAT_EQ(e.read(ledger::id).toFloat(), 0.0f);
    EXPECT_TRUE(fileExists(folder.file(kTreeCacheFile)));
}

} // namespace
} // namespace vt::test
