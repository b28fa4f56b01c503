/*
 * Checks the daily and monthly payment reports, the list of the year's payers and the texts of one
 * customer's history. The payment reports give a text and also write the list table, which
 * readList opens under an alias of its own before making the ledger current again. Both outputs
 * are checked, since they must name the same customers. Further tests cover which day a report is
 * for when a backup is being viewed.
 */
#include "reports/record_reports.h"
#include "reports/reports_test_support.h"
#include "support/must.h"

namespace vt::test {
namespace {

const QString kDayTitle = QStringLiteral("2008年11月3日收费情况如下\r\n\r\n");

// These labels carry no colon, unlike the ones expected from dailySummary, so the two helpers are
// not interchangeable.
QString summary(const QString& one, const QString& two, const QString& admin,
                const QString& total) {
    return QStringLiteral("\r\n\r\n操作员一小计") + one + QStringLiteral("\r\n\r\n操作员二小计") +
           two + QStringLiteral("\r\n\r\n管 理 员小计") + admin + QStringLiteral("\r\n\r\n合计") +
           total;
}

const QString kZero = QStringLiteral("0元  共0户 滞纳金0元");
// The grand total has no late-fee part of its own, because late fees are already added into its
// amount.
const QString kZeroTotal = QStringLiteral("0元  共0户");

TEST(RecordReports, DayWithoutPaymentsGivesTitleAndZeroSummary) {
    PaymentDay p;
    p.paid(QStringLiteral("昨天"), at(2008, 11, 2), 50, 1, QStringLiteral("管理员"));
    const PaymentReport report = dailyPaymentReport(p.folder.session, p.today);
    EXPECT_EQ(report.text, kDayTitle + summary(kZero, kZero, kZero, kZeroTotal));
    // The list is written even when nobody paid: no rows, but the full set of fields.
    EXPECT_TRUE(report.listWritten);
    const ListTable list = readList(p.folder);
    EXPECT_TRUE(list.rows.isEmpty());
    EXPECT_EQ(list.fields, utf8List({"用户编号", "用户名称", "已交气费", "交滞纳金", "上次交费日",
                                     "上次数", "本次表数", "经办员"}));
}

TEST(RecordReports, DailyListsTheDaysPayersAndCountsOnlyTheThreeRoles) {
    PaymentDay p;
    for (const QString& name : {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")})
        p.paid(name, at(2008, 11, 3, 9), 10, 0.5f, QStringLiteral("操作员一"));
    // Payments at 9:00, 16:00 and midnight all belong to the day; only the date part is compared.
    p.paid(QStringLiteral("丁"), at(2008, 11, 3, 16), 7.25, 0, QStringLiteral("操作员二"));
    // An empty role still gets a line, ending in a blank after 经办人, but adds nothing to the
    // subtotals or the total.
    p.paid(QStringLiteral("戊"), at(2008, 11, 3), 99, 1, QString());
    // Same day and month one year earlier, so the year must be compared as well.
    p.paid(QStringLiteral("己"), at(2007, 11, 3), 40, 0, QStringLiteral("管理员"));
    const PaymentReport report = dailyPaymentReport(p.folder.session, p.today);
    // The total joins fees and late fees of the three roles: 30 + 1.5 + 7.25 + 0 = 38.75 for 3 + 1
    // = 4 payers. The 99 + 1 taken without a role stays out.
    EXPECT_EQ(report.text, kDayTitle +
                               QStringLiteral("甲  交气费 10元 滞纳金0.5元 经办人 操作员一\r\n"
                                              "乙  交气费 10元 滞纳金0.5元 经办人 操作员一\r\n"
                                              "丙  交气费 10元 滞纳金0.5元 经办人 操作员一\r\n"
                                              "丁  交气费 7.25元 滞纳金0元 经办人 操作员二\r\n"
                                              "戊  交气费 99元 滞纳金1元 经办人 \r\n") +
                               summary(QStringLiteral("30元  共3户 滞纳金1.5元"),
                                       QStringLiteral("7.25元  共1户 滞纳金0元"), kZero,
                                       QStringLiteral("38.75元  共4户")));
    // The list holds the same five customers, in stored order, with the day's amounts.
    const ListTable list = readList(p.folder);
    EXPECT_EQ(list.texts(QStringLiteral("用户名称")), utf8List({"甲", "乙", "丙", "丁", "戊"}));
    // Index 3 is the fourth row, 丁.
    EXPECT_DOUBLE_EQ(list.column(QStringLiteral("已交气费")).at(3).toDouble(), 7.25);
}

TEST(RecordReports, MonthlyUsesTheMonthsAmountsAndTitle) {
    PaymentDay p;
    // The day's fee of 5 differs from the month's 25.5, so a report reading the wrong pair of
    // fields would fail.
    p.paid(QStringLiteral("甲"), at(2008, 11, 1), 5, 0, QStringLiteral("管理员"), 25.5f, 0.25f);
    // 30 November lies after today, the 3rd, and still counts: the report covers the whole
    // calendar month, not the days up to today.
    p.paid(QStringLiteral("乙"), at(2008, 11, 30), 5, 0, QStringLiteral("操作员二"), 12, 0);
    p.paid(QStringLiteral("丙"), at(2008, 10, 31), 5, 0, QStringLiteral("管理员"), 80, 0);
    const PaymentReport report = monthlyPaymentReport(p.folder.session, p.today);
    // The total again includes late fees: 25.5 + 0.25 + 12 = 37.75.
    EXPECT_EQ(report.text, QStringLiteral("2008年11月收费情况如下\r\n\r\n"
                                          "甲  交气费 25.5元 滞纳金0.25元 经办人 管理员\r\n"
                                          "乙  交气费 12元 滞纳金0元 经办人 操作员二\r\n") +
                               summary(kZero, QStringLiteral("12元  共1户 滞纳金0元"),
                                       QStringLiteral("25.5元  共1户 滞纳金0.25元"),
                                       QStringLiteral("37.75元  共2户")));
    const ListTable list = readList(p.folder);
    // The month's field names differ from the day's by a single character, 缴 for 交, and are easily
    // mixed up.
    EXPECT_EQ(list.fields.at(2), QStringLiteral("已缴气费"));
    EXPECT_EQ(list.fields.at(3), QStringLiteral("缴滞纳金"));
    EXPECT_EQ(list.rows.size(), 2);
}

TEST(RecordReports, HistoryModeReportsTheViewedArchivesDay) {
    PaymentDay p;
    // With a backup being viewed, the report day comes from its name, 8 September, and p.today is
    // not used.
    p.folder.session.viewedBackupName = QStringLiteral("2008年9月8日.bf");
    p.paid(QStringLiteral("甲"), at(2008, 9, 8, 11), 20, 0, QStringLiteral("管理员"));
    p.paid(QStringLiteral("乙"), at(2008, 11, 3), 30, 0, QStringLiteral("管理员"));
    // Paid in the same month but on another day, with 30 for the day and 40 for the month; the
    // monthly line must show 40.
    p.paid(QStringLiteral("丙"), at(2008, 9, 1), 30, 0, QStringLiteral("管理员"), 40);
    const QString day = dailyPaymentReport(p.folder.session, p.today).text;
    // The daily title repeats the backup's name with its extension, while the monthly title is
    // built from the year and month alone.
    EXPECT_TRUE(
        day.startsWith(QStringLiteral("2008年9月8日.bf收费情况如下\r\n\r\n甲  交气费 20元")));
    EXPECT_FALSE(day.contains(QStringLiteral("乙")));
    const QString month = monthlyPaymentReport(p.folder.session, p.today).text;
    EXPECT_TRUE(month.startsWith(QStringLiteral("2008年9月收费情况如下\r\n\r\n甲")));
    EXPECT_TRUE(month.contains(QStringLiteral("丙  交气费 40元")));
}

TEST(RecordReports, ReportDayFallsBackToTodayForANameWithoutDate) {
    Session session;
    const QDate today(2008, 11, 3);
    EXPECT_EQ(reportDay(session, today), today);
    // Has the form of a date, but 30 February does not exist, so today is used.
    session.viewedBackupName = QStringLiteral("2008年2月30日.bf");
    EXPECT_EQ(reportDay(session, today), today);
    // 2008 is a leap year, so this date is valid; the text after it in the name is ignored.
    session.viewedBackupName = QStringLiteral("2008年2月29日-价格调整-101010.bf");
    EXPECT_EQ(reportDay(session, today), QDate(2008, 2, 29));
}

TEST(RecordReports, YearPayersNeedAPositiveYearTotal) {
    LedgerFolder folder;
    // The limit is strictly above zero, without rounding: 0.000001 is listed, 0 and -5 are not.
    // All four have the same late fee of 1.5, which therefore does not get anyone listed.
    const struct {
        const char* name;
        double paid;
        bool listed;
    } cases[] = {{"零", 0, false}, {"微", 0.000001, true}, {"负", -5, false}, {"多", 300, true}};
    for (const auto& c : cases)
        folder.addCustomer(QString::fromUtf8(c.name), QStringLiteral("1"),
                           {{ledger::本年已交, c.paid}, {ledger::累交滞纳金, 1.5f}});
    // Moves off the last record added, so the check at the end shows that the position was kept.
    folder.goTo(2);
    ASSERT_TRUE(yearPayersList(folder.session));
    const ListTable list = readList(folder);
    EXPECT_EQ(list.texts(QStringLiteral("用户名称")), utf8List({"微", "多"}));
    EXPECT_EQ(list.fields, utf8List({"用户编号", "用户名称", "本年已交", "累交滞纳金", "上次交费日",
                                     "上次数", "本次表数"}));
    // The ledger's current record stays.
    EXPECT_EQ(folder.session.engine.recordNumber(), 2);
}

TEST(RecordReports, CustomerHistoriesOrTheirEmptyTexts) {
    LedgerFolder folder;
    folder.addCustomer(QStringLiteral("张三"), QStringLiteral("1"));
    // appendMemo names no record and writes to the current one, so both memos must be added before
    // the next customer is.
    must(folder.session.engine.appendMemo(ledger::备,
                                          {QStringLiteral("2008年10月1日 交费20元\r\n")}));
    must(folder.session.engine.appendMemo(ledger::分月止码, {QStringLiteral("10月 止码 120\r\n")}));
    folder.addCustomer(QStringLiteral("李四"), QStringLiteral("2"));
    TableEngine& engine = folder.session.engine;

    const LedgerRecord first = folder.ledgerRecord(1);
    EXPECT_EQ(
        customerPaymentsText(engine, first),
        QStringLiteral("           以下是用户“张三”的交费记录\r\n2008年10月1日 交费20元\r\n"));
    EXPECT_EQ(customerReadingsText(engine, first), QStringLiteral("   10月 止码 120\r\n"));
    const LedgerRecord second = folder.ledgerRecord(2);
    // A customer without entries still gets a text, and only the readings version names the
    // customer.
    EXPECT_EQ(customerPaymentsText(engine, second),
              QStringLiteral("\r\n\r\n\r\n             该户目前没有交费记录"));
    EXPECT_EQ(customerReadingsText(engine, second),
              QStringLiteral("\r\n\r\n\r\n           用户“李四”目前没有抄表记录"));
    // No record at the number, or another record than the handle's there.
    for (const LedgerRecord outside :
         {LedgerRecord{0, 0}, LedgerRecord{3, 0}, LedgerRecord{1, 0x5eed}}) {
        // No result at all, as opposed to the text for an empty history. With two customers, 0 and
        // 3 lie just outside the valid numbers; record 1 exists, but the handle's second value
        // does not match it.
        EXPECT_FALSE(customerPaymentsText(engine, outside));
        EXPECT_FALSE(customerReadingsText(engine, outside));
    }
}

} // namespace
} // namespace vt::test
