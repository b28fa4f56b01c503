// moc reads no further than the test class; the core headers name fields in Chinese.
#ifndef Q_MOC_RUN
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "support/fixed_clock.h"
#include "support/must.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "support/window_geometry.h"
#include "ui/colors.h"
#include "ui/customer_window.h"
#include "ui/digit_keypad.h"
#endif

#include <QApplication>
#include <QtTest>

using namespace vt;

namespace {

using W = CustomerWindow;

// Compared as a whole with the label and its accessible name, so each mark counts, including the
// half-width commas and full stops between Chinese words.
const QString kAddReminder = QStringLiteral(
    "当前止码栏填写用户气表显示的有效数字即可,一路回车吧!日期输入请按20080808格式填写.特别提示:"
    "在主界面中找到某用户并右击鼠标,有 插入用户 菜单可选,运用此模式可将用户添加到任意位置.");
// Expected when reading mode opens and again after the volume question is answered with no. One
// comma, after 有误, is full-width while the others are half-width; retyping the text with uniform
// punctuation breaks the comparison.
const QString kReadingReminder = QStringLiteral(
    "本次止码填用户气表显示的有效数字,为防止抄表出错,系统在每户抄表确定前已将数据备份,"
    "如张三用户抄表有误，请在主界面中找到张三用户并右击鼠标,选中菜单中的 取消抄表 "
    "可将此户恢复到抄表前数据");

// A program folder with a ledger of three customers, open at the one given.
struct Office : test::ProgramRun {
    // The default is the middle of the three customers, so there is a neighbour on both sides and
    // 上一户 and 下一户 can both show. Tests of the ends pass 1 or walk there.
    explicit Office(int current = 2) {
        // Differs from the 1.5 stored with each customer, so a test can tell the session's preset
        // from a value read out of the ledger.
        session.monthlyGasLoss = 2.5f;
        openNewLedger();
        TableEngine& e = session.engine;
        // The two dates lie a month apart and the two readings differ (100 and 120.5), so a box
        // filled from the wrong pair shows up at once.
        const QDateTime previous(QDate(2008, 8, 8), QTime(0, 0));
        const QDateTime latest(QDate(2008, 9, 8), QTime(0, 0));
        for (const char* name : {"张三", "李四", "王五"}) {
            // The records differ only in name and number: A1, A2, A3, counted from the records
            // already there. The amounts carry a third decimal on purpose: 12.344 has to show as
            // 12.34 and 30.456 as 30.46, which covers rounding down and up.
            must(e.append({{ledger::用户名称, QString::fromUtf8(name)},
                           {ledger::用户编号, QStringLiteral("A%1").arg(e.recordCount() + 1)},
                           {ledger::上次数, 100.0},
                           {ledger::上次抄表日, previous},
                           {ledger::本次表数, 120.5},
                           {ledger::本次日, latest},
                           {ledger::营占比, 0.7f},
                           {ledger::生价, 2.2f},
                           {ledger::营价, 3.1f},
                           {ledger::上欠, 12.344},
                           {ledger::用户欠费, 30.456},
                           {ledger::管户员, QStringLiteral("老王")},
                           {ledger::备2, QStringLiteral("电话")},
                           {ledger::用户地址, QStringLiteral("东村1号")},
                           {ledger::月最低消费, 5.0},
                           {ledger::月气损, 1.5f}}));
        }
        // Appending may leave another record current, so the position is set last, after all three
        // customers exist.
        e.goTo(current);
    }
    // Reads what was saved on disk rather than what the window holds. In the geometry test "k"
    // follows the width and "g" the height.
    QString stored(const char* letter) const { return test::storedGeometry(path(), 2, letter); }
};

// Returns null both when no action button shows and when several do, so one null check in the
// caller proves that exactly one is there.
QPushButton* visibleAction(const W& w) {
    QPushButton* shown = nullptr;
    for (QPushButton* b :
         {w.addButton(), w.modifyButton(), w.deleteButton(), w.searchButton(), w.readingButton()}) {
        // isHidden() tells whether the button itself was hidden. isVisible() would be false for
        // every button here, because the callers never show the window.
        if (!b->isHidden()) {
            if (shown)
                return nullptr; // more than one
            shown = b;
        }
    }
    return shown;
}

// Turns a rectangle laid out at the design size into the one expected at the window size `to`.
QRect scaled(const QRect& r, QSize to) {
    return test::scaledRect(r, W::designSize, to);
}

// Empty parts are kept, so the position of a value is fixed: "120.5|2008年9月8日||" gives four
// entries, the last two empty, and the tests can index 0 to 3.
QStringList fields(const char* texts) {
    return QString::fromUtf8(texts).split(QLatin1Char('|'));
}

// The latest meter value of a customer in the ledger.
double readingOf(Session& session, int record) {
    // The window under test works on this same engine, so moving its current record would change
    // which customer the window acts on. The position is therefore remembered first and restored
    // before returning.
    TableEngine& engine = session.engine;
    const int current = engine.recordNumber();
    engine.goTo(record);
    const double value = engine.read(ledger::本次表数).toDouble();
    engine.goTo(current);
    return value;
}

// The key goes straight to the given widget, whether or not it has the focus. Some tests rely on
// this by pressing Enter in a box that has already lost it.
void pressEnter(QWidget* widget) {
    QTest::keyClick(widget, Qt::Key_Return);
}

// Types `reading` into 本期止码 and `date` into 抄录日期, each followed by Enter.
void typeReadingAndDate(const W& w, const QString& reading, const QString& date) {
    // keyClicks types at the cursor and replaces only selected text, so this expects both boxes to
    // be empty, as they are when reading mode opens.
    QTest::keyClicks(w.box(W::NewReadingBox), reading);
    pressEnter(w.box(W::NewReadingBox));
    QTest::keyClicks(w.box(W::RecordDateBox), date);
    pressEnter(w.box(W::RecordDateBox));
}

} // namespace

