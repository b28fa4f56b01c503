// The payment and reading records, the customer lists and the arrears notices through the main
// window: the report text box, the lists in the table browser and the notice pages.
#include "app/login.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "session/session.h"
#include "support/program_folder.h"
#include "support/temp_folder.h"
// moc cannot read the ledger's field names; the compiler can.
#ifndef Q_MOC_RUN
#include "reports/customer_lists.h"
#include "reports/record_reports.h"
#include "store/customer_ledger.h"
#endif
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/report_text_box.h"
#include "ui/table_browser.h"

#include <QApplication>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <initializer_list>

using namespace vt;

namespace {

using Kind = ScriptedDialogs::Kind;

// Both the clock and the two payments use this day, which puts C1 and C2 into the report of today
// and of this month.
const QDate kToday(2008, 10, 25);

// 25 customers of 东村: C1 paid today (administrator) with a journal and a reading record; C2
// paid today too (operator one). Every customer but C3 owes 50.
struct Run : test::ProgramRun {
    Run()
        : test::ProgramRun(kAdministratorRole, QDateTime(kToday, QTime(10, 0)),
                           {QStringLiteral("东村")}) {
        session.unitName = QStringLiteral("城关燃气站");
        test::LedgerBuilder builder(folder.path());
        for (int i = 1; i <= 26; ++i) {
            FieldValues values{{ledger::用户名称, QStringLiteral("C%1").arg(i)},
                               {ledger::用户编号, QString::number(i)},
                               {ledger::用户地址, QStringLiteral("东村%1号").arg(27 - i)},
                               {ledger::用户欠费, i == 3 ? -2.0 : 50.0}};
            if (i <= 2)
                values << std::pair{ledger::上次交费日, QVariant(QDateTime(kToday, QTime(9, i)))}
                       << std::pair{ledger::已交气费, QVariant(20.0)}
                       << std::pair{ledger::已缴气费, QVariant(30.0f)}
                       << std::pair{ledger::本年已交, QVariant(120.0)}
                       << std::pair{ledger::经办员,
                                    QVariant(i == 1 ? kAdministratorRole : kOperatorOneRole)};
            builder.customer(values);
            if (i == 1)
                builder.memo(ledger::备, QStringLiteral("2008年10月25日交费20元\r\n"))
                    .memo(ledger::分月止码, QStringLiteral("10月止码120\r\n"));
        }
    }
};

// Copies of what the browser showed, so that the tests can examine them after it has closed.
// `opened` stays false if none came up.
struct Seen {
    bool opened = false;
    WindowMode mode = WindowMode::None;
    QStringList headings;
    int rows = 0;
    QStringList lastRow;
};

// Records the table browser the next command opens, then closes it. A walk's progress dialog
// may come first: the check waits for the browser.
void whenBrowserOpens(Seen* seen) {
    // Arm it before the command: the timer fires inside the event loop that the browser or a
    // progress dialog runs. `seen` must outlive the wait, since the pointer is kept until a
    // browser turns up.
    QTimer::singleShot(0, [seen] {
        auto* browser = qobject_cast<TableBrowser*>(QApplication::activeModalWidget());
        // The cast gives null for no modal window and for a modal window of another class. Either
        // way a fresh zero timer tries again on a later pass of the loop, with no limit to the
        // tries.
        if (!browser) {
            whenBrowserOpens(seen);
            return;
        }
        seen->opened = true;
        seen->mode = browser->mode();
        const SheetSource& content = browser->content();
        // Sheet columns and rows count from 1. The values are appended, so a Seen used twice holds
        // both browsers' headings and cells one after the other.
        for (int column = 1; column <= content.columns(); ++column)
            seen->headings << content.heading(column);
        seen->rows = content.rows();
        for (int column = 1; column <= content.columns(); ++column)
            seen->lastRow << content.text(content.rows(), column);
        browser->close();
    });
}

QStringList utf8List(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

// Each notice carries this heading once, so its count is the number of notices on the page.
int noticesIn(const QString& text) {
    return int(text.count(QStringLiteral("欠 费 通 知")));
}

} // namespace

class MainWindowReportsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void customerRecordsNeedASelectedCustomer() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        window.runCommand(CommandId::PaymentRecordCustomer, CommandPlace::Menu);
        QCOMPARE(run.dialogs.texts(Kind::Inform), QStringList(QStringLiteral("您没有选中用户")));
        // The report box is up even when the command only answers that no customer is selected.
        QVERIFY(window.reportShown());

