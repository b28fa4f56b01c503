// The chart of the general ledger's tab 全年图表 on its own: the title, and printing through the
// print dialog.
#include "support/pdf_print_dialog.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "ui/year_chart_page.h"

#include <QChart>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QtTest>

using namespace vt;

// Checks the title function by itself and then the page without a main window around it. The page
// gets its printer from a callback instead of a reference, so the printing test counts the calls
// as well as the requests to the print dialog. Two clicks on one page cover a request that leaves
// no file and one that writes the PDF.
class YearChartPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void titleNamesTheYearAndTheGroup() {
        YearAtAGlance year;
        year.year = 2009;
        QCOMPARE(yearChartTitle(year), QStringLiteral("2009年每月用气量及实收金额(气费和滞纳金)"));
        // With an empty group name the title starts at the year; a name goes in front of it,
        // followed by the word 组 between spaces.
        year.groupName = QStringLiteral("东风村一组");
        QCOMPARE(yearChartTitle(year),
                 QStringLiteral("东风村一组 组 2009年每月用气量及实收金额(气费和滞纳金)"));
    }

    void printsOnThePrinterAfterThePrintDialog() {
        test::TempFolder folder;
        QWidget parent;
        ScriptedDialogs dialogs;
        QPrinter printer;
        int printerAsked = 0;
        YearChartPage page(
            dialogs,
            [&]() -> QPrinter& {
                ++printerAsked;
                return printer;
            },
            &parent);
        YearAtAGlance year;
        year.year = 2008;
        year.months[2].volume = 12500;
        // 6050 fen are 60.50 yuan.
        year.months[2].gasFees = Fen::fromFen(6050);
        page.showYear(year);
        // The page is never shown in this test, so it is given its size here.
        page.resize(800, 500);
        const QString pdf = folder.file(QStringLiteral("全年图表.pdf"));
        test::PdfPrintDialog printDialog(pdf);
        page.setPrintDialog(printDialog.dialog());
        page.printButton()->click();
        QCOMPARE(printDialog.asked(), 1);
        QVERIFY(!QFile::exists(pdf));
        page.printButton()->click();
        QCOMPARE(printDialog.asked(), 2);
        // One call for each click, the first one included, although it printed nothing.
        QCOMPARE(printerAsked, 2);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        QVERIFY(file.size() > 1000);
        QVERIFY(dialogs.texts(ScriptedDialogs::Kind::Inform).isEmpty());
    }
};

QTEST_MAIN(YearChartPageTest)
#include "year_chart_page_test.moc"
