// The day's accounts through the main window: the daily summary and the general ledger in the
// report text box, the owing and prepaid lists, the village summary and the batch settlement
// with its receipts.
#include "app/login.h"
#include "billing/batch_settlement.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "session/session.h"
#include "support/must.h"
#include "support/program_folder.h"
#include "support/temp_folder.h"
// moc cannot read the ledger's field names; the compiler can.
#ifndef Q_MOC_RUN
#include "store/customer_ledger.h"
#endif
#include "support/fixed_clock.h"
#include "support/modal_answerer.h"
#include "support/scripted_dialogs.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"
#include "ui/report_text_box.h"
#include "ui/table_browser.h"
#include "ui/village_tree_model.h"
#include "ui/year_chart_page.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFile>
#include <QLineSeries>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

using namespace vt;
using vt::test::whenOpen;

namespace {

using Kind = ScriptedDialogs::Kind;

// Three customers in two villages, with records numbered in the order they are added: 1 is 张三, 2
// is 李四, 3 is 王五. The tests select customers and read balances by these numbers, so a new customer
// belongs at the end, and a changed amount must be carried into the expected sums below.
struct Run : test::ProgramRun {
    // The clock stands at 10:00 on 25 October 2008, which makes 2008 the year of the chart and
    // that day the one the daily summary covers.
    Run()
        : test::ProgramRun(kAdministratorRole, QDateTime(QDate(2008, 10, 25), QTime(10, 0)),
                           {QStringLiteral("东村"), QStringLiteral("西村")}) {
        // 张三 paid today and owes 35.6; 李四 owes 12.2; 王五 has paid in advance.
        const QDateTime today(QDate(2008, 10, 25), QTime());
        // Each memo belongs to the customer added just before it. 李四 has none, so he adds nothing
        // to the chart.
        test::LedgerBuilder(folder.path())
            .customer({{ledger::用户名称, QStringLiteral("张三")},
                       {ledger::用户地址, QStringLiteral("东村1号")},
                       {ledger::用户欠费, 35.6},
                       {ledger::上次交费日, today},
                       {ledger::已交气费, 20.0},
                       {ledger::经办员, kAdministratorRole}})
            .memo(ledger::分月止码,
                  readingLine(100, 130, "2008年3月20日") + readingLine(130, 140.5, "2008年9月20日"))
            .memo(ledger::备, paymentEntry("2008年3月25日", "60", "1.5") +
                                  paymentEntry("2007年12月25日", "99", "0"))
            .customer({{ledger::用户名称, QStringLiteral("李四")},
                       {ledger::用户地址, QStringLiteral("东村2号")},
                       {ledger::用户欠费, 12.2}})
            .customer({{ledger::用户名称, QStringLiteral("王五")},
                       {ledger::用户地址, QStringLiteral("西村1号")},
                       {ledger::用户欠费, -8.0}})
            .memo(ledger::分月止码, readingLine(0, 20, "2008年9月21日"))
            .memo(ledger::备, paymentEntry("2008年10月2日", "40", "0"));
    }