        window.selectCustomer(1);
        window.runCommand(CommandId::PaymentRecordCustomer, CommandPlace::Menu);
        QVERIFY(window.reportShown());
        QVERIFY(window.lateFeeLabel()->isHidden());
        QCOMPARE(
            window.reportBox()->reportText(),
            QStringLiteral("           以下是用户“C1”的交费记录\r\n2008年10月25日交费20元\r\n"));
        window.runCommand(CommandId::ReadingRecord, CommandPlace::Menu);
        // In this report the memo text is set in by three blanks and has no heading line.
        QCOMPARE(window.reportBox()->reportText(), QStringLiteral("   10月止码120\r\n"));
        window.selectCustomer(2);
        window.runCommand(CommandId::ReadingRecord, CommandPlace::Menu);
        QCOMPARE(window.reportBox()->reportText(),
                 QStringLiteral("\r\n\r\n\r\n           用户“C2”目前没有抄表记录"));
    }

    void longReportLinesWrapInsideTheBox() {
        // the box scrolls only up and down: a line wider than the box must wrap, not be cut
        ReportTextBox box;
        // 80 characters in 300 pixels would leave under 4 pixels for each, so the line cannot fit
        // unwrapped.
        box.resize(300, 200);
        box.show();
        box.setReportText(QString(80, QChar(u'气')) + QStringLiteral("\r\n"));
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The text is one block up to its line end; its line count comes from the layout, so the
        // box had to be shown at its width first.
        QVERIFY(box.document()->firstBlock().layout()->lineCount() > 1);
    }

    void dailyReportShowsTheTextThenTheList() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        // Record 5 becomes the return position, which the engine must stand on again after the
        // report has walked the ledger.
        window.selectCustomer(5);
        Seen seen;
        whenBrowserOpens(&seen);
        window.runCommand(CommandId::PaymentRecordDay, CommandPlace::Menu);
        QVERIFY(seen.opened);
        QCOMPARE(seen.mode, WindowMode::PaymentList);
        QCOMPARE(seen.headings.mid(0, 4),
                 utf8List({"用户编号", "用户名称", "已交气费", "交滞纳金"}));
        QCOMPARE(seen.rows, 3); // two payers and the totals row
        // Cells 2 and 3 of the totals row: the caption and 20 + 20 = 40 yuan.
        QCOMPARE(seen.lastRow.mid(1, 2), utf8List({"合     计", "40"}));
        const QString text = window.reportBox()->reportText();
        QVERIFY(window.reportShown());
        QVERIFY(
            text.startsWith(QStringLiteral("2008年10月25日收费情况如下\r\n\r\nC1  交气费 20元")));
        QVERIFY(text.endsWith(QStringLiteral("合计40元  共2户")));
        // Back on the return position.
        QCOMPARE(run.session.engine.recordNumber(), 5);

        // `seen` already holds the first list and now collects more; only the text is examined
        // from here on. The call is still needed to close the browser.
        whenBrowserOpens(&seen);
        window.runCommand(CommandId::PaymentRecordMonth, CommandPlace::Menu);
        QVERIFY(window.reportBox()->reportText().startsWith(
            QStringLiteral("2008年10月收费情况如下\r\n\r\nC1  交气费 30元")));
    }

    void yearPayersAndTheFourListsOpenTheBrowserInTheirModes() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        // Rows are counted with the totals row: 2 payers make 3, 26 customers make 27. The
        // customer information list has 26, one for each customer and no totals.
        const struct {
            CommandId id;
            WindowMode mode;
            int rows;
            QString third;
        } cases[] = {
            {CommandId::PaymentRecordAll, WindowMode::YearPayersList, 3,
             QStringLiteral("本年已交")},
            {CommandId::FullList, WindowMode::FullList, 27, QStringLiteral("用户欠费")},
            {CommandId::AddressList, WindowMode::AddressList, 27, QStringLiteral("用户欠费")},
            {CommandId::CustomerInfoList, WindowMode::CustomerInfoList, 26,
             QStringLiteral("上次表数.")},
        };
        for (const auto& c : cases) {
            Seen seen;
            whenBrowserOpens(&seen);
            window.runCommand(c.id, CommandPlace::Menu);
            QVERIFY(seen.opened);
            QCOMPARE(seen.mode, c.mode);
            QCOMPARE(seen.rows, c.rows);
            QCOMPARE(seen.headings.at(2), c.third);
            // For these lists the session keeps the list's mode after the browser has closed.
            QCOMPARE(run.session.windowMode, c.mode);
            QVERIFY(!QFile::exists(run.folder.file(QStringLiteral("qd.kvr"))));
        }
        // The address list starts with the lowest address: 东村1号 is C26's.
        Seen address;
        whenBrowserOpens(&address);
        window.runCommand(CommandId::AddressList, CommandPlace::Menu);
        QVERIFY(address.headings.contains(QStringLiteral("用户地址")));
        // 全部清单 from the toolbar too.
        Seen full;
        whenBrowserOpens(&full);
        window.toolbarButton(MainWindow::FullListButton)->trigger();
        QCOMPARE(full.mode, WindowMode::FullList);
        QVERIFY(run.dialogs.unexpected().isEmpty());
    }

    void arrearsListAsksForItsThreshold() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        Seen seen;
        // The answer must be queued before the command asks for it. The threshold itself is
        // excluded: 50 owed is not more than 50, so no customer qualifies.
        run.dialogs.answerText(QStringLiteral("50"));
        whenBrowserOpens(&seen);
        window.runCommand(CommandId::ArrearsList, CommandPlace::Menu);
        QCOMPARE(seen.mode, WindowMode::ArrearsList);
        QCOMPARE(seen.rows, 1); // nobody owes more than 50: the totals row alone
        QCOMPARE(run.dialogs.texts(Kind::InputText), QStringList(kArrearsThresholdPrompt));

        Seen cancelled;
        // Cancelling the prompt does not stop the list: it then shows all 25 customers who owe,
        // without C3 and its -2.
        run.dialogs.answerCancel();
        whenBrowserOpens(&cancelled);
        window.runCommand(CommandId::ArrearsList, CommandPlace::Menu);
        QCOMPARE(cancelled.rows, 26); // 25 owing and the totals row

        // A threshold that is no whole number: a message, no list, no browser.
        Seen refused;
        run.dialogs.answerText(QStringLiteral("五十"));
        // whenBrowserOpens would go on re-arming itself here, as no browser is expected. This
        // repeating timer keeps the same watch but can be stopped, and it closes a browser that
        // does open, so that the command can return.
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&refused] {
            if (auto* browser = qobject_cast<TableBrowser*>(QApplication::activeModalWidget())) {
                refused.opened = true;
                browser->close();
            }
        });
        watch.start(0);
        window.runCommand(CommandId::ArrearsList, CommandPlace::Menu);
        watch.stop();
        QVERIFY(!refused.opened);
        QCOMPARE(run.dialogs.texts(Kind::Warn), QStringList(kArrearsThresholdNotWhole));
        QVERIFY(run.dialogs.unexpected().isEmpty());
    }

    void noticesComeTwentyToAPage() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        run.session.reminderAmount = 10; // set after the opening, which would remind of it
        QPushButton* next = window.nextPageButton();
        QCOMPARE(next->accessibleName(), QStringLiteral("下 一 页"));
        window.runCommand(CommandId::NoticeMany, CommandPlace::Menu);
        QVERIFY(window.reportShown());
        const QString first = window.reportBox()->reportText();
        // The 20 are C1, C2 and C4 to C21; C22 to C26 are the 5 of the next page.
        QCOMPARE(noticesIn(first), 20);
        QVERIFY(first.contains(QStringLiteral("用户:C1  (编号:1)")));
        QVERIFY(!first.contains(QStringLiteral("用户:C3 ")));
        QVERIFY(first.contains(QStringLiteral("用户:C21  (编号:21)")));
        QVERIFY(!next->isHidden());

        next->click();
        const QString second = window.reportBox()->reportText();
        QCOMPARE(noticesIn(second), 5);
        QVERIFY(!second.contains(QStringLiteral("用户:C21 ")));
        QVERIFY(second.contains(QStringLiteral("用户:C26  (编号:26)")));
        QVERIFY(next->isHidden());

        // Another report hides the button and ends the paging.
        window.runCommand(CommandId::NoticeMany, CommandPlace::Menu);
        QVERIFY(!next->isHidden());
        window.selectCustomer(2);
        window.runCommand(CommandId::ReadingRecord, CommandPlace::Menu);
        QVERIFY(next->isHidden());
    }

    void noticeForOneCustomerUsesItsLateFee() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        window.selectCustomer(4);
        // Replaces whatever late fee selecting the customer left in the session, so that the
        // sentence names the 50 yuan alone.
        run.session.currentLateFee = Fen();
        window.runCommand(CommandId::NoticeOne, CommandPlace::Menu);
        const QString text = window.reportBox()->reportText();
        QVERIFY(text.startsWith(QStringLiteral(" \r\n\r\n                       欠 费 通 知")));
        QVERIFY(text.contains(QStringLiteral("您已积欠气费50元.\r\n")));
        QVERIFY(text.contains(QStringLiteral("城关燃气站\r\n\r\n")));
        QVERIFY(!text.endsWith(QStringLiteral("\r\n")));
        QVERIFY(window.lateFeeLabel()->isHidden());
    }

    void everyRoleMayUseTheReportsAlsoWhileABackupIsViewed() {
        Run run;
        run.session.roleName = kOperatorTwoRole;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        run.session.viewedBackupName = QStringLiteral("2008年9月8日.bf");
        window.updateCommandStates();
        for (CommandId id :
             {CommandId::PaymentRecordCustomer, CommandId::PaymentRecordDay,
              CommandId::PaymentRecordMonth, CommandId::PaymentRecordAll, CommandId::ReadingRecord,
              CommandId::UsageChart, CommandId::CustomerInfoList, CommandId::FullList,
              CommandId::ArrearsList, CommandId::AddressList, CommandId::NoticeOne,
              CommandId::NoticeMany, CommandId::PrintSetup, CommandId::PrintStart})
            QVERIFY2(window.isCommandEnabled(id), qPrintable(QString::number(int(id))));
        QVERIFY(window.menuCommand(
            {QStringLiteral("资料打印"), QStringLiteral("催收通知"), QStringLiteral("多户")}));
        QVERIFY(window.menuCommand(
            {QStringLiteral("其他功能"), QStringLiteral("交费记录"), QStringLiteral("本日")}));
        Seen seen;
        whenBrowserOpens(&seen);
        window.runCommand(CommandId::PaymentRecordDay, CommandPlace::Menu);
        QVERIFY(window.reportBox()->reportText().startsWith(
            QStringLiteral("2008年9月8日.bf收费情况如下\r\n\r\n\r\n\r\n操作员一小计0元")));
    }
};

QTEST_MAIN(MainWindowReportsTest)
#include "main_window_reports_test.moc"
