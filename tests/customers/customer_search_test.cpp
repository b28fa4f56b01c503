/*
 * Checks the customer search, which looks for the text of one box in the matching ledger field and
 * writes the hits to a separate list table. Each test fills a three-row ledger, runs
 * searchCustomers() and reads the list back through a second engine. The ledger must stay the
 * current table at its old record, and a search that is not carried out must leave the previous
 * list as it was.
 */
#include "customers/customer_records.h"
#include "customers/customer_test_support.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

// The values overlap on purpose: 张 occurs in two names and in the remark of a third customer, and
// A1 is also the start of A12, so a search in the wrong field gives other rows.
void fillLedger(CustomerFolder& program) {
    program.addRows({{QStringLiteral("张三"), QStringLiteral("A1"), QStringLiteral("东风村1号")},
                     {QStringLiteral("李四"), QStringLiteral("A12"), QStringLiteral("西山2号")},
                     {QStringLiteral("小张"), QStringLiteral("B1"), QStringLiteral("东风村3号")}});
    TableEngine& engine = program.engine();
    const QList<std::pair<QString, QString>> readerAndRemark = {
        {QStringLiteral("老王"), QStringLiteral("电话1")},
        {QStringLiteral("老李"), QStringLiteral("电话2 张家")},
        {QStringLiteral("老王"), QString()}};
    for (int i = 1; i <= 3; ++i) {
        engine.goTo(i);
        ASSERT_TRUE(engine.modify({{ledger::管户员, readerAndRemark.at(i - 1).first},
                                   {ledger::备2, readerAndRemark.at(i - 1).second},
                                   {ledger::经办员, QStringLiteral("管理员")}}));
    }
    // Leaves the engine in the middle, so that a search which ran through the ledger without going
    // back would be noticed.
    engine.goTo(2);
}

// The list "qd.kvr": its field names and the first two fields of each record.
struct List {
    QStringList fields;
    QStringList rows;
};

// Uses an engine of its own, so the session's current table and record are not disturbed. A list
// that cannot be opened comes back without fields, which sets it apart from a search without hits,
// where the fields are there and the rows are not.
List readList(const CustomerFolder& program) {
    TableEngine engine;
    List list;
    if (!engine.open(program.file(kListFile), QStringLiteral("qd")))
        return list;
    for (const FieldDef& field : engine.fields())
        list.fields << field.name;
    for (engine.first(); !engine.atEnd(); engine.skip())
        list.rows << engine.read(1).toString() + QLatin1Char(' ') + engine.read(2).toString();
    return list;
}

TEST(SearchCustomers, EachBoxSearchesItsFieldIntoTheListWithItsLastField) {
    // These seven columns come first in every list; the eighth depends on the box that was
    // searched.
    const QStringList common = test::names(
        {"用户编号", "用户名称", "已缴气费", "缴滞纳金", "上次交费日", "上次数", "本次表数"});
    struct Case {
        const char* label;
        void (*fill)(CustomerBoxes&);
        QStringList rows;
        QString lastField;
    };
    // Text matches inside a value, so 张 finds both 张三 and 小张. For the remark, 张 finds 李四 through
    // 电话2 张家. A search without hits, such as a1, still succeeds and writes an empty list.
    const QList<Case> cases = {
        {"name", [](CustomerBoxes& b) { b.name = QStringLiteral("张"); },
         test::names({"A1 张三", "B1 小张"}), QStringLiteral("经办员")},
        {"number", [](CustomerBoxes& b) { b.number = QStringLiteral("A1"); },
         test::names({"A1 张三", "A12 李四"}), QStringLiteral("经办员")},
        {"reader", [](CustomerBoxes& b) { b.reader = QStringLiteral("老王"); },
         test::names({"A1 张三", "B1 小张"}), QStringLiteral("经办员")},
        {"remark", [](CustomerBoxes& b) { b.remark = QStringLiteral("张"); },
         test::names({"A12 李四"}), QStringLiteral("备2")},
        {"address", [](CustomerBoxes& b) { b.address = QStringLiteral("东风村"); },
         test::names({"A1 张三", "B1 小张"}), QStringLiteral("用户地址")},
        {"case counts",
         [](CustomerBoxes& b) { b.number = QStringLiteral("a1"); },
         {},
         QStringLiteral("经办员")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CustomerFolder program;
        fillLedger(program);
        CustomerBoxes boxes;
        c.fill(boxes);
        ScriptedDialogs dialogs;
        EXPECT_TRUE(searchCustomers(program.session, boxes, dialogs));
        EXPECT_TRUE(dialogs.calls().isEmpty());
        const List list = readList(program);
        EXPECT_EQ(list.fields, common + QStringList{c.lastField});
        EXPECT_EQ(list.rows, c.rows);
        EXPECT_EQ(program.engine().currentAlias(), kLedgerAlias);
        // Record 2 is where fillLedger() left the engine.
        EXPECT_EQ(program.engine().recordNumber(), 2);
    }
}

TEST(SearchCustomers, TwoBoxesAreRefusedAndNoBoxKeepsTheOldList) {
    CustomerFolder program;
    fillLedger(program);
    // This search creates the list with 李四 as its one row, against which both refusals below are
    // compared.
    CustomerBoxes name;
    name.name = QStringLiteral("李");
    ScriptedDialogs first;
    ASSERT_TRUE(searchCustomers(program.session, name, first));

    CustomerBoxes two;
    two.remark = QStringLiteral("电话");
    two.address = QStringLiteral("西山");
    ScriptedDialogs refused;
    EXPECT_FALSE(searchCustomers(program.session, two, refused));
    EXPECT_EQ(refused.texts(Kind::Inform), QStringList{QStringLiteral("一次只能查一项")});
    EXPECT_EQ(readList(program).rows, test::names({"A12 李四"}));

    // Empty boxes are turned down without a message, unlike two filled ones, and the list from the
    // first search is still there.
    ScriptedDialogs none;
    EXPECT_FALSE(searchCustomers(program.session, CustomerBoxes{}, none));
    EXPECT_TRUE(none.calls().isEmpty());
    EXPECT_EQ(readList(program).rows, test::names({"A12 李四"}));
}

} // namespace
} // namespace vt::test