    // One line of the meter reading memo. The gas used is the difference of the two readings, so
    // 130 to 140.5 is 10.5, counted in the month of the date given here and not in that of the
    // fixed payment date at the end. The closing line break lets several lines be joined with a
    // plus.
    static QString readingLine(int from, double to, const char* date) {
        return QStringLiteral("上次止码 %1 本次止码 %2 本期气费(含气损费)25元 抄表 ")
                   .arg(from)
                   .arg(to) +
               QString::fromUtf8(date) +
               QStringLiteral(" 本次气费最后交费日2008年10月15日 抄表前用户结欠费0元\r\n");
    }
    // One payment as the memo keeps it: a line of text, then a rule of 41 dashes, each with its
    // own line break. Fee and late fee stay apart here and are added up only for the chart, 60 and
    // 1.5 giving 61.5.
    static QString paymentEntry(const char* date, const char* fee, const char* lateFee) {
        return QString::fromUtf8(date) + QStringLiteral("交气费:") + QString::fromUtf8(fee) +
               QStringLiteral("元 滞纳金:") + QString::fromUtf8(lateFee) +
               QStringLiteral(" 气表数 1-2 本次交费后尚结欠0元 经办人:管理员\r\n") +
               QString(41, u'-') + QStringLiteral("\r\n");
    }
};

// What the chart of the tab 全年图表 shows.
struct YearChartSeen {
    QString title;
    QStringList months;
    // One value a month, January first, with 0 for a month without readings.
    QList<qreal> volumes;
    QList<qreal> receipts;
};

// Copies what is drawn into plain values that can be compared in one step. The chart tab must have
// been chosen before, because until then volumeBars() is null and the loop below would follow a
// null pointer.
YearChartSeen seenChart(const YearChartPage& page) {
    YearChartSeen seen;
    seen.title = page.chart()->title();
    seen.months = page.monthAxis()->categories();
    // The sets are laid end to end, so a second set of bars would give more than twelve values and
    // fail the comparison with months().
    for (QBarSet* set : page.volumeBars()->barSets())
        for (int i = 0; i < set->count(); ++i)
            seen.volumes << set->at(i);
    for (const QPointF& point : page.receiptsLine()->points())
        seen.receipts << point.y();
    return seen;
}

// Builds the twelve expected values from the months that have any. Months count from 1, so {3, 30}
// fills index 2 and the other eleven stay 0. A month outside 1 to 12 would index past the list.
QList<qreal> months(std::initializer_list<std::pair<int, qreal>> values) {
    QList<qreal> all(12, 0);
    for (const auto& [month, value] : values)
        all[month - 1] = value;
    return all;
}

// Scripted answers, except that the settlement's confirmation is the real message box.
class RealConfirmation : public ScriptedDialogs {
public:
    // The base class is not called, so this question takes no scripted answer and leaves no entry
    // among the scripted texts; the list asked is its only record. The call returns when the real
    // box is closed.
    bool askYesNoDefaultNo(const QString& text, const QString& title) override {
        asked << text;
        return QtDialogs().askYesNoDefaultNo(text, title);
    }
    QStringList asked;
};

// Reads what a customer owes from the ledger itself, not from the window. It leaves the ledger
// selected and standing on that record, so it is called after the commands under test, not between
// them.
double balance(Session& session, int record) {
    must(session.engine.setCurrent(kLedgerAlias));
    session.engine.goTo(record);
    return session.engine.read(ledger::用户欠费).toDouble();
}

} // namespace

