/*
 * Tests the customer lists that are written to a list table: the full list, arrears above a typed
 * threshold, the list sorted by address, and the customer information with every ledger field.
 * Each test fills a ledger, calls one list function on its session and reads the result back with
 * readList. The threshold comes through ScriptedDialogs, whose answers must be queued before the
 * call. The list functions share one list table, so each call replaces the list before it, and the
 * call fails when that table is open.
 */
#include "reports/customer_lists.h"
#include "reports/reports_test_support.h"
#include "support/must.h"
#include "support/scripted_dialogs.h"

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

// The order matters, since the tests compare the field lists as a whole and the address list is
// derived from this one by position.
const QStringList kFullFields = utf8List(
    {"用户编号", "用户名称", "用户欠费", "本年已交", "上次交费日", "上次数", "本次表数", "管户员"});

// A ledger whose customers differ only in name, number and balance.
struct Customers {
    LedgerFolder folder;

    // Customers 甲 … with these balances, 甲 at record 1.
    explicit Customers(const QList<double>& balances) {
        // Each customer takes one character as its name, so at most eight balances give named
        // customers; from the ninth on mid() would return an empty name.
        const QString names = QStringLiteral("甲乙丙丁戊己庚辛");
        for (int i = 0; i < balances.size(); ++i)
            folder.addCustomer(names.mid(i, 1), QString::number(i + 1),
                               {{ledger::用户欠费, balances[i]}});
    }
};

TEST(CustomerLists, FullListHasEveryCustomerWithTheEightFields) {
    Customers c({5, -3, 0});
    // Leaves the ledger on a middle record, so that the last check can tell a restored position
    // from one at the start or the end.
    c.folder.goTo(2);
    ASSERT_TRUE(listAllCustomers(c.folder.session));
    const ListTable list = readList(c.folder);
    EXPECT_EQ(list.fields, kFullFields);
    EXPECT_EQ(list.texts(QStringLiteral("用户名称")), utf8List({"甲", "乙", "丙"}));
    EXPECT_EQ(c.folder.session.engine.recordNumber(), 2);
}

// A balance must be above the threshold to be listed: with 100 typed, 丙 at 100.01 is in and 乙 at
// exactly 100 is out. Cancelling still writes a list, the same as for 0, which leaves out 丁 at 0
// and 戊 at -3. With -10 those two come in as well, so negative thresholds are accepted.
TEST(CustomerLists, ArrearsThresholdIsExclusive) {
    const struct {
        std::optional<QString> typed; // nullopt = cancelled
        QStringList listed;
    } cases[] = {
        {QStringLiteral("100"), utf8List({"丙"})},
        {QStringLiteral(" 0 "), utf8List({"甲", "乙", "丙"})},
        {std::nullopt, utf8List({"甲", "乙", "丙"})},
        {QStringLiteral("-10"), utf8List({"甲", "乙", "丙", "丁", "戊"})},
    };
    for (const auto& c : cases) {
        Customers customers({0.5, 100, 100.01, 0, -3});
        ScriptedDialogs dialogs;
        if (c.typed)
            dialogs.answerText(*c.typed);
        else
            dialogs.answerCancel();
        EXPECT_EQ(listArrears(customers.folder.session, dialogs), ArrearsListResult::Written);
        EXPECT_TRUE(dialogs.unexpected().isEmpty());
        // Comparing with a list of one element also checks that the question is asked just once.
        EXPECT_EQ(dialogs.texts(Kind::InputText), QStringList(kArrearsThresholdPrompt));
        const ListTable list = readList(customers.folder);
        EXPECT_EQ(list.texts(QStringLiteral("用户名称")), c.listed)
            << (c.typed ? c.typed->toStdString() : "cancelled");
        EXPECT_EQ(list.fields, kFullFields);
    }
}

// Only whole numbers in plain digits pass, so an empty answer, a fraction and 1e3 are refused. A
// refusal differs from cancelling, which counts as an answer and writes a list.
TEST(CustomerLists, ArrearsThresholdThatIsNoWholeNumberIsRefused) {
    for (const QString& typed :
         {QStringLiteral("abc"), QStringLiteral("12.5"), QString(), QStringLiteral("1e3")}) {
        Customers c({50});
        ASSERT_TRUE(listAllCustomers(c.folder.session)); // an earlier list stays as it was
        ScriptedDialogs dialogs;
        dialogs.answerText(typed);
        EXPECT_EQ(listArrears(c.folder.session, dialogs), ArrearsListResult::Refused);
        EXPECT_EQ(dialogs.texts(Kind::Warn), QStringList(kArrearsThresholdNotWhole));
        EXPECT_EQ(readList(c.folder).fields, kFullFields);
    }
}

