// 用气图表 through the main window: the bars and the average of the selected customer's last
// readings, printing, saving the chart as a PNG, and the message where there is nothing to draw.
#include "app/login.h"
#include "platform/dialogs.h"
#include "support/program_folder.h"
#include "support/reading_record_text.h"
#include "support/temp_folder.h"
// moc cannot read the ledger's field names; the compiler can.
#ifndef Q_MOC_RUN
#include "store/customer_ledger.h"
#endif
#include "support/fixed_clock.h"
#include "support/pdf_print_dialog.h"
#include "support/scripted_dialogs.h"
#include "ui/main_window.h"
#include "ui/usage_chart_window.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace vt;

namespace {

using Kind = ScriptedDialogs::Kind;

// The chart window is modal, so a callback is queued with a zero-delay timer before the command
// that opens it; the callback reads the chart into a Seen, may act on it and closes it, which lets
// the command return. Three tests go this way through a MainWindow over the ledger that Run
// builds, while the printing test constructs the window directly from a made-up history. Answers
// for file dialogs are scripted before the command runs, and the recorded texts are compared
// afterwards. Run takes this date as its time, a month after the last reading of 20 September.
const QDate kToday(2008, 10, 25);

using test::kReadingRecordHeader;
using test::readingLine;

// Three customers of 东村: 张三 with four readings and a meter replacement among them, 李四 with
// one reading, 王五 with none.
struct Run : test::ProgramRun {
    // The memo of the first customer gives volumes 110-100=10, 130-110=20, 12-0=12 and 30-12=18.
    // The replacement line between July and August carries no reading and must give no bar, and
    // the meter starts again from 0 after it. The last date is written as 20080920 on purpose
    // unlike the others, so both spellings have to end up as months on the axis.
    Run()
        : test::ProgramRun(kAdministratorRole, QDateTime(kToday, QTime(10, 0)),
                           {QStringLiteral("东村")}) {
        test::LedgerBuilder builder(folder.path());
        builder
            .customer({{ledger::用户名称, QStringLiteral("张三")},
                       {ledger::用户编号, QStringLiteral("1")}})
            .memo(ledger::分月止码, kReadingRecordHeader + readingLine(100, 110, u"2008年6月20日") +
                                        readingLine(110, 130, u"2008年7月20日") +
                                        QStringLiteral("2008年7月28日更换新气表\r\n") +
                                        readingLine(0, 12, u"2008年8月20日") +
                                        readingLine(12, 30, u"20080920"));
        builder
            .customer({{ledger::用户名称, QStringLiteral("李四")},
                       {ledger::用户编号, QStringLiteral("2")}})
            .memo(ledger::分月止码, readingLine(5, 20, u"2008年9月20日"));
        builder.customer(
            {{ledger::用户名称, QStringLiteral("王五")}, {ledger::用户编号, QStringLiteral("3")}});
    }
};

// Copies of what the window showed, so that the tests can compare them after it has closed. The
// volumes and buttons are appended to, so a test that compares them needs a fresh Seen for each
// opening.
struct Seen {
    bool opened = false;
    QString title;
    QStringList months;
    QList<qreal> volumes;
    QList<QPointF> average;
    QStringList buttons;
};

// Notes what the chart window the next command opens shows, runs `act` on it, then closes it
// with Esc.
void whenChartOpens(Seen* seen, std::function<void(UsageChartWindow&)> act = {}) {
    // Must be called before the command: the timer fires only once an event loop runs, which here
    // is the loop of the modal window. The pointer is kept until then, so the Seen has to outlive
    // the command. A failing check in here leaves only the callback, which is why the tests also
    // look at `opened` afterwards.
    QTimer::singleShot(0, [seen, act] {
        auto* window = qobject_cast<UsageChartWindow*>(QApplication::activeModalWidget());
        QVERIFY(window);
        seen->opened = true;
        seen->title = window->chart()->title();
        seen->months = window->monthAxis()->categories();
        const QList<QBarSet*> sets = window->volumeBars()->barSets();
        // Indexing the first set below relies on this check, which leaves the callback when the
        // count is not one.
        QCOMPARE(sets.size(), 1);
        for (int i = 0; i < sets[0]->count(); ++i)
            seen->volumes << sets[0]->at(i);
        seen->average = window->averageLine()->points();
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            QCOMPARE(button->accessibleName(), button->text());
            seen->buttons << button->text();
        }
        QVERIFY(window->parentWidget());
        // Calling an empty std::function would throw, and the default argument is an empty one.
        if (act)
            act(*window);
        QTest::keyClick(window, Qt::Key_Escape);
    });
}

// Numbers the months from 08.1 in the order of the volumes, as the size is read before each
// append: 10, 20, 30 give 08.1 to 08.3 and an average of 60/3=20. Needs at least one volume, since
// the sum is divided by their count.
UsageHistory historyOf(std::initializer_list<double> volumes) {
    UsageHistory history;
    history.customerName = QStringLiteral("张三");
    double sum = 0;
    for (double volume : volumes) {
        history.months << QStringLiteral("08.%1").arg(history.months.size() + 1);
        history.volumes << volume;
        sum += volume;
    }
    history.average = sum / double(history.volumes.size());
    return history;
}

} // namespace

class UsageChartWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheVolumesAsBarsAndTheirAverageAsALine() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        window.selectCustomer(1);
        // The command must show the same chart from the tree's menu and from the main menu; each
        // round gets its own Seen.
        for (CommandPlace place : {CommandPlace::TreeMenu, CommandPlace::Menu}) {
            Seen seen;
            whenChartOpens(&seen);
            window.runCommand(CommandId::UsageChart, place);
            QVERIFY(seen.opened);
            QVERIFY2(seen.title.contains(QStringLiteral("张三")), qPrintable(seen.title));
            QCOMPARE(seen.months, QStringList({QStringLiteral("08.6"), QStringLiteral("08.7"),
                                               QStringLiteral("08.8"), QStringLiteral("08.9")}));
            QCOMPARE(seen.volumes, QList<qreal>({10, 20, 12, 18}));
            // The average is (10+20+12+18)/4=15. The line has one point per month, with x being
            // the index of the bar's category, so it runs level from the first bar to the last.
            QCOMPARE(seen.average, QList<QPointF>({{0, 15}, {1, 15}, {2, 15}, {3, 15}}));
            QCOMPARE(seen.buttons, QStringList({QStringLiteral("打印"), QStringLiteral("存为图片"),
                                                QStringLiteral("返回")}));
            // Esc has ended the modal loop by now, so no window may be left over for the next
            // round.
            QVERIFY(!QApplication::activeModalWidget());
        }
        QVERIFY(run.dialogs.texts(Kind::Inform).isEmpty());
    }

    void tooFewReadingsOrNoCustomerGiveAMessageAndNoWindow() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        // No window may open; one that did would be noted here and closed.
        bool opened = false;
        // Repeats, unlike the single shot of whenChartOpens, so one timer watches all three
        // commands. Rejecting an unexpected chart ends its modal loop, so the test fails at the
        // check below instead of hanging in the command.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&opened] {
            if (auto* chart = qobject_cast<UsageChartWindow*>(QApplication::activeModalWidget())) {
                opened = true;
                chart->reject();
            }
        });
        watch.start(0);
        // Runs before any customer is selected, which has a message of its own. One reading and no
        // reading at all then share the other message, so three commands leave three texts in this
        // order.
        window.runCommand(CommandId::UsageChart, CommandPlace::Menu);
        window.selectCustomer(2);
        window.runCommand(CommandId::UsageChart, CommandPlace::TreeMenu);
        window.selectCustomer(3);
        window.runCommand(CommandId::UsageChart, CommandPlace::Menu);
        QVERIFY(!opened);
        const QString tooFew = QString::fromUtf16(kTooFewReadings);
        QCOMPARE(run.dialogs.texts(Kind::Inform),
                 QStringList({QStringLiteral("您没有选中用户"), tooFew, tooFew}));
    }

    void savesTheChartAsAPngThatLoads() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        window.selectCustomer(1);
        // Without an extension the name gets ".png".
        run.dialogs.answerFile(run.file(QStringLiteral("张三图表")));
        Seen seen;
        QSize shown;
        whenChartOpens(&seen, [&shown](UsageChartWindow& chart) {
            // The size is taken while the window is open and kept outside the callback, to be
            // compared with the saved picture once the window is gone.
            shown = chart.chartView()->size();
            chart.saveButton()->click();
        });
        window.runCommand(CommandId::UsageChart, CommandPlace::Menu);
        QVERIFY(seen.opened);
        QCOMPARE(run.dialogs.texts(Kind::SaveFile).size(), 1);
        QImage image;
        QVERIFY(image.load(run.file(QStringLiteral("张三图表.png")), "PNG"));
        // The division turns the picture's pixels into the units of widget sizes; with a ratio of
        // 1 both sizes must be equal as they are.
        QCOMPARE(image.size() / image.devicePixelRatio(), shown);
        // Not one colour: the chart is drawn in it.
        QVERIFY(image.pixel(image.width() / 2, image.height() / 2) != image.pixel(1, 1) ||
                image.pixel(image.width() / 3, image.height() / 3) != image.pixel(1, 1));
        QVERIFY(run.dialogs.texts(Kind::Inform).isEmpty());

        // Cancelled, nothing is written.
        run.dialogs.answerCancel();
        whenChartOpens(&seen, [](UsageChartWindow& chart) { chart.saveButton()->click(); });
        window.runCommand(CommandId::UsageChart, CommandPlace::Menu);
        // The one file is the picture from the first save, so the cancelled save added none under
        // another name.
        QCOMPARE(QDir(run.path()).entryList({QStringLiteral("*.png")}).size(), 1);
    }

    void printsOnThePrinterAfterThePrintDialog() {
        test::TempFolder folder;
        QWidget parent;
        ScriptedDialogs dialogs;
        QPrinter printer;
        // Declared after its parent, the dialogs and the printer, so it is destroyed before them.
        // A parent destroyed first would delete this child, which lives on the stack.
        UsageChartWindow chart(historyOf({10, 20, 30}), dialogs, printer, &parent);
        const QString pdf = folder.file(QStringLiteral("图表.pdf"));
        test::PdfPrintDialog printDialog(pdf);
        chart.setPrintDialog(printDialog.dialog());
        chart.printButton()->click();
        QCOMPARE(printDialog.asked(), 1);
        // The first request must end without a file; only the second click, checked below, prints.
        // This covers both ways out of the print dialog with one window.
        QVERIFY(!QFile::exists(pdf));
        chart.printButton()->click();
        QCOMPARE(printDialog.asked(), 2);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A PDF file begins with these five bytes. The size check after it rules out a file that
        // holds little more than such a header.
        QVERIFY(file.read(5) == "%PDF-");
        QVERIFY(file.size() > 1000);
    }
};

QTEST_MAIN(UsageChartWindowTest)
#include "usage_chart_window_test.moc"
