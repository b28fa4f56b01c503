// moc reads no further than the test class; the core headers name fields in Chinese.
#ifndef Q_MOC_RUN
#include "billing/payment.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "support/fixed_clock.h"
#include "support/must.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "support/window_geometry.h"
#include "ui/colors.h"
#include "ui/digit_keypad.h"
#include "ui/payment_window.h"
#endif

#include <QApplication>
#include <QtTest>

using namespace vt;

namespace {

using Kind = ScriptedDialogs::Kind;

// Expected note text when the window opens in Payment mode with a late fee due. The comparison is
// exact, so the four leading spaces count.
const QString kInstruction = QStringLiteral("    实收气费栏填入数字后敲回车可进入实收现金栏."
                                            "实收现金栏填写数字后再敲回车或点确定完成交费");

// The hint texts may carry CRLF line ends, while the tooltip is expected with plain LF. The text
// comes in by value, so the replacement works on a copy.
QString shown(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A program folder with a ledger of one customer, open at that customer.
struct Counter : test::ProgramRun {
    // The order matters: the ledger must exist before a customer is appended, and record 1 must
    // exist before goTo(1) can make it current. The window's caption is then expected to carry
    // that customer's name. Tests change the session after this and before they build the window.
    Counter() {
        session.windowMode = WindowMode::Payment;
        openNewLedger();
        must(session.engine.append({{ledger::用户名称, QStringLiteral("张三")}}));
        session.engine.goTo(1);
    }
    QString ini() const { return folder.file(QStringLiteral("peizi.ini")); }
    // Reads one stored geometry value under index 1, the payment window's own keys. The letters
    // are z for left, d for top, k for width and g for height.
    QString stored(const char* letter) const { return test::storedGeometry(path(), 1, letter); }
};

// Turns a design rectangle into the one expected at window size `to`, so the tests hold no scaled
// numbers of their own.
QRect scaled(const QRect& r, QSize to) {
    return test::scaledRect(r, PaymentWindow::designSize, to);
}

// Every control of the window with its design rectangle.
QList<std::pair<QWidget*, QRect>> designRects(const PaymentWindow& w) {
    // Two geometry tests walk this list, so a control missing here would not have its scaled
    // position checked.
    return {{w.feeBox(), PaymentWindow::feeBoxRect},
            {w.cashBox(), PaymentWindow::cashBoxRect},
            {w.lateFeeFrame(), PaymentWindow::lateFeeFrameRect},
            {w.lateFeeLabel(), PaymentWindow::lateFeeLabelRect},
            {w.closeLabel(), PaymentWindow::closeLabelRect},
            {w.noteLabel(), PaymentWindow::noteLabelRect},
            {w.okButton(), PaymentWindow::okButtonRect}};
}

// The tests get no pointer to the keypad when it opens, so it is looked up among the application's
// top-level widgets. The visibility check skips a keypad that is closed but not yet deleted. Null
// means that none is open.
DigitKeypad* openKeypad() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* keypad = qobject_cast<DigitKeypad*>(w); keypad && keypad->isVisible())
            return keypad;
    return nullptr;
}

} // namespace

class PaymentWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setUpShowsCaptionLateFeeAndInstruction() {
        Counter c;
        // 135 fen is 1.35 yuan, the amount that the label and the message below must show. It is
        // set before the window is built because the constructor alone has to fill them.
        c.session.currentLateFee = Fen::fromFen(135);
        PaymentWindow w(c.session, c.dialogs, c.clock);
        QCOMPARE(w.windowTitle(), QStringLiteral("张三开始付气费喽"));
        QCOMPARE(w.lateFeeLabel()->text(), QStringLiteral("1.35"));
        QCOMPARE(w.noteLabel()->text(), kInstruction);
        QCOMPARE(w.noteLabel()->toolTip(), shown(roundingHint(Fen::fromFen(135))));
        // The whole list is compared, so a second message would fail the test as well as a wrong
        // text.
        QCOMPARE(c.dialogs.texts(Kind::Inform),
                 QStringList{QStringLiteral("注意！！！此户需另交纳滞纳金1.35元")});
    }

    void withoutLateFeeOrOutsideThePaymentModeNothingIsFilled() {
        Counter c;
        // Counter has chosen the Payment mode, so it is replaced before the window is built. The
        // late fee keeps its initial value, and the rounding hint is expected to be the one for a
        // zero amount.
        c.session.windowMode = WindowMode::Modify;
        PaymentWindow w(c.session, c.dialogs, c.clock);
        QVERIFY(w.lateFeeLabel()->text().isEmpty());
        QVERIFY(w.noteLabel()->text().isEmpty());
        QCOMPARE(w.noteLabel()->toolTip(), shown(roundingHint(Fen())));
        QVERIFY(c.dialogs.calls().isEmpty());
    }

    void typingShowsTheChangeDue() {
        Counter c;
        c.session.currentLateFee = Fen::fromFen(135);
        PaymentWindow w(c.session, c.dialogs, c.clock);
        QTest::keyClicks(w.feeBox(), QStringLiteral("50"));
        QTest::keyClicks(w.cashBox(), QStringLiteral("60"));
        // Fee 50 plus late fee 1.35 gives 51.35 to pay, and 60 in cash leaves 8.65 to hand back.
        QCOMPARE(w.noteLabel()->text(), QStringLiteral("实收气费加滞纳金 51.35\n找零8.65"));
        QCOMPARE(w.noteLabel()->accessibleName(), w.noteLabel()->text());
        // With 50 in cash against 51.35 the note changes from change due to the missing 1.35.
        // setText replaces the old amount, where keyClicks would add to it.
        w.cashBox()->setText(QStringLiteral("50"));
        QCOMPARE(w.noteLabel()->text(), QStringLiteral("实收气费加滞纳金 51.35\n实收现金还差1.35"));
    }

    void enterInTheFeeBoxMovesOnOnlyWithAFee() {
        Counter c;
        PaymentWindow w(c.session, c.dialogs, c.clock);
        // The window is never shown here. focusWidget() still works, because it reports the child
        // that last asked for the focus even in a hidden window.
        w.feeBox()->setFocus();
        QTest::keyClick(w.feeBox(), Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.feeBox());
        QTest::keyClicks(w.feeBox(), QStringLiteral("30"));
        QTest::keyClick(w.feeBox(), Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.cashBox());
    }

    void aRefusedAmountGetsTheFocusBackAndNothingIsPosted() {
        const struct {
            const char* fee;
            const char* cash;
            // The first two rows spoil the fee, with letters and with a third decimal place. The
            // last has a valid fee of 12, so the check gets as far as the cash amount and its
            // comma.
            bool feeBoxRefused;
        } cases[] = {{"12abc", "100", true}, {"10.004", "100", true}, {"12", "1,000", false}};
        // Each case gets its own Counter, so the message count starts at zero and no file from an
        // earlier case can be found.
        for (const auto& test : cases) {
            Counter c;
            PaymentWindow w(c.session, c.dialogs, c.clock);
            w.feeBox()->setText(QString::fromUtf8(test.fee));
            w.cashBox()->setText(QString::fromUtf8(test.cash));
            // The focus starts in the other box.
            (test.feeBoxRefused ? w.cashBox() : w.feeBox())->setFocus();
            QTest::mouseClick(w.okButton(), Qt::LeftButton);
            QCOMPARE(c.dialogs.texts(Kind::Inform).size(), 1);
            QLineEdit* refused = test.feeBoxRefused ? w.feeBox() : w.cashBox();
            QCOMPARE(w.focusWidget(), refused);
            // Selected, so that what the clerk types next replaces it.
            QCOMPARE(refused->selectedText(),
                     QString::fromUtf8(test.feeBoxRefused ? test.fee : test.cash));
            // A QDialog starts with the result Rejected, so this holds only as long as the click
            // on the button has not accepted the window.
            QCOMPARE(w.result(), int(QDialog::Rejected));
            QVERIFY(!QFile::exists(c.folder.file(QStringLiteral("编号.txt"))));
        }
    }

    void rightClickOnAnAmountBoxOpensTheKeypadForIt() {
        Counter c;
        PaymentWindow w(c.session, c.dialogs, c.clock);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (QLineEdit* box : {w.feeBox(), w.cashBox()}) {
            // Only the press is sent, without a release, so the keypad has to open on the press
            // itself.
            QTest::mousePress(box, Qt::RightButton);
            DigitKeypad* keypad = openKeypad();
            QVERIFY(keypad);
            QCOMPARE(keypad->target(), box);
            keypad->close();
            // The test does not return to the event loop between the two boxes. This delivers
            // pending deferred deletions at once, so a keypad waiting for one is gone before the
            // next box is pressed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void leftClickOnTheUnitAfterTheLateFeeCloses() {
        Counter c;
        PaymentWindow w(c.session, c.dialogs, c.clock);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The right button goes first: it must leave the window open, or the left press after it
        // would prove nothing.
        QTest::mousePress(w.closeLabel(), Qt::RightButton);
        QVERIFY(w.isVisible());
        QTest::mousePress(w.closeLabel(), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    void firstOpeningTakesTheDefaultGeometryAndScalesTheControls() {
        Counter c;
        PaymentWindow w(c.session, c.dialogs, c.clock);
        QCOMPARE(w.pos(), QPoint(100, 100));
        QCOMPARE(w.size(), QSize(530, 330));
        for (const auto& [control, design] : designRects(w))
            QCOMPARE(control->geometry(), scaled(design, QSize(530, 330)));
        // Nothing has been moved or saved by hand here. Opening the window is enough to put all
        // four default values into the ini file.
        QCOMPARE(c.stored("z"), QStringLiteral("100"));
        QCOMPARE(c.stored("d"), QStringLiteral("100"));
        QCOMPARE(c.stored("k"), QStringLiteral("530"));
        QCOMPARE(c.stored("g"), QStringLiteral("330"));
    }

    void geometryIsRememberedAcrossResizesAndOpenings() {
        Counter c;
        // Only width and top are stored in advance. Left and height must come from the defaults,
        // which gives position (100, 150) and size 700 × 330.
        iniWrite(c.ini(), QStringLiteral("窗口1k"), QStringLiteral("窗口1.k"),
                 QStringLiteral("700"));
        iniWrite(c.ini(), QStringLiteral("窗口1d"), QStringLiteral("窗口1.d"),
                 QStringLiteral("150"));
        {
            PaymentWindow w(c.session, c.dialogs, c.clock);
            QCOMPARE(w.geometry().size(), QSize(700, 330));
            QCOMPARE(w.pos(), QPoint(100, 150));
            // A hidden widget gets its resize event only when it is shown, so the window must be
            // visible before resize() can lead to new stored values.
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.resize(400, 300);
            // The window system may confirm the new size later, so the first comparison waits for
            // it; the checks after it can then read directly.
            QTRY_COMPARE(c.stored("k"), QStringLiteral("400"));
            QCOMPARE(c.stored("g"), QStringLiteral("300"));
            for (const auto& [control, design] : designRects(w))
                QCOMPARE(control->geometry(), scaled(design, QSize(400, 300)));
        }
        // The first window is destroyed at the end of the block above, so this one can know the
        // size 400 × 300 only from what was stored.
        PaymentWindow again(c.session, c.dialogs, c.clock);
        QCOMPARE(again.size(), QSize(400, 300));
        QCOMPARE(again.okButton()->geometry(),
                 scaled(PaymentWindow::okButtonRect, QSize(400, 300)));
    }

    void everyControlIsNamedAndColoured() {
        Counter c;
        c.session.backgroundColour = 0x00ff00; // BGR: green
        c.session.textColour = 0x0000ff;       // BGR: red
        PaymentWindow w(c.session, c.dialogs, c.clock);
        QCOMPARE(w.feeBox()->accessibleName(), QStringLiteral("实收气费"));
        QCOMPARE(w.cashBox()->accessibleName(), QStringLiteral("实收现金"));
        QCOMPARE(w.lateFeeFrame()->accessibleName(), QStringLiteral("滞纳金"));
        QCOMPARE(w.okButton()->accessibleName(), QStringLiteral("确  定"));
        QCOMPARE(w.closeLabel()->accessibleName(), QStringLiteral("元"));
        for (QWidget* box :
             {static_cast<QWidget*>(w.feeBox()), static_cast<QWidget*>(w.cashBox())}) {
            QCOMPARE(box->palette().color(QPalette::Base), colorFromBgr(0x00ff00));
            QCOMPARE(box->palette().color(QPalette::Text), colorFromBgr(0x0000ff));
        }
        // A label draws its text with the WindowText role, while the amount boxes use Base and
        // Text, hence the different roles checked for the same two session colours.
        QCOMPARE(w.noteLabel()->palette().color(QPalette::WindowText), colorFromBgr(0x0000ff));
        QCOMPARE(w.palette().color(QPalette::Window), colorFromBgr(0x00ff00));
    }
};

QTEST_MAIN(PaymentWindowTest)
#include "payment_window_test.moc"