// Every test builds its own Run, so a settlement booked in one cannot change the balances another
// expects. Run is declared before the window and therefore outlives it, as the window works on its
// session.
class MainWindowAccountsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dailySummaryTakesTheGridsPlaceUntilACustomerIsPicked() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        QVERIFY(!window.reportShown());
        window.runCommand(CommandId::DailySummary, CommandPlace::Menu);
        QVERIFY(window.reportShown());
        QVERIFY(window.grid()->isHidden());
        QCOMPARE(window.reportBox()->accessibleName(), QStringLiteral("报表"));
        QVERIFY(window.reportBox()->isReadOnly());
        const QString text = window.reportBox()->reportText();
        // 张三 is listed because his last payment date is the clock's day; his 20.0 is written
        // without decimals.
        QVERIFY(text.startsWith(
            QStringLiteral("2008年10月25日收费情况如下\r\n\r\n张三  交费金额:20 ")));
        QVERIFY(window.reportBox()->toPlainText().contains(QStringLiteral("\n张三")));
        QVERIFY(!window.reportBox()->toPlainText().contains(u'\r'));

        // The signal is emitted directly in place of a click in the tree. The value 2 is the
        // record of 李四.
        Q_EMIT window.treeItemChosen(2);
        QVERIFY(!window.reportShown());
        QVERIFY(!window.grid()->isHidden());
    }

    void generalLedgerShowsTheListButtons() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        QVERIFY(window.owingButton()->isHidden());
        window.runCommand(CommandId::GeneralLedger, CommandPlace::Menu);
        QVERIFY(window.reportShown());
        QVERIFY(window.reportBox()->reportText().startsWith(
            QStringLiteral("\r\n    用户总户数为3 户")));
        QVERIFY(!window.owingButton()->isHidden());
        QVERIFY(!window.prepaidButton()->isHidden());

        int rows = 0;
        WindowMode mode = WindowMode::None;
        // The handler is set up before the click, since the list opens and is closed again while
        // click() runs. The mode is read inside it, while the list is still on the screen.
        whenOpen<TableBrowser>([&](TableBrowser& list) {
            rows = list.content().rows();
            mode = run.session.windowMode;
            list.reject();
        });
        window.owingButton()->click();
        QCOMPARE(rows, 3); // the heading and two owing customers
        QCOMPARE(mode, WindowMode::OwingList);
        whenOpen<TableBrowser>([&](TableBrowser& list) {
            rows = list.content().rows();
            mode = run.session.windowMode;
            list.reject();
        });
        window.prepaidButton()->click();
        // The heading and 王五, whose balance of -8.0 is below zero and so counts as paid in
        // advance.
        QCOMPARE(rows, 2);
        QCOMPARE(mode, WindowMode::PrepaidList);
    }

    void villageSummaryTakesTheClickedVillage() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        // A customer of 东村 is selected: its village is summed up.
        QVERIFY(window.selectTreeValue(2));
        window.runCommand(CommandId::VillageSummary, CommandPlace::TreeMenu);
        // 东村1号 and 东村2号 make the two households; 王五 at 西村1号 is left out.
        QVERIFY(window.reportBox()->reportText().startsWith(
            QStringLiteral("\r\n    东村 组 户数为2 户")));
    }

    // The general ledger's second tab draws the year month by month, worked out when the tab is
    // first chosen; the tab 总帐 is the text as before, and any other report takes the tabs away.
    void generalLedgerOffersTheYearsChartOnASecondTab() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        // The daily summary comes first only to learn the place the box takes without tabs,
        // against which the later layouts are measured.
        window.runCommand(CommandId::DailySummary, CommandPlace::Menu);
        const QRect reportPlace = window.reportBox()->geometry();
        QVERIFY(window.ledgerTabs()->isHidden());

        window.runCommand(CommandId::GeneralLedger, CommandPlace::Menu);
        QTabBar* tabs = window.ledgerTabs();
        QVERIFY(!tabs->isHidden());
        QCOMPARE(tabs->count(), 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("总帐"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("全年图表"));
        QCOMPARE(tabs->accessibleTabName(1), QStringLiteral("全年图表"));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(window.reportShown());
        QVERIFY(!window.reportBox()->isHidden());
        QVERIFY(window.reportBox()->reportText().startsWith(
            QStringLiteral("\r\n    用户总户数为3 户")));
        // The tabs sit over the box, which keeps the rest of its place.
        QCOMPARE(tabs->geometry().top(), reportPlace.top());
        QCOMPARE(window.reportBox()->geometry().bottom(), reportPlace.bottom());
        // QRect's bottom() is the last row inside the rectangle, so one more means that the box
        // starts right under the tabs, without gap or overlap.
        QCOMPARE(window.reportBox()->geometry().top(), tabs->geometry().bottom() + 1);
        YearChartPage* page = window.yearChartPage();
        QVERIFY(page->isHidden());
        QVERIFY(!page->volumeBars()); // not worked out before the tab is chosen

        tabs->setCurrentIndex(1);
        QVERIFY(!page->isHidden());
        QVERIFY(window.reportBox()->isHidden());
        QVERIFY(window.owingButton()->isHidden());
        // The chart still counts as a report shown, although the text box is hidden: the question
        // is whether the grid has given up its place.
        QVERIFY(window.reportShown());
        QCOMPARE(page->geometry(), window.reportBox()->geometry());
        QCOMPARE(page->printButton()->accessibleName(), QStringLiteral("打印"));
        YearChartSeen seen = seenChart(*page);
        QCOMPARE(seen.title, QStringLiteral("2008年每月用气量及实收金额(气费和滞纳金)"));
        QStringList expectedMonths;
        for (int month = 1; month <= 12; ++month)
            expectedMonths << QStringLiteral("%1月").arg(month);
        QCOMPARE(seen.months, expectedMonths);
        // March is 130 - 100 = 30, from 张三 alone. September adds two customers: 140.5 - 130 = 10.5
        // from 张三 and 20 from 王五.
        QCOMPARE(seen.volumes, months({{3, 30}, {9, 30.5}}));
        // March is the fee of 60 with the late fee of 1.5, October the 40 of 王五. The 99 paid in
        // December 2007 is of another year, so December stays 0.
        QCOMPARE(seen.receipts, months({{3, 61.5}, {10, 40}}));

        tabs->setCurrentIndex(0);
        QVERIFY(page->isHidden());
        QVERIFY(!window.reportBox()->isHidden());
        QVERIFY(!window.owingButton()->isHidden());

        // Another report is the box alone, in its whole place, as before.
        tabs->setCurrentIndex(1);
        // The report is run while the chart is up, so the window has to bring back the box as well
        // as remove the tabs.
        window.runCommand(CommandId::DailySummary, CommandPlace::Menu);
        QVERIFY(tabs->isHidden());
        QVERIFY(page->isHidden());
        QVERIFY(!window.reportBox()->isHidden());
        QCOMPARE(window.reportBox()->geometry(), reportPlace);
        QVERIFY(window.reportBox()->reportText().startsWith(QStringLiteral("2008年10月25日")));
        // The list buttons, hidden along with the text by the chart, return with the box even
        // though this report is not the ledger.
        QVERIFY(!window.owingButton()->isHidden());

        // One village group's chart names the group and takes its customers only.
        QVERIFY(window.selectTreeValue(3));
        window.runCommand(CommandId::VillageSummary, CommandPlace::TreeMenu);
        // The chart was the tab last chosen, yet a new report opens on its text. The next line is
        // thus a real change of tab, without which QTabBar would send no signal.
        QCOMPARE(tabs->currentIndex(), 0);
        tabs->setCurrentIndex(1);
        seen = seenChart(*page);
        QCOMPARE(seen.title, QStringLiteral("西村 组 2008年每月用气量及实收金额(气费和滞纳金)"));
        // Only 王五 is left: 20 in September without the 10.5 of 张三, and no March at all.
        QCOMPARE(seen.volumes, months({{9, 20}}));
        QCOMPARE(seen.receipts, months({{10, 40}}));

        // A customer picked in the tree: the grid, without the tabs.
        Q_EMIT window.treeItemChosen(2);
        QVERIFY(!window.reportShown());
        QVERIFY(tabs->isHidden());
        QVERIFY(page->isHidden());
        QCOMPARE(window.reportBox()->geometry(), reportPlace);
    }

    // 打印开始 prints the chart while its tab is chosen, the text on the tab 总帐.
    void printStartPrintsTheChartOnItsTab() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        // The host gives something to print with only while the chart is on the screen; with the
        // grid or the text it gives an empty value, checked here in each state.
        MainWindowHost& host = window;
        QVERIFY(!host.shownChartPrinting());
        window.runCommand(CommandId::GeneralLedger, CommandPlace::Menu);
        QVERIFY(!host.shownChartPrinting());
        window.ledgerTabs()->setCurrentIndex(1);
        const auto printing = host.shownChartPrinting();
        QVERIFY(printing);
        const QString pdf = run.folder.file(QStringLiteral("全年图表.pdf"));
        {
            // The printer lives in a block of its own, so it is gone before the PDF is opened and
            // measured.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printing(printer);
        }
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        // The signature alone would also pass for a file with hardly anything after it, hence the
        // lower bound on the size.
        QVERIFY(file.size() > 1000);

        // Through the print preview of 打印开始.
        bool previewed = false;
        // The flag proves that the preview did open; without it a command that did nothing would
        // pass. Rejecting the preview ends it without printing.
        whenOpen<QPrintPreviewDialog>([&previewed](QPrintPreviewDialog& preview) {
            previewed = true;
            preview.reject();
        });
        window.runCommand(CommandId::PrintStart, CommandPlace::Menu);
        QVERIFY(previewed);

        window.ledgerTabs()->setCurrentIndex(0);
        QVERIFY(!host.shownChartPrinting());
    }

    // A settlement books the whole yuan of each debt and leaves the fraction: 35.6 pays 35 and
    // keeps 0.6, 12.2 pays 12 and keeps 0.2. A customer who owes nothing is passed over, so three
    // customers give two receipts.
    void batchSettlementLaysOutAndSavesEachReceipt() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        // The settlement starts at the selected customer, so a count of 3 from record 1 reaches
        // 王五.
        window.selectCustomer(1);
        // The name serves as a pattern: each receipt gets its own file with a three-digit number
        // before the extension.
        const QString pdf = run.folder.file(QStringLiteral("票据.pdf"));
        // The count, confirmed; the receipts as PDF files; both viewed.
        run.dialogs.answerInteger(3).answerYes().answerNo().answerFile(pdf).answerYes().answerYes();
        window.runCommand(CommandId::PrintReceipt, CommandPlace::Menu);
        // The script was enough: no dialog came up that had no answer waiting.
        QVERIFY(run.dialogs.unexpected().isEmpty());
        QCOMPARE(run.dialogs.texts(Kind::AskYesNoDefaultNo).size(), 1);
        // The viewing question comes once for each receipt, hence twice.
        QCOMPARE(run.dialogs.texts(Kind::AskYesNo), QStringList(2, kBatchViewingQuestion));
        QVERIFY(
            run.dialogs.texts(Kind::Inform)
                .last()
                .startsWith(QStringLiteral("张三(含)以下至王五(含)有2户欠费整数部分现已全部结清")));
        QVERIFY(QFile::exists(run.folder.file(QStringLiteral("票据-001.pdf"))));
        QVERIFY(QFile::exists(run.folder.file(QStringLiteral("票据-002.pdf"))));
        // 王五 lies within the range but has a credit, so no third receipt is made.
        QVERIFY(!QFile::exists(run.folder.file(QStringLiteral("票据-003.pdf"))));
        // The grid shows the last receipt: 李四's 12 yuan.
        QVERIFY(!window.reportShown());
        QCOMPARE(window.grid()->sheet().text(8, 7), QStringLiteral("12"));
        // 35.6 - 35 is not exactly 0.6 in binary floating point, so the remainders are compared
        // within a small tolerance.
        QVERIFY(qAbs(balance(run.session, 1) - 0.6) < 1e-9);
        QVERIFY(qAbs(balance(run.session, 2) - 0.2) < 1e-9);
        QCOMPARE(balance(run.session, 3), -8.0);
        QCOMPARE(run.session.windowMode, WindowMode::BatchReceipt);
    }

    // The clerk's habit of pressing Enter on the question books nothing: No is its default.
    void enterOnTheSettlementQuestionBooksNothing() {
        Run run;
        RealConfirmation dialogs;
        MainWindow window(run.session, dialogs, run.clock);
        window.prepare();
        window.selectCustomer(1);
        // Only the count is scripted; the confirmation goes to the real box.
        dialogs.answerInteger(3);
        bool answeredByEnter = false;
        // The timer is set before the command because the command then waits in the message box,
        // whose own event loop fires it.
        QTimer::singleShot(0, [&answeredByEnter] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The key goes to the widget that has the focus, as it would from the keyboard, so the
            // box's own default button decides the answer.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            // A box that has closed took the key as its answer. One still open is rejected, so
            // that the test fails instead of waiting forever.
            answeredByEnter = !box->isVisible();
            if (!answeredByEnter)
                box->reject();
        });
        window.runCommand(CommandId::PrintReceipt, CommandPlace::Menu);
        // Checked first, because the balances would also be unchanged if the box had never taken
        // the key.
        QVERIFY(answeredByEnter);
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(balance(run.session, 1), 35.6);
        QCOMPARE(balance(run.session, 2), 12.2);
        QVERIFY(dialogs.texts(Kind::Inform).isEmpty());
        QVERIFY(dialogs.texts(Kind::AskYesNo).isEmpty());
    }

    void batchSettlementCancelledChangesNothing() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        window.selectCustomer(2);
        // The cancel answers the first dialog, the one asking for the count, so the confirmation
        // is never reached.
        run.dialogs.answerCancel();
        window.runCommand(CommandId::PrintReceipt, CommandPlace::Menu);
        QCOMPARE(balance(run.session, 2), 12.2);
        QVERIFY(run.dialogs.texts(Kind::Inform).isEmpty());
    }
};

// Supplies main() with the QApplication that widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(MainWindowAccountsTest)
#include "main_window_accounts_test.moc"
