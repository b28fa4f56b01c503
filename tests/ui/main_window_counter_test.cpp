// A month at the counter, done through the windows as a clerk does it: village groups, customers
// added in the customer window, meters read village by village, the fee preview, a payment with
// its receipt, the payment cancelled, and the two search cells.
#include "app/login.h"
#include "billing/receipt_copy.h"
#include "billing/undo_copy.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "session/session.h"
#include "store/receipt_number.h"
#include "support/program_folder.h"
#include "support/temp_folder.h"
// moc cannot read the ledger's field names; the compiler can.
#ifndef Q_MOC_RUN
#include "store/customer_ledger.h"
#endif
#include "support/fixed_clock.h"
#include "support/modal_answerer.h"
#include "support/scripted_dialogs.h"
#include "ui/customer_window.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/payment_window.h"
#include "ui/village_tree_model.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace vt;
using vt::test::whenOpen;

namespace {

using Kind = ScriptedDialogs::Kind;

struct Run : test::ProgramRun {
    Run()
        : test::ProgramRun(kAdministratorRole, QDateTime(QDate(2008, 10, 25), QTime(10, 0)),
                           {QStringLiteral("东村"), QStringLiteral("西村")}) {
        session.deadlineDayText = QStringLiteral("15");
    }
};

struct NewCustomer {
    const char* name;
    const char* address;
    const char* number;
};
const NewCustomer kCustomers[] = {
    {"张三", "东村1号", "001"}, {"李四", "东村2号", "002"}, {"王五", "西村1号", "003"}};

QString cell(const MainWindow& window, int row, int column) {
    return window.grid()->sheet().text(row, column);
}

} // namespace

class MainWindowCounterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aMonthAtTheCounter() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        QCOMPARE(window.treeModel()->rowCount(), 2);

        // Three customers, added one after another in one stay of the customer window.
        whenOpen<CustomerWindow>([](CustomerWindow& w) {
            for (const NewCustomer& c : kCustomers) {
                w.box(CustomerWindow::NameBox)->setText(QString::fromUtf8(c.name));
                w.box(CustomerWindow::AddressBox)->setText(QString::fromUtf8(c.address));
                w.box(CustomerWindow::NumberBox)->setText(QString::fromUtf8(c.number));
                w.box(CustomerWindow::PreviousReadingBox)->setText(QStringLiteral("100"));
                w.box(CustomerWindow::ReadingDateBox)->setText(QStringLiteral("20080901"));
                w.box(CustomerWindow::ResidentialPriceBox)->setText(QStringLiteral("2.5"));
                w.addButton()->click();
            }
            QVERIFY(!w.hasCloseBox());
            w.backButton()->click();
        });
        window.runCommand(CommandId::AddCustomer, CommandPlace::Menu);
        QCOMPARE(run.session.engine.recordCount(), 3);
        // Back in the main window the tree holds the new customers under their villages.
        const QModelIndex east = window.treeModel()->index(0, 0);
        QCOMPARE(window.treeModel()->rowCount(east), 2);
        QCOMPARE(window.treeModel()->index(1, 0, east).data().toString(), QStringLiteral("李四"));

        // The reading walk starts at 张三 and goes on customer after customer.
        QVERIFY(window.selectTreeValue(1));
        whenOpen<CustomerWindow>([](CustomerWindow& w) {
            QCOMPARE(w.mode(), WindowMode::Reading);
            w.box(CustomerWindow::RecordDateBox)->setText(QStringLiteral("2008年10月5日"));
            for (const char* reading : {"120", "130", "140"}) {
                w.box(CustomerWindow::NewReadingBox)->setText(QString::fromLatin1(reading));
                w.readingButton()->click();
            }
            w.backButton()->click();
        });
        window.runCommand(CommandId::MonthReading, CommandPlace::Menu);

        // The fee preview of 李四: 30 m³ at 2.5 yuan.
        window.selectCustomer(2);
        QCOMPARE(cell(window, 3, 2), QStringLiteral("李四"));
        QCOMPARE(cell(window, 7, 5), QStringLiteral("75"));
        QCOMPARE(cell(window, 9, 7), QStringLiteral("75"));

        // 李四 pays 80 with 100 in cash; the receipt takes the grid's place.
        QVERIFY(window.selectTreeValue(2));
        whenOpen<PaymentWindow>([](PaymentWindow& w) {
            w.feeBox()->setText(QStringLiteral("80"));
            w.cashBox()->setText(QStringLiteral("100"));
            w.updateChangeDue();
            QVERIFY(w.noteLabel()->text().contains(QStringLiteral("找零20")));
            w.okButton()->click();
        });
        window.runCommand(CommandId::Payment, CommandPlace::Menu);
        QVERIFY(cell(window, 1, 2).contains(QStringLiteral("收据")));
        QCOMPARE(cell(window, 8, 7), QStringLiteral("80"));
        QCOMPARE(readReceiptNumber(run.folder.path()), 1);
        run.session.engine.goTo(2);
        QCOMPARE(run.session.engine.read(ledger::用户欠费).toDouble(), -5.0);

        // 补打票据 in the tree menu: the receipt again, marked as a copy, straight into the print
        // preview; the receipt number stays.
        window.showFeePreview();
        bool previewed = false;
        whenOpen<QPrintPreviewDialog>([&previewed](QPrintPreviewDialog& preview) {
            previewed = true;
            preview.reject();
        });
        window.runCommand(CommandId::ReceiptCopy, CommandPlace::TreeMenu);
        QVERIFY(previewed);
        QCOMPARE(cell(window, 1, 2), QStringLiteral("Meretonxx供气公司气费收据(副本)"));
        QCOMPARE(cell(window, 8, 7), QStringLiteral("80"));
        QCOMPARE(readReceiptNumber(run.folder.path()), 1);

        // The payment is cancelled from its undo copy: the balance is back.
        run.dialogs.answerYes();
        window.runCommand(CommandId::CancelPayment, CommandPlace::TreeMenu);
        QCOMPARE(run.session.engine.recordNumber(), 2);
        QCOMPARE(run.session.engine.read(ledger::用户欠费).toDouble(), 75.0);
        QCOMPARE(cell(window, 9, 7), QStringLiteral("75"));
        // With the payment gone there is no receipt to copy.
        window.runCommand(CommandId::ReceiptCopy, CommandPlace::Menu);
        QCOMPARE(run.dialogs.texts(Kind::Inform).last(),
                 QString::fromUtf16(kReceiptCopyNoPayment));

        // Searching by name and by number selects the customer in the tree.
        Q_EMIT window.grid()->editingFinished(3, 2, QStringLiteral("王五"));
        QCOMPARE(run.session.returnPosition, 3);
        QCOMPARE(window.selectedTreeValue(), 3);
        Q_EMIT window.grid()->editingFinished(4, 2, QStringLiteral("001"));
        QCOMPARE(run.session.returnPosition, 1);
        QCOMPARE(cell(window, 3, 2), QStringLiteral("张三"));
        QVERIFY(run.dialogs.unexpected().isEmpty());
    }

    void aVillageItemBlanksThePreview() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        Q_EMIT window.treeItemChosen(-1);
        QCOMPARE(run.dialogs.texts(Kind::Inform).last(), QStringLiteral("您未选中任何用户"));
        QCOMPARE(cell(window, 3, 2), QStringLiteral("小提示:本栏具有查找功能"));
    }

    void commandsWithoutACustomerRefuse_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("pay") << int(CommandId::Payment) << QStringLiteral("您还没有选中待交费用户");
        QTest::newRow("read") << int(CommandId::MonthReading)
                              << QStringLiteral("您还没有选中待抄表的用户");
        QTest::newRow("modify") << int(CommandId::ModifyCustomer)
                                << QStringLiteral("您还没有选中待修改的用户");
        QTest::newRow("delete") << int(CommandId::DeleteCustomer)
                                << QStringLiteral("您还没有选中待删除的用户");
    }
    void commandsWithoutACustomerRefuse() {
        QFETCH(int, command);
        QFETCH(QString, message);
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        window.runCommand(CommandId(command), CommandPlace::Menu);
        QCOMPARE(run.dialogs.texts(Kind::Inform).value(0), message);
    }

    void anEmptyVillageIsRemoved() {
        Run run;
        MainWindow window(run.session, run.dialogs, run.clock);
        window.prepare();
        // An empty village goes, from pz.ini and from the tree.
        QVERIFY(window.selectTreeValue(-1));
        window.runCommand(CommandId::RemoveVillage, CommandPlace::TreeMenu);
        QCOMPARE(window.treeModel()->rowCount(), 1);
        QCOMPARE(iniSections(run.folder.file(QStringLiteral("pz.ini"))).size(), 1);
    }
};

QTEST_MAIN(MainWindowCounterTest)
#include "main_window_counter_test.moc"
