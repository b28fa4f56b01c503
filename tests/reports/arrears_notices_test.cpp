/*
 * Checks the text of arrears notices and the way they are gathered into pages. Tests fill a
 * scratch ledger, set the session's fields and compare the result with a text built here
 * independently of the code under test. Paging is driven by the caller: the last record shown on
 * one page is passed in as the starting point of the next, with 0 for the first. Amounts and late
 * fees are also tried at the edges where a notice or a phrase appears or drops out.
 */
#include "reports/arrears_notices.h"
#include "reports/reports_test_support.h"

namespace vt::test {
namespace {

// The one-digit day shows that dates are printed without a leading zero.
const QDate kToday(2008, 11, 3);

// The date and the station name are written out in the text, so a test comparing against it must
// pass kToday and set unitName to 城关燃气站. `many` adds the two line breaks that follow a notice on a
// page.
QString expectedNotice(const QString& name, const QString& number, const QString& amountEnding,
                       bool many) {
    const QString nl = QStringLiteral("\r\n");
    QString text = nl + nl + QString(23, u' ') + QStringLiteral("欠 费 通 知") + nl + nl +
                   QString(40, u' ') + QStringLiteral("催字(     )号") + nl + nl + nl +
                   QStringLiteral("     用户:") + name + QStringLiteral("  (编号:") + number +
                   QStringLiteral(")") + nl + nl +
                   QStringLiteral("     截止2008年11月3日您已积欠气费") + amountEnding + nl + nl +
                   QStringLiteral("     请抓紧时间前来交费。") + nl + nl + nl +
                   QStringLiteral("       谢谢合作") + nl + nl + nl + QString(35, u' ') +
                   QStringLiteral("城关燃气站") + nl + nl + QString(34, u' ') +
                   QStringLiteral("2008年11月3日");
    return many ? text + nl + nl : text;
}

TEST(ArrearsNotices, SingleNoticeEndsWithTheLateFeeOnlyWhenThereIsOne) {
    LedgerFolder folder;
    folder.session.unitName = QStringLiteral("城关燃气站");
    folder.addCustomer(QStringLiteral("张三"), QStringLiteral("0012"), {{ledger::用户欠费, 35.6}});
    const struct {
        double lateFee;
        // Far less than one fen, so the late fee phrase must stay away just as for 0.
        QString ending;
    } cases[] = {{0, QStringLiteral("35.6元.")},
                 {0.00000005, QStringLiteral("35.6元.")},
                 {1.25, QStringLiteral("35.6元.滞纳金1.25元")}};
    for (const auto& c : cases) {
        folder.session.currentLateFee = Fen::fromYuan(c.lateFee);
        EXPECT_EQ(noticeForCustomer(folder.session, folder.ledgerRecord(1), kToday),
                  QStringLiteral(" ") + expectedNotice(QStringLiteral("张三"),
                                                       QStringLiteral("0012"), c.ending, false));
    }
    // The ledger has one customer, so record 2 gives no notice.
    EXPECT_FALSE(noticeForCustomer(folder.session, folder.ledgerRecord(2), kToday));
}

// Customers C1 … Cn; those in `owing` owe 50, the others -1.
void addCustomers(LedgerFolder& folder, int n, const std::function<bool(int)>& owing) {
    // In an empty ledger customer Ci lands on record i, which lets tests compare names with record
    // numbers.
    for (int i = 1; i <= n; ++i)
        folder.addCustomer(QStringLiteral("C%1").arg(i), QString::number(i),
                           {{ledger::用户欠费, owing(i) ? 50.0 : -1.0}});
}

QStringList namesOn(const NoticePage& page) {
    QStringList names;
    for (const QString& line : page.text.split(QStringLiteral("\r\n")))
        if (line.startsWith(QStringLiteral("     用户:")))
            names << line.mid(8).section(u' ', 0, 0);
    return names;
}

TEST(ArrearsNotices, PagesHoldTwentyNoticesAndNeverRepeatOne) {
    LedgerFolder folder;
    folder.session.unitName = QStringLiteral("城关燃气站");
    folder.session.reminderAmount = 10;
    folder.session.returnPosition = 3;
    // 25 of 40 customers owe: every one whose number is not a multiple of 3 up to 37.
    addCustomers(folder, 40, [](int i) { return i % 3 != 0 && i <= 37; });
    const NoticePage first = noticePage(folder.session, kToday, 0);
    EXPECT_EQ(first.count, 20);
    EXPECT_TRUE(first.full);
    // Two of every three numbers owe, so twenty are reached after ten groups of three, at 28 and
    // 29.
    EXPECT_EQ(first.lastShown, 29); // the 20th owing customer
    EXPECT_EQ(namesOn(first).first(), QStringLiteral("C1"));
    EXPECT_EQ(namesOn(first).last(), QStringLiteral("C29"));
    EXPECT_TRUE(first.text.startsWith(
        expectedNotice(QStringLiteral("C1"), QStringLiteral("1"), QStringLiteral("50元."), true)));
    EXPECT_EQ(folder.session.engine.recordNumber(), 3); // back on the return position

    const NoticePage second = noticePage(folder.session, kToday, first.lastShown);
    EXPECT_EQ(second.count, 5);
    EXPECT_FALSE(second.full);
    EXPECT_EQ(namesOn(second), utf8List({"C31", "C32", "C34", "C35", "C37"}));
}

// A full page does not promise another notice: only the next call, returning nothing, shows the
// end.
TEST(ArrearsNotices, ExactlyTwentyGivesAFullPageThenAnEmptyOne) {
    LedgerFolder folder;
    addCustomers(folder, 20, [](int) { return true; });
    const NoticePage first = noticePage(folder.session, kToday, 0);
    EXPECT_TRUE(first.full);
    const NoticePage second = noticePage(folder.session, kToday, first.lastShown);
    EXPECT_EQ(second.count, 0);
    EXPECT_TRUE(second.text.isEmpty());
    EXPECT_FALSE(second.full);
}

TEST(ArrearsNotices, ABalanceEqualToTheReminderAmountQualifies) {
    const struct {
        // The third balance comes to -0.00000005 and still counts as 0, while a whole fen below
        // the limit does not.
        int reminder;
        double balance;
        bool noticed;
    } cases[] = {{0, 0, true},     {0, -0.01, false},   {0, 0.00000005 - 0.0000001, true},
                 {100, 100, true}, {100, 99.99, false}, {100, 250, true}};
    for (const auto& c : cases) {
        LedgerFolder folder;
        folder.session.reminderAmount = qint16(c.reminder);
        folder.addCustomer(QStringLiteral("甲"), QStringLiteral("1"),
                           {{ledger::用户欠费, c.balance}});
        EXPECT_EQ(noticePage(folder.session, kToday, 0).count, c.noticed ? 1 : 0)
            << c.reminder << " " << c.balance;
    }
}

TEST(ArrearsNotices, EmptyLedgerGivesAnEmptyPage) {
    LedgerFolder folder;
    const NoticePage page = noticePage(folder.session, kToday, 0);
    EXPECT_TRUE(page.text.isEmpty());
    EXPECT_FALSE(page.full);
}

} // namespace
} // namespace vt::test