// Each test builds its own Office, so ledger, session, scripted answers and clock start afresh and
// the tests can run in any order. A slot ending in _data supplies the rows for the slot of the
// same name, which Qt runs once per row. Most tests query the window without showing it; those
// that depend on real visibility, mouse clicks or the default button show it first.
class CustomerWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachModeShowsItsControls_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("unitName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("action");
        // visible: reading frame, navigation frame, 上一户/下一户, 本期止码/抄录日期/当前欠费
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("previousReadingCaption");
        QTest::addColumn<QString>("dateCaption");
        // False in modify mode only: there 上期止码 and 本期止码 can be seen but not edited.
        QTest::addColumn<bool>("readingsEnabled");
        // False for insert only, which has to be left through the back button.
        QTest::addColumn<bool>("closeBox");

        QTest::newRow("add") << 6 << ""
                             << "Veltrane系统"
                             << "确认添加"
                             << "000000"
                             << "当前止码"
                             << "抄表日期" << true << true;
        // Add and insert each have a second row with a unit name. For insert it matters most: the
        // unit caption then takes the place of the one naming 李四.
        QTest::newRow("add with unit") << 6 << "城关站"
                                       << "城关站Veltrane系统"
                                       << "确认添加"
                                       << "000000"
                                       << "当前止码"
                                       << "抄表日期" << true << true;
        QTest::newRow("insert") << 347 << ""
                                << "您选择将在用户 “李四”前面插入新用户"
                                << "确认添加"
                                << "000000"
                                << "当前止码"
                                << "抄表日期" << true << false;
        QTest::newRow("insert with unit") << 347 << "城关站"
                                          << "城关站Veltrane系统"
                                          << "确认添加"
                                          << "000000"
                                          << "当前止码"
                                          << "抄表日期" << true << false;
        // Read digit by digit, "101111" means the reading frame shows, the navigation frame is
        // hidden, and 上一户, 下一户, 本期止码 and 当前欠费 show.
        QTest::newRow("modify") << 7 << ""
                                << "您将要修改的是“李四”的信息"
                                << "确认修改"
                                << "101111"
                                << "上期止码"
                                << "抄表日期" << false << true;
        QTest::newRow("delete") << 8 << ""
                                << "您将要删除的是“李四”的信息"
                                << "确认删除"
                                << "101111"
                                << "上期止码"
                                << "抄表日期" << true << true;
        // Unlike modify and delete, search hides 上一户 and 下一户 as well, hence "100011".
        QTest::newRow("search") << 9999 << ""
                                << "Veltrane系统"
                                << "查    找"
                                << "100011"
                                << "上期止码"
                                << "抄表日期" << true << true;
        // The one mode with everything showing, and the one where the date label reads 上次抄表, since
        // the date beside it is then that of the latest reading.
        QTest::newRow("reading") << 61 << ""
                                 << "您即将对第2号用户 “李四” 的气表进行抄录"
                                 << "确  定"
                                 << "111111"
                                 << "上期止码"
                                 << "上次抄表" << true << true;
    }
    void eachModeShowsItsControls() {
        QFETCH(int, mode);
        QFETCH(QString, unitName);
        QFETCH(QString, caption);
        QFETCH(QString, action);
        QFETCH(QString, visible);
        QFETCH(QString, previousReadingCaption);
        QFETCH(QString, dateCaption);
        QFETCH(bool, readingsEnabled);
        QFETCH(bool, closeBox);

        Office o;
        // Has to be set before the window is made, because the caption is checked right after
        // construction with no refresh in between.
        o.session.unitName = unitName;
        W w(o.session, o.dialogs, o.clock, WindowMode(mode));
        QCOMPARE(w.windowTitle(), caption);
        // Ends the test here when there is no single action button, before the next line would
        // dereference null.
        QVERIFY(visibleAction(w));
        QCOMPARE(visibleAction(w)->text(), action);
        // The order has to match the six digits of `visible`, since the loop below pairs them by
        // index.
        const QList<QWidget*> controls = {w.readingFrame(),        w.navigationFrame(),
                                          w.previousButton(),      w.nextButton(),
                                          w.box(W::NewReadingBox), w.box(W::BalanceBox)};
        for (int i = 0; i < controls.size(); ++i)
            QVERIFY2(controls[i]->isHidden() == (visible[i] == u'0'),
                     qPrintable(QString::number(i)));
        // 抄录日期 and the label of 本期止码 must follow the 本期止码 box, which is why one digit in the table
        // is enough for all of them.
        QCOMPARE(w.box(W::RecordDateBox)->isHidden(), w.box(W::NewReadingBox)->isHidden());
        QCOMPARE(w.boxLabel(W::NewReadingBox)->isHidden(), w.box(W::NewReadingBox)->isHidden());
        QCOMPARE(w.boxLabel(W::PreviousReadingBox)->text(), previousReadingCaption);
        QCOMPARE(w.boxLabel(W::ReadingDateBox)->text(), dateCaption);
        QCOMPARE(w.box(W::PreviousReadingBox)->isEnabled(), readingsEnabled);
        QCOMPARE(w.box(W::NewReadingBox)->isEnabled(), readingsEnabled);
        QCOMPARE(w.hasCloseBox(), closeBox);
        QVERIFY(!w.reminderLabel()->isHidden());
        QVERIFY(w.calendar()->isHidden());

        // every box is named by the label beside it
        for (int b = 0; b < W::BoxCount; ++b)
            QCOMPARE(w.box(W::Box(b))->accessibleName(), w.boxLabel(W::Box(b))->text());
        // the fourteen box tips show outside reading mode only; 本期止码 and 抄录日期 always
        for (int b = 0; b < W::BoxCount; ++b) {
            const bool always = b == W::NewReadingBox || b == W::RecordDateBox;
            // For example, in reading mode the name box must have no tip while 本期止码 still has one;
            // in add mode both must have one.
            QCOMPARE(w.box(W::Box(b))->toolTip().isEmpty(),
                     !always && WindowMode(mode) == WindowMode::Reading);
        }
    }

    void boxesAreFilledFromTheCurrentCustomer_data() {
        QTest::addColumn<int>("mode");
        // 上期止码, 抄表日期, 本期止码, 抄录日期
        QTest::addColumn<QStringList>("readings");
        // The ledger holds 100 and 120.5 for this customer, yet modify mode leaves both reading
        // boxes empty and shows only the dates.
        QTest::newRow("modify") << 7 << fields("|2008年8月8日||2008年9月8日");
        QTest::newRow("delete") << 8 << fields("100|2008年8月8日|120.5|2008年9月8日");
        // Reading mode shifts the values by one period: the latest reading, 120.5 of 8 September,
        // appears as the previous one, and the boxes for the new reading start empty.
        QTest::newRow("reading") << 61 << fields("120.5|2008年9月8日||");
    }
    void boxesAreFilledFromTheCurrentCustomer() {
        QFETCH(int, mode);
        QFETCH(QStringList, readings);
        Office o;
        W w(o.session, o.dialogs, o.clock, WindowMode(mode));
        // Values that look the same in all three modes. The share is stored as a fraction and
        // shown as a percentage, 0.7 becoming 70. The prices are stored as floats: 2.2f widened to
        // double is about 2.20000005, and the box must still say 2.2.
        const QList<std::pair<W::Box, const char*>> common = {{W::NameBox, "李四"},
                                                              {W::AddressBox, "东村1号"},
                                                              {W::NumberBox, "A2"},
                                                              {W::ShareBox, "70"},
                                                              {W::MinimumBox, "5"},
                                                              {W::ArrearsBox, "12.34"},
                                                              {W::ResidentialPriceBox, "2.2"},
                                                              {W::CommercialPriceBox, "3.1"},
                                                              {W::ReaderBox, "老王"},
                                                              {W::RemarkBox, "电话"},
                                                              {W::GasLossBox, "1.5"},
                                                              {W::BalanceBox, "30.46"}};
        for (const auto& [b, text] : common)
            QCOMPARE(w.box(b)->text(), QString::fromUtf8(text));
        QCOMPARE(w.box(W::PreviousReadingBox)->text(), readings[0]);
        QCOMPARE(w.box(W::ReadingDateBox)->text(), readings[1]);
        QCOMPARE(w.box(W::NewReadingBox)->text(), readings[2]);
        QCOMPARE(w.box(W::RecordDateBox)->text(), readings[3]);
    }

    void addingPresetsShareGasLossAndTheInsertionVillage() {
        Office o;
        // Set for both windows below, but only insert mode may use it: add leaves the address
        // empty.
        o.session.insertionVillage = QStringLiteral("西村");
        W add(o.session, o.dialogs, o.clock, WindowMode::Add);
        QCOMPARE(add.box(W::ShareBox)->text(), QStringLiteral("100"));
        // The session's 2.5, not the 1.5 of the customer who happens to be current.
        QCOMPARE(add.box(W::GasLossBox)->text(), QStringLiteral("2.5"));
        QVERIFY(add.box(W::AddressBox)->text().isEmpty());
        QVERIFY(add.box(W::NameBox)->text().isEmpty());
        QCOMPARE(add.reminderLabel()->text(), kAddReminder);
        QCOMPARE(add.reminderLabel()->accessibleName(), kAddReminder);
        W insert(o.session, o.dialogs, o.clock, WindowMode::Insert);
        QCOMPARE(insert.box(W::AddressBox)->text(), QStringLiteral("西村"));
    }

    void searchEmptiesThePriceUnits() {
        Office o;
        W w(o.session, o.dialogs, o.clock, WindowMode::Search);
        for (W::Box b : {W::ShareBox, W::ResidentialPriceBox, W::CommercialPriceBox})
            QVERIFY(w.unitLabel(b)->text().isEmpty());
        // Shows that only the three units above are emptied and not every unit label.
        QCOMPARE(w.unitLabel(W::MinimumBox)->text(), QStringLiteral("元"));
        QCOMPARE(w.reminderLabel()->text(),
                 QStringLiteral("  可查用户名称、地址、编号、抄表员、备注。一次只能查一个项目"));
    }

    void readingCaptionNamesTheLastReadCustomer() {
        Office o;
        // With a name here the caption gains a first half reporting the finished reading. The
        // "reading" row of the mode table covers the caption without it.
        o.session.lastReadCustomerName = QStringLiteral("张三");
        W w(o.session, o.dialogs, o.clock, WindowMode::Reading);
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("用户 “张三”已抄表成功,您即将对第2号用户 “李四” 的气表进行抄录"));
        QCOMPARE(w.reminderLabel()->text(), kReadingReminder);
        // focusWidget() on the window names the child that would take the keys, even while the
        // window is not shown or active, so focus can be tested without a visible window.
        QCOMPARE(w.focusWidget(), w.box(W::NewReadingBox));
    }

    void navigationHidesAtTheFirstAndLastCustomer() {
        Office o(1);
        // Reading mode goes on naming the customer even with a unit set; the unit caption may
        // appear only once there is no current customer.
        o.session.unitName = QStringLiteral("城关站");
        W w(o.session, o.dialogs, o.clock, WindowMode::Reading);
        QVERIFY(w.previousButton()->isHidden());
        QVERIFY(!w.nextButton()->isHidden());
        w.nextCustomer();
        QCOMPARE(o.session.engine.recordNumber(), 2);
        QVERIFY(!w.previousButton()->isHidden());
        QVERIFY(!w.nextButton()->isHidden());
        QCOMPARE(w.box(W::NameBox)->text(), QStringLiteral("李四"));
        w.nextCustomer();
        QVERIFY(w.nextButton()->isHidden());
        QCOMPARE(w.windowTitle(), QStringLiteral("您即将对第3号用户 “王五” 的气表进行抄录"));
        // past the last customer: the unit caption
        o.session.engine.skip(1);
        // The engine was moved directly, without the window's knowledge, so the window has to be
        // set up again to take in the new position.
        w.setUpCustomerWindow();
        QCOMPARE(w.windowTitle(), QStringLiteral("城关站Veltrane系统"));
        QVERIFY(w.nextButton()->isHidden());
        // no customer, no values (an empty number box would read as 0)
        QCOMPARE(w.box(W::NameBox)->text(), QString());
        QCOMPARE(w.box(W::ShareBox)->text(), QString());
        QCOMPARE(w.box(W::BalanceBox)->text(), QString());
        // From the position past the end, one step back lands on the last customer, 3. The two
        // further steps lead to 1, where 上一户 hides again.
        w.previousCustomer();
        QCOMPARE(o.session.engine.recordNumber(), 3);
        w.previousCustomer();
        w.previousCustomer();
        QCOMPARE(o.session.engine.recordNumber(), 1);
        QVERIFY(w.previousButton()->isHidden());
        QVERIFY(!w.nextButton()->isHidden());
    }

    void stepBackAfterAModificationShowsTheSameCustomerFirst() {
        Office o;
        W w(o.session, o.dialogs, o.clock, WindowMode::Modify);
        // Stands for a modification just saved: the next step back is then used up on the same
        // customer.
        o.session.customerListChange = Session::CustomerListChange::Modified;
        w.previousCustomer();
        QCOMPARE(o.session.engine.recordNumber(), 2);
        // The mark turns into Added instead of being cleared. The second step therefore moves
        // normally, while the session still records that the list changed.
        QCOMPARE(o.session.customerListChange, Session::CustomerListChange::Added);
        w.previousCustomer();
        QCOMPARE(o.session.engine.recordNumber(), 1);
    }

    void enterMovesThroughTheBasicData() {
        Office o;
        W w(o.session, o.dialogs, o.clock, WindowMode::Modify);
        // The expected order of the walk as pairs of start and destination. 月气损 and 当前欠费 are not
        // part of it.
        const QList<std::pair<W::Box, W::Box>> flow = {
            {W::NameBox, W::AddressBox},
            {W::AddressBox, W::NumberBox},
            // 上期止码 cannot be changed in modify mode: Enter passes over it
            {W::NumberBox, W::ReadingDateBox},
            {W::ReadingDateBox, W::ShareBox},
            {W::ShareBox, W::MinimumBox},
            {W::MinimumBox, W::ArrearsBox},
            {W::ArrearsBox, W::ResidentialPriceBox},
            {W::ResidentialPriceBox, W::CommercialPriceBox},
            {W::CommercialPriceBox, W::ReaderBox},
            {W::ReaderBox, W::RemarkBox}};
        for (const auto& [from, to] : flow) {
            // Each pair sets its own starting focus, so every step is checked by itself and not
            // only as a result of the one before.
            w.box(from)->setFocus();
            pressEnter(w.box(from));
            QCOMPARE(w.focusWidget(), w.box(to));
        }
        // the Enter that came into 其他备注 does not carry on; the next one does
        pressEnter(w.box(W::RemarkBox));
        QCOMPARE(w.focusWidget(), w.box(W::RemarkBox));
        pressEnter(w.box(W::RemarkBox));
        QCOMPARE(w.focusWidget(), w.box(W::NameBox));
        // The focus is already in the name box; this Enter is still delivered to 其他备注 and must not
        // move the focus anywhere else.
        pressEnter(w.box(W::RemarkBox));
        QCOMPARE(w.focusWidget(), w.box(W::NameBox));
        // no Enter handling in 月气损 and 当前欠费
        for (W::Box b : {W::GasLossBox, W::BalanceBox}) {
            w.box(b)->setFocus();
            pressEnter(w.box(b));
            QCOMPARE(w.focusWidget(), w.box(b));
        }
    }

    void enterInAddModeWantsANameAndEndsOnTheAddButton() {
        Office o;
        W w(o.session, o.dialogs, o.clock, WindowMode::Add);
        QLineEdit* name = w.box(W::NameBox);
        name->setFocus();
        // Nothing has been typed yet. In add mode an empty name holds the focus, so the walk
        // cannot leave the box until there is one.
        pressEnter(name);
        QCOMPARE(w.focusWidget(), name);
        name->setText(QStringLiteral("赵六"));
        pressEnter(name);
        QCOMPARE(w.focusWidget(), w.box(W::AddressBox));
        // Leaving the name box replaces the first reminder with this shorter one. The run of
        // spaces before 注意 belongs to the expected text.
        QCOMPARE(w.reminderLabel()->text(),
                 QStringLiteral("当前止码栏填写用户气表显示的有效数字即可，一路回车吧!       "
                                "注意:日期输入请按20040101格式"));
        QLineEdit* remark = w.box(W::RemarkBox);
        remark->setFocus();
        // A key typed in 其他备注 comes before Enter here, and a single Enter then moves on. In the
        // modify test the first Enter after arriving stays in the box.
        QTest::keyClicks(remark, QStringLiteral("x"));
        pressEnter(remark);
        QCOMPARE(w.focusWidget(), w.addButton());
        QVERIFY(w.addButton()->isDefault());
    }

    void enterInTheReadingBoxesEndsOnTheOkButton() {
        Office o;
        W w(o.session, o.dialogs, o.clock, WindowMode::Reading);
        QLineEdit* reading = w.box(W::NewReadingBox);
        // An empty 本期止码 keeps the focus, just as an empty name does in add mode.
        pressEnter(reading);
        QCOMPARE(w.focusWidget(), reading);
        QTest::keyClicks(reading, QStringLiteral("130"));
        pressEnter(reading);
        QCOMPARE(w.focusWidget(), w.box(W::RecordDateBox));
        // No date was typed: Enter alone must still lead on to the button.
        pressEnter(w.box(W::RecordDateBox));
        QCOMPARE(w.focusWidget(), w.readingButton());
        QVERIFY(w.readingButton()->isDefault());
    }

    // A refused reading sends the focus back to the box at fault with its text selected and takes
    // the default away from "确  定": Enter in that box then does the box's own step and posts
    // nothing; only Enter on "确  定" posts.
    void aRefusedReadingGoesBackToTheBoxAtFault_data() {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("atFault");
        QTest::addColumn<QString>("correction");
        // The customer's latest reading is 120.5, so 100 would make the meter run backwards. The
        // date is fine, which leaves 本期止码 as the only box at fault.
        QTest::newRow("reading below the previous one")
            << QStringLiteral("100") << QStringLiteral("20081008") << int(W::NewReadingBox)
            << QStringLiteral("130");
        // August 2008 against a latest reading of September 2008. The reading of 130 is fine, so
        // the fault lies with the date alone.
        QTest::newRow("month before the latest reading")
            << QStringLiteral("130") << QStringLiteral("20080801") << int(W::RecordDateBox)
            << QStringLiteral("20081008");
    }
    void aRefusedReadingGoesBackToTheBoxAtFault() {
        QFETCH(QString, reading);
        QFETCH(QString, date);
        QFETCH(int, atFault);
        QFETCH(QString, correction);
        Office o;
        W w(o.session, o.dialogs, o.clock, WindowMode::Reading);
        // The window has to be really visible: QDialog passes Enter on to its default button only
        // when that button is visible, so in a hidden window the check that nothing is posted
        // would prove little.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit* readingBox = w.box(W::NewReadingBox);
        QLineEdit* dateBox = w.box(W::RecordDateBox);
        // Looks in the ledger, not in the boxes, for whether a reading was posted. 120.5 means
        // nothing was.
        const auto latestReading = [&o] { return readingOf(o.session, 2); };
        typeReadingAndDate(w, reading, date);
        QCOMPARE(w.focusWidget(), w.readingButton());
        pressEnter(w.readingButton());
        QCOMPARE(o.dialogs.texts(ScriptedDialogs::Kind::Inform).size(), 1);

        QLineEdit* box = w.box(W::Box(atFault));
        QCOMPARE(w.focusWidget(), box);
        // The selection matters to the user: typing replaces the refused text. Without it the
        // correction would be added to it, giving 100130 instead of 130.
        QCOMPARE(box->selectedText(), box->text());
        QVERIFY(!w.readingButton()->isDefault());
        QTest::keyClicks(box, correction);
        QCOMPARE(box->text(), correction);
        pressEnter(box);
        // Enter in the corrected box must not post, and the next line checks that it raises no
        // second message either.
        QCOMPARE(latestReading(), 120.5);
        QCOMPARE(o.dialogs.texts(ScriptedDialogs::Kind::Inform).size(), 1);
        // After a corrected reading the date box comes next and still holds the date typed before,
        // so Enter is enough. After a corrected date the button follows directly.
        if (box == readingBox) {
            QCOMPARE(w.focusWidget(), dateBox);
            pressEnter(dateBox);
        }
        QCOMPARE(w.focusWidget(), w.readingButton());
        QCOMPARE(latestReading(), 120.5);
        pressEnter(w.readingButton());
        QCOMPARE(latestReading(), 130.0);
    }

    // A volume far from the customer's recent ones asks first. No goes back to 本期止码 of the same
    // customer, as a refusal does; Yes posts it and the walk goes on to the next customer.
    void theVolumeQuestionKeepsTheWalkOfReadings_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void theVolumeQuestionKeepsTheWalkOfReadings() {
        QFETCH(bool, yes);
        Office o;
        TableEngine& e = o.session.engine;
        // Gives the customer a history to compare with: 100 − 79.5 and 120.5 − 100 are both 20.5,
        // so the recent monthly average is 20.5.
        must(e.write(ledger::分月止码,
                     QStringLiteral("上次止码 79.5 本次止码 100 本期气费(含气损费)50元 抄表 "
                                    "2008年8月8日\r\n上次止码 100 本次止码 120.5 "
                                    "本期气费(含气损费)50元 抄表 2008年9月8日\r\n")));
        W w(o.session, o.dialogs, o.clock, WindowMode::Reading);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit* readingBox = w.box(W::NewReadingBox);
        // The answer is queued before the button is pressed, because the question comes up while
        // that key press is being handled.
        if (yes)
            o.dialogs.answerYes();
        else
            o.dialogs.answerNo();
        typeReadingAndDate(w, QStringLiteral("300"), QStringLiteral("20081008"));
        pressEnter(w.readingButton());
        // The typed 300 less the latest 120.5 gives 179.5, and 179.5 / 20.5 is about 8.76, shown
        // as 8.8. Comparing the whole list also proves that the question was asked once.
        QCOMPARE(o.dialogs.texts(ScriptedDialogs::Kind::AskYesNo),
                 QStringList{QStringLiteral(
                     "本月用气量 179.5 方,是该户近期月均 20.5 方的 8.8 倍,确认无误吗?")});
        QVERIFY(o.dialogs.texts(ScriptedDialogs::Kind::Inform).isEmpty());
        if (yes) {
            QCOMPARE(readingOf(o.session, 2), 300.0);
            QCOMPARE(w.box(W::NameBox)->text(), QStringLiteral("王五"));
            // The window has moved on to the next customer with the focus in 本期止码, ready for the
            // next reading without the mouse.
            QCOMPARE(w.focusWidget(), readingBox);
            return;
        }
        QCOMPARE(readingOf(o.session, 2), 120.5);
        QCOMPARE(w.box(W::NameBox)->text(), QStringLiteral("李四"));
        QCOMPARE(w.reminderLabel()->text(), kReadingReminder);
        QCOMPARE(w.focusWidget(), readingBox);
        // The refused 300 is selected, so the 140 typed below replaces it.
        QCOMPARE(readingBox->selectedText(), QStringLiteral("300"));
        QVERIFY(!w.readingButton()->isDefault());
        QTest::keyClicks(readingBox, QStringLiteral("140"));
        pressEnter(readingBox);
        // The date from the first attempt is still in its box and only needs confirming.
        pressEnter(w.box(W::RecordDateBox));
        pressEnter(w.readingButton());
        QCOMPARE(readingOf(o.session, 2), 140.0);
        // 140 − 120.5 is 19.5, close to the average of 20.5, so no second question may come: the
        // one call is the question answered with no.
        QCOMPARE(o.dialogs.calls().size(), 1);
        QCOMPARE(w.box(W::NameBox)->text(), QStringLiteral("王五"));
    }

    // Back in 本期止码 after the walk made "确  定" the default: Enter there moves on to the date.
    void enterInABoxNeverPressesTheDefaultButton() {
        Office o;
        W w(o.session, o.dialogs, o.clock, WindowMode::Reading);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit* readingBox = w.box(W::NewReadingBox);
        QLineEdit* dateBox = w.box(W::RecordDateBox);
        typeReadingAndDate(w, QStringLiteral("130"), QStringLiteral("20081008"));
        // Makes sure the button really is the default at this point; otherwise the Enter below
        // would have nothing to set off and the test would pass for the wrong reason.
        QVERIFY(w.readingButton()->isDefault());
        readingBox->setFocus();
        // Selects the 130 so that 140 replaces it instead of being added to it.
        readingBox->selectAll();
        QTest::keyClicks(readingBox, QStringLiteral("140"));
        pressEnter(readingBox);
        QCOMPARE(w.focusWidget(), dateBox);
        QCOMPARE(readingOf(o.session, 2), 120.5);
    }

    void clicksIntoTheDateBoxToggleTheCalendar() {
        Office o;
        // The calendar takes today's date from this clock, so a fixed day makes the expected text
        // independent of when the test runs.
        o.clock.set(QDateTime(QDate(2008, 10, 3), QTime(9, 0)));
        W w(o.session, o.dialogs, o.clock, WindowMode::Reading);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit* date = w.box(W::RecordDateBox);
        QTest::mouseClick(date, Qt::LeftButton);
        QVERIFY(w.calendar()->isVisible());
        QCOMPARE(date->text(), QStringLiteral("2008年10月3日"));
        QTest::mouseClick(date, Qt::LeftButton);
        QVERIFY(!w.calendar()->isVisible());
        // Emptying the box shows that the next click writes the date again and does not merely
        // reopen the calendar.
        date->clear();
        QTest::mouseClick(date, Qt::LeftButton);
        QVERIFY(w.calendar()->isVisible());
        QCOMPARE(date->text(), QStringLiteral("2008年10月3日"));
        // the spin buttons: up hides, down shows with the selected day
        w.dateUpButton()->click();
        QVERIFY(!w.calendar()->isVisible());
        // The day is chosen while the calendar is hidden; the down button then has to show the
        // calendar and put this day into the box.
        w.calendar()->setSelectedDate(QDate(2008, 10, 20));
        w.dateDownButton()->click();
        QVERIFY(w.calendar()->isVisible());
        QCOMPARE(date->text(), QStringLiteral("2008年10月20日"));
    }

    void aRefusedNumberBoxGetsTheFocusBack() {
        Office o;
        W w(o.session, o.dialogs, o.clock, WindowMode::Modify);
        // Begins with valid digits on purpose: the entry must be refused as a whole and not be
        // taken as 12.
        w.box(W::ArrearsBox)->setText(QStringLiteral("12abc"));
        // Moves the focus elsewhere first, so that finding it in 上期欠费 afterwards proves the window
        // put it there.
        w.box(W::NameBox)->setFocus();
        w.modifyButton()->click();
        QCOMPARE(o.dialogs.texts(ScriptedDialogs::Kind::Warn),
                 QStringList{QStringLiteral("上期欠费不是有效的数字,请修改")});
        QCOMPARE(w.focusWidget(), w.box(W::ArrearsBox));
    }

    void rightClickOnTheReadingBoxOpensTheKeypad() {
        Office o;
        W w(o.session, o.dialogs, o.clock, WindowMode::Reading);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Only a press, with no release: the keypad has to open on the press itself.
        QTest::mousePress(w.box(W::NewReadingBox), Qt::RightButton);
        DigitKeypad* keypad = nullptr;
        // The keypad is a top-level window of its own, so it is looked up in the application. The
        // visibility check passes over any keypad that exists but is not open.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* k = qobject_cast<DigitKeypad*>(top); k && k->isVisible())
                keypad = k;
        QVERIFY(keypad);
        QCOMPARE(keypad->target(), w.box(W::NewReadingBox));
        keypad->pressKey(QStringLiteral("7"));
        QCOMPARE(w.box(W::NewReadingBox)->text(), QStringLiteral("7"));
        keypad->close();
    }

    void geometryDefaultsScaleAndPersist() {
        Office o;
        {
            W w(o.session, o.dialogs, o.clock, WindowMode::Modify);
            QCOMPARE(w.pos(), QPoint(100, 100));
            QCOMPARE(w.size(), QSize(650, 500));
            // The layout gives the box's rectangle at the design size, which is then scaled to the
            // actual window. Fixed controls such as the back button start from a constant
            // rectangle instead.
            QCOMPARE(w.box(W::NameBox)->geometry(),
                     scaled(w.proportionalLayout().scaled(w.box(W::NameBox), W::designSize),
                            QSize(650, 500)));
            QCOMPARE(w.backButton()->geometry(), scaled(W::backButtonRect, QSize(650, 500)));
            // The defaults are already stored once the window is built, before it is shown or
            // resized.
            QCOMPARE(o.stored("z"), QStringLiteral("100"));
            QCOMPARE(o.stored("k"), QStringLiteral("650"));
            QCOMPARE(o.stored("g"), QStringLiteral("500"));
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.resize(800, 600);
            // The new size may be saved only after the event loop has run, so this waits for it.
            // The height is compared directly afterwards, which expects both to be saved together.
            QTRY_COMPARE(o.stored("k"), QStringLiteral("800"));
            QCOMPARE(o.stored("g"), QStringLiteral("600"));
            QCOMPARE(w.backButton()->geometry(), scaled(W::backButtonRect, QSize(800, 600)));
            QCOMPARE(w.reminderLabel()->geometry(), scaled(W::reminderLabelRect, QSize(800, 600)));
            // navigating keeps the size and the proportions
            w.nextCustomer();
            QCOMPARE(w.size(), QSize(800, 600));
            QCOMPARE(w.backButton()->geometry(), scaled(W::backButtonRect, QSize(800, 600)));
        }
        // The first window is gone by the end of the block above, so this one can only take its
        // size from what was stored. It opens in another mode, which shows that the modes share
        // one geometry.
        W again(o.session, o.dialogs, o.clock, WindowMode::Search);
        QCOMPARE(again.size(), QSize(800, 600));
        QCOMPARE(again.calendar()->geometry(), scaled(W::calendarRect, QSize(800, 600)));
    }

    void backToTheMainWindowAfterAChange() {
        Office o;
        // Marks the customer list as changed, which is what makes going back delete the two search
        // files and ask for a rebuild of the list.
        o.session.customerListChange = Session::CustomerListChange::Added;
        o.session.lastReadCustomerName = QStringLiteral("张三");
        for (const char* cache : {"zhk1", "zhk2"})
            writeFileAtomic(o.folder.file(QString::fromLatin1(cache)), QByteArray("x"));
        W w(o.session, o.dialogs, o.clock, WindowMode::Insert);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Attached before anything tries to close the window, so a signal sent too early by
        // close() or Escape would be counted as well.
        QSignalSpy back(&w, &W::backToMainWindow);
        // without its close box the window stays
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(w.windowFlags() & Qt::CustomizeWindowHint);
        // close() returns false when the window refuses the close event.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        // Escape normally rejects a QDialog and hides it; here it must have no effect.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        w.backButton()->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(back.count(), 1);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!fileExists(o.folder.file(QStringLiteral("zhk1"))));
        QVERIFY(!fileExists(o.folder.file(QStringLiteral("zhk2"))));
        QCOMPARE(o.session.windowMode, WindowMode::ListRebuild);
        // Emptied on the way back, so the next reading window does not open with a caption
        // reporting an earlier customer as just read.
        QVERIFY(o.session.lastReadCustomerName.isEmpty());
    }

    void backToTheMainWindowWithoutAChangeKeepsTheSearchLists() {
        Office o;
        // The session keeps its own mode besides the one passed to the window. Setting it here
        // lets the last check show that going back without a change leaves it alone.
        o.session.windowMode = WindowMode::Modify;
        writeFileAtomic(o.folder.file(QStringLiteral("zhk1")), QByteArray("x"));
        W w(o.session, o.dialogs, o.clock, WindowMode::Modify);
        QVERIFY(w.hasCloseBox());
        w.returnToMainWindow();
        QVERIFY(fileExists(o.folder.file(QStringLiteral("zhk1"))));
        QCOMPARE(o.session.windowMode, WindowMode::Modify);
    }

    void coloursGoOnFramesBoxesAndLabels() {
        Office o;
        // Two different values, so background and text being swapped would be noticed.
        o.session.backgroundColour = 0x00ff00;
        o.session.textColour = 0x0000ff;
        W w(o.session, o.dialogs, o.clock, WindowMode::Modify);
        // The element type is spelled out because the list mixes pointers to different widget
        // classes, from which no common type can be deduced.
        for (QWidget* c : std::initializer_list<QWidget*>{w.box(W::NameBox), w.box(W::BalanceBox),
                                                          w.boxLabel(W::NameBox), w.basicFrame(),
                                                          w.reminderLabel()}) {
            QCOMPARE(c->palette().color(QPalette::Window), colorFromBgr(0x00ff00));
            QCOMPARE(c->palette().color(QPalette::WindowText), colorFromBgr(0x0000ff));
        }
        // A line edit paints its field with Base and Text, not with Window and WindowText, so for
        // boxes those two roles have to be coloured too.
        QCOMPARE(w.box(W::NameBox)->palette().color(QPalette::Base), colorFromBgr(0x00ff00));
        QCOMPARE(w.box(W::NameBox)->palette().color(QPalette::Text), colorFromBgr(0x0000ff));
    }
};

// Creates the QApplication that the widgets need and runs the test slots. The class is declared in
// this .cpp, so the moc output has to be included below it.
QTEST_MAIN(CustomerWindowTest)
#include "customer_window_test.moc"
