/*
 * Tests the general ledger report, which sums up all customers or those of one group in a text and
 * writes two list files, one of customers who owe and one of customers with money on account. Each
 * test fills a Ledger, runs generalLedger on its session, compares the text with summary() and
 * reads the lists back from their files. The balance decides where a customer goes: positive is
 * owing, negative is prepaid, and zero in fen is settled and in neither list. Each run writes both
 * lists anew.
 */
#include "billing/billing_test_support.h"
#include "reports/general_ledger.h"
#include "reports/list_sheet.h"

namespace vt::test {
namespace {

struct Ledger {
    LedgerFolder folder;

    // Only the name, address and balance must be given; the amounts left out are zero. The
    // readings 3 and 9 and the name 李四 are the same for every customer and come back in the check
    // of the list's columns.
    void customer(const QString& name, const QString& address, double balance, double paid = 0,
                  float lateFees = 0, double residential = 0, double commercial = 0) {
        folder.addCustomer(name, QStringLiteral("N") + name,
                           {{ledger::用户地址, address},
                            {ledger::用户欠费, balance},
                            {ledger::本年已交, paid},
                            {ledger::累交滞纳金, lateFees},
                            {ledger::照度, residential},
                            {ledger::营度, commercial},
                            {ledger::上次数, 3.0},
                            {ledger::本次表数, 9.0},
                            {ledger::管户员, QStringLiteral("李四")}});
    }
    // The list's names column, in order; nullopt when it cannot be read.
    std::optional<QStringList> names(const QString& list) {
        const std::optional<Sheet> sheet = listTableSheet(folder.session.engine, folder.file(list));
        if (!sheet)
            return std::nullopt;
        QStringList names;
        // Row 1 holds the field names, so the customers start at row 2.
        for (int row = 2; row <= sheet->rows(); ++row)
            names << sheet->text(row, 1);
        return names;
    }
};

QStringList texts(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

// Builds the whole report text from its figures. The head is passed without its closing 户, since
// it differs between the whole ledger and a group. Amounts are passed as text, so their formatting
// is checked along with their value.
QString summary(const QString& head, const char* volume, const char* residential,
                const char* commercial, const char* owing, int owingCount, const char* prepaid,
                int prepaidCount, int settled, const char* received, int paying,
                const char* lateFees) {
    return head + QStringLiteral(" 户\r\n\r\n    本年累计抄表(含气损) ") +
           QString::fromUtf8(volume) + QStringLiteral(" 方\r\n\r\n    生活用气") +
           QString::fromUtf8(residential) + QStringLiteral(" 方  营业用气") +
           QString::fromUtf8(commercial) +
           QStringLiteral(" 方\r\n\r\n    结欠气费用户共欠气费合计 ") + QString::fromUtf8(owing) +
           QStringLiteral(" 元   共") + QString::number(owingCount) +
           QStringLiteral(" 户\r\n\r\n    预存气费用户共结存气费合计 ") +
           QString::fromUtf8(prepaid) + QStringLiteral(" 元   共") + QString::number(prepaidCount) +
           QStringLiteral(" 户\r\n\r\n    不欠气费用户共 ") + QString::number(settled) +
           QStringLiteral(" 户\r\n\r\n    本年累计实收气费") + QString::fromUtf8(received) +
           QStringLiteral(" 元   共") + QString::number(paying) +
           QStringLiteral(" 户\r\n\r\n    本年累计实收滞纳金") + QString::fromUtf8(lateFees) +
           QStringLiteral(" 元");
}

TEST(GeneralLedger, EmptyLedgerGivesZerosAndEmptyLists) {
    Ledger ledger;
    const GeneralLedgerReport report = generalLedger(ledger.folder.session);
    EXPECT_EQ(report.text, summary(QStringLiteral("\r\n    用户总户数为0"), "0", "0", "0", "0", 0,
                                   "0", 0, 0, "0", 0, "0"));
    EXPECT_TRUE(report.listsWritten);
    // An unreadable file would give nullopt, which is not equal to an empty list, so this also
    // shows that the file was written.
    EXPECT_EQ(ledger.names(kOwingListFile), QStringList());
    EXPECT_EQ(ledger.names(kPrepaidListFile), QStringList());
}

TEST(GeneralLedger, SumsTheWholeLedgerAndWritesBothLists) {
    Ledger ledger;
    // Gas volumes add up to 20.5 + 1 = 21.5 residential and 5 + 7 = 12 commercial, 33.5 together.
    // 欠甲 and 欠乙 owe 10.004 + 0.01, shown as 10.01. Two customers paid 100 + 50 = 150 this year,
    // with late fees of 1.35 + 0.5 = 1.85, and the 9 of 零头 is not in that sum.
    ledger.customer(QStringLiteral("欠甲"), QStringLiteral("一组1号"), 10.004, 100, 1.35f, 20.5, 5);
    ledger.customer(QStringLiteral("零头"), QStringLiteral("一组2号"), 0.00000005, 0, 9, 1, 0);
    ledger.customer(QStringLiteral("预存"), QStringLiteral("十一组1号"), -40.5, 50, 0.5f, 0, 7);
    ledger.customer(QStringLiteral("欠乙"), QStringLiteral("二组1号"), 0.01);
    const GeneralLedgerReport report = generalLedger(ledger.folder.session);
    // 零头 counts as settled; its late fees count nowhere since it paid nothing this year.
    EXPECT_EQ(report.text, summary(QStringLiteral("\r\n    用户总户数为4"), "33.5", "21.5", "12",
                                   "10.01", 2, "40.5", 1, 1, "150", 2, "1.85"));
    EXPECT_EQ(ledger.names(kOwingListFile), texts({"欠甲", "欠乙"}));
    EXPECT_EQ(ledger.names(kPrepaidListFile), texts({"预存"}));
    // The ledger is left past its last record.
    EXPECT_TRUE(ledger.folder.session.engine.atEnd());

    // The list's fields, in order, with the ledger's values.
    const std::optional<Sheet> owing =
        listTableSheet(ledger.folder.session.engine, ledger.folder.file(kOwingListFile));
    // The sheet is dereferenced below, so the test has to stop here when the list cannot be read.
    ASSERT_TRUE(owing);
    QStringList heading, first;
    for (int column = 1; column <= owing->columns(); ++column) {
        heading << owing->text(1, column);
        first << owing->text(2, column);
    }
    // Checked against both accountListFields() and the literal names, so a change to the field
    // list itself is noticed too.
    EXPECT_EQ(heading, accountListFields());
    EXPECT_EQ(heading, texts({"用户名称", "用户编号", "本年已交", "用户欠费", "上次数", "本次表数",
                              "用户地址", "管户员"}));
    // The list keeps the balance as stored, 10.004, while the report text shows amounts to the
    // fen.
    EXPECT_EQ(first, texts({"欠甲", "N欠甲", "100", "10.004", "3", "9", "一组1号", "李四"}));
}

// The group test is a plain substring test: "一组" takes in "十一组" too.
TEST(GeneralLedger, VillageSummaryTakesEveryAddressHoldingTheName) {
    Ledger ledger;
    ledger.customer(QStringLiteral("甲"), QStringLiteral("一组1号"), 10);
    ledger.customer(QStringLiteral("乙"), QStringLiteral("十一组1号"), -5);
    ledger.customer(QStringLiteral("丙"), QStringLiteral("二组1号"), 7);
    const GeneralLedgerReport report = generalLedger(ledger.folder.session, QStringLiteral("一组"));
    EXPECT_TRUE(report.text.startsWith(QStringLiteral("\r\n    一组 组 户数为2 户\r\n")));
    // 甲 and 乙 are counted, while 丙 in 二组 is not, and the lists below leave it out as well.
    EXPECT_EQ(report.customers, 2);
    EXPECT_EQ(ledger.names(kOwingListFile), texts({"甲"}));
    EXPECT_EQ(ledger.names(kPrepaidListFile), texts({"乙"}));

    // The next summary of the whole ledger rebuilds the lists from scratch.
    generalLedger(ledger.folder.session);
    // 丙 is back because the group no longer limits the run, and 甲 stands in the list once although
    // both runs wrote it.
    EXPECT_EQ(ledger.names(kOwingListFile), texts({"甲", "丙"}));
}

} // namespace
} // namespace vt::test