// 乙 and 丁 share an address and must come out in ledger order, so the sort has to be stable. 丙 was
// added after 甲 but comes before it, as 西村1号 sorts before 西村3号.
TEST(CustomerLists, AddressListIsSortedByAddressWithNineFields) {
    LedgerFolder folder;
    const struct {
        const char* name;
        const char* address;
    } rows[] = {{"甲", "西村3号"}, {"乙", "东村1号"}, {"丙", "西村1号"}, {"丁", "东村1号"}};
    for (const auto& r : rows)
        folder.addCustomer(QString::fromUtf8(r.name), QStringLiteral("0"),
                           {{ledger::用户地址, QString::fromUtf8(r.address)}});
    ASSERT_TRUE(listByAddress(folder.session));
    const ListTable list = readList(folder);
    // 东 sorts before 西 in GB18030; equal addresses keep their stored order.
    EXPECT_EQ(list.texts(QStringLiteral("用户名称")), utf8List({"乙", "丁", "丙", "甲"}));
    QStringList fields = kFullFields;
    // Index 7 puts the address between 本次表数 and 管户员, which moves to the ninth place.
    fields.insert(7, QStringLiteral("用户地址"));
    EXPECT_EQ(list.fields, fields);
}

// The ledger has both 上次数 and 上次表数, and the first is shown as 上次表数 too, with a full stop added to
// keep the two names apart. The values 100 and 90 show that the renaming did not swap the columns.
TEST(CustomerLists, CustomerInfoHasAllFieldsUnderDisplayNames) {
    LedgerFolder folder;
    folder.addCustomer(QStringLiteral("张三"), QStringLiteral("7"),
                       {{ledger::上次数, 100.0}, {ledger::上次表数, 90.0}});
    must(folder.session.engine.appendMemo(ledger::备, {QStringLiteral("交费记录一行")}));
    ASSERT_TRUE(listCustomerInfo(folder.session));
    const ListTable list = readList(folder);
    ASSERT_EQ(list.fields.size(), ledger::kFieldCount);
    // The ledger's field constants count from 1 and the list's columns from 0, hence the - 1 here
    // and below.
    EXPECT_EQ(list.fields.at(ledger::上次数 - 1), QStringLiteral("上次表数."));
    EXPECT_EQ(list.fields.at(ledger::上次表数 - 1), QStringLiteral("上次表数"));
    EXPECT_EQ(list.fields.at(ledger::备2 - 1), QStringLiteral("备    注"));
    EXPECT_EQ(list.fields.at(ledger::费起月 - 1), QStringLiteral("气费起始日"));
    EXPECT_EQ(list.fields.at(ledger::用户名称 - 1), QStringLiteral("用户名称"));
    for (const auto& [name, shown] : customerInfoDisplayNames())
        EXPECT_TRUE(list.fields.contains(shown)) << shown.toStdString();
    EXPECT_EQ(list.rows.at(0).at(ledger::上次数 - 1).toDouble(), 100.0);
    EXPECT_EQ(list.rows.at(0).at(ledger::上次表数 - 1).toDouble(), 90.0);
    EXPECT_EQ(list.rows.at(0).at(ledger::备 - 1).toString(), QStringLiteral("交费记录一行"));
    // The ledger keeps its own names and stays open and current.
    TableEngine& engine = folder.session.engine;
    EXPECT_EQ(engine.currentAlias(), kLedgerAlias);
    EXPECT_EQ(engine.fieldName(ledger::上次数), QStringLiteral("上次数"));
}

// With no customers the functions still succeed and leave a readable table without rows; an empty
// ledger is not a failure.
TEST(CustomerLists, EmptyLedgerGivesEmptyLists) {
    LedgerFolder folder;
    ASSERT_TRUE(listAllCustomers(folder.session));
    EXPECT_TRUE(readList(folder).rows.isEmpty());
    ASSERT_TRUE(listByAddress(folder.session));
    EXPECT_TRUE(readList(folder).rows.isEmpty());
    ASSERT_TRUE(listCustomerInfo(folder.session));
    EXPECT_TRUE(readList(folder).rows.isEmpty());
}

TEST(CustomerLists, ListTableInUseIsReportedAsNotWritten) {
    Customers c({5});
    // The first list creates the table file, which must exist before it can be opened below.
    ASSERT_TRUE(listAllCustomers(c.folder.session));
    TableEngine& engine = c.folder.session.engine;
    ASSERT_TRUE(engine.open(c.folder.file(QStringLiteral("qd.kvr")), QStringLiteral("qd")));
    // Makes the ledger current again before the calls, so that the last check shows a failed list
    // leaving it current.
    must(engine.setCurrent(kLedgerAlias));
    EXPECT_FALSE(listAllCustomers(c.folder.session));
    EXPECT_FALSE(listCustomerInfo(c.folder.session));
    EXPECT_EQ(engine.currentAlias(), kLedgerAlias);
}

} // namespace
} // namespace vt::test
