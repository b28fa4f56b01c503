/*
 * Takes a gas payment at the counter: two amounts are typed, the note shows the change due, and
 * the payment is posted. The constructor builds the controls at their design size, then setUp
 * colours them, restores the stored geometry and fills in the late fee. Typing leads through
 * updateChangeDue to setNote, while Enter in the cash box and the OK button both end in post.
 * There postPayment decides, and the window either emits the receipt and closes or stays open for
 * a correction. placed_ keeps the move and resize handlers idle until setUp has finished placing
 * the window.
 */
#include "ui/payment_window.h"

#include "platform/numbers.h"
#include "session/program_settings.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "ui/balloon_tips.h"
#include "ui/digit_keypad.h"
#include "ui/window_colours.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vt {

namespace {

const int kTooltipPointSize = 18;

const QString kFeeBoxTip = QStringLiteral("如果填写金额等于当前欠费,则正好结清用户欠费\r\n"
                                          "如果填写金额大于当前欠费,大于部分转为预存费\r\n"
                                          "如果填写金额小于当前欠费,小于部分转为结欠费");
const QString kCashBoxTip = QStringLiteral("请填写从客户手上接过来的实际现金数\r\n"
                                           "好象不能小于实收气费和滞纳金之和吧");
const QString kLateFeeTip = QStringLiteral("本栏由系统自动计算生成,前提是必需在\r\n"
                                           "登陆窗口设置菜单中设置了最后缴费日!");
const QString kWindowTip = QStringLiteral("把鼠标放在窗口四边或四角可拖动窗口\r\n"
                                          "窗口大小或位置被改变后具有记忆功能");
const QString kOkButtonTip =
    QStringLiteral("如果实收气费栏填写金额等于当前欠费,则正好结清用户欠费\r\n"
                   "如果实收气费栏填写金额大于当前欠费,大于部分转为预存费\r\n"
                   "如果实收气费栏填写金额小于当前欠费,小于部分转为结欠费");
const QString kInstruction = QStringLiteral("    实收气费栏填入数字后敲回车可进入实收现金栏."
                                            "实收现金栏填写数字后再敲回车或点确定完成交费");

// The parent owns the label. An empty text sets no accessible name, so callers that fill the label
// later name it themselves.
QLabel* label(QWidget* parent, const QRect& rect, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(rect);
    if (!text.isEmpty())
        l->setAccessibleName(text);
    return l;
}

QGroupBox* frame(QWidget* parent, const QRect& rect, const QString& title) {
    auto* f = new QGroupBox(title, parent);
    f->setGeometry(rect);
    f->setAccessibleName(title);
    return f;
}

// The context menu is switched off because a right click in the amount boxes opens the digit
// keypad, through eventFilter.
QLineEdit* box(QWidget* parent, const QRect& rect, const QString& name) {
    auto* b = new QLineEdit(parent);
    b->setGeometry(rect);
    b->setAccessibleName(name);
    b->setContextMenuPolicy(Qt::PreventContextMenu);
    return b;
}

// Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
bool isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

QString shown(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

PaymentWindow::PaymentWindow(Session& session, Dialogs& dialogs, Clock& clock, QWidget* parent)
    : QDialog(parent), session_(session), dialogs_(dialogs), clock_(clock) {
    setModal(true);
    setStyleSheet(balloonTipStyle(session_.tooltipFontName, kTooltipPointSize) +
                  boxBorderStyle(session_.backgroundColour, session_.textColour));
    buildControls();
    setUp();
}

void PaymentWindow::buildControls() {
    // Frames first, so that they lie below the controls they surround.
    feeFrame_ = frame(this, feeFrameRect, QStringLiteral("气费"));
    cashFrame_ = frame(this, cashFrameRect, QStringLiteral("现金"));
    noteFrame_ = frame(this, noteFrameRect, QStringLiteral("注意"));

    feeLabel_ = label(this, feeLabelRect, QStringLiteral("实收气费"));
    feeBox_ = box(this, feeBoxRect, feeLabel_->text());
    plusLabel_ = label(this, plusLabelRect, QStringLiteral("元 + 滞纳金"));
    // The late fee shows in a label lying inside a box that is never written.
    lateFeeFrame_ = box(this, lateFeeFrameRect, QStringLiteral("滞纳金"));
    // Read-only and without focus, so that neither typing nor Tab reaches a box that only serves
    // as a frame.
    lateFeeFrame_->setReadOnly(true);
    lateFeeFrame_->setFocusPolicy(Qt::NoFocus);
    lateFeeLabel_ = label(this, lateFeeLabelRect, QString());
    lateFeeLabel_->setAlignment(Qt::AlignCenter);
    lateFeeLabel_->setAccessibleName(QStringLiteral("滞纳金"));
    closeLabel_ = label(this, closeLabelRect, QStringLiteral("元"));
    closeLabel_->setAccessibleDescription(QStringLiteral("单击关闭窗口"));
    // A QLabel has no clicked signal, so eventFilter watches for the press.
    closeLabel_->installEventFilter(this);

    cashLabel_ = label(this, cashLabelRect, QStringLiteral("实收现金"));
    cashLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cashBox_ = box(this, cashBoxRect, cashLabel_->text());
    cashUnit_ = label(this, cashUnitRect, QStringLiteral("元"));

    noteLabel_ = label(this, noteLabelRect, QString());
    noteLabel_->setWordWrap(true);
    noteLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    noteLabel_->setAccessibleName(QStringLiteral("注意"));

    okButton_ = new QPushButton(QStringLiteral("确  定"), this);
    okButton_->setGeometry(okButtonRect);
    okButton_->setAccessibleName(okButton_->text());
    // Enter in a box is the boxes' own business, never a press of the button.
    okButton_->setAutoDefault(false);
    connect(okButton_, &QPushButton::clicked, this, [this] { post(PaymentTrigger::OkButton); });

    for (QLineEdit* amount : {feeBox_, cashBox_}) {
        amount->installEventFilter(this);
        // textChanged also catches text set by program, for which the box sends no key events.
        connect(amount, &QLineEdit::textChanged, this, &PaymentWindow::updateChangeDue);
    }
    setTabOrder(feeBox_, cashBox_);
    setTabOrder(cashBox_, okButton_);
}

void PaymentWindow::setUp() {
    resize(designSize);
    // The layout records the controls while the window has its design size. Recorded after the
    // stored size is applied, the proportions would start from the wrong base.
    layout_.record(this);

    const int background = session_.backgroundColour;
    const int text = session_.textColour;
    setBackgroundColour(this, background);
    for (QWidget* w : std::initializer_list<QWidget*>{
             feeBox_, cashBox_, lateFeeFrame_, feeFrame_, cashFrame_, noteFrame_, feeLabel_,
             plusLabel_, noteLabel_, closeLabel_, cashLabel_, cashUnit_, lateFeeLabel_})
        setControlColours(w, background, text);

    const QRect g = kPaymentWindowGeometry.read(session_.programFolder);
    move(g.topLeft());
    resize(g.size());
    // The resize handler does nothing while placed_ is false, so the layout is applied and the
    // geometry saved by hand here.
    layout_.apply(size());
    kPaymentWindowGeometry.save(session_.programFolder, QRect(pos(), size()));
    placed_ = true;

    const Fen lateFee = session_.currentLateFee;
    setBalloonTip(feeBox_, kFeeBoxTip);
    setBalloonTip(cashBox_, kCashBoxTip);
    setBalloonTip(lateFeeLabel_, kLateFeeTip);
    setBalloonTip(lateFeeFrame_, kLateFeeTip);
    setBalloonTip(this, kWindowTip);
    setBalloonTip(okButton_, kOkButtonTip);
    setBalloonTip(noteLabel_, roundingHint(lateFee));

    // The name comes from the engine's current record, which therefore has to be the paying
    // customer when the window is constructed.
    setWindowTitle(session_.engine.read(ledger::用户名称).toString() +
                   QStringLiteral("开始付气费喽"));
    setAccessibleName(windowTitle());

    // In other modes the late fee label and the note start empty, though updateChangeDue still
    // counts the session's late fee.
    if (session_.windowMode == WindowMode::Payment) {
        const QString fee = lateFee.text();
        lateFeeLabel_->setText(fee);
        lateFeeLabel_->setAccessibleName(fee);
        setNote(kInstruction);
    }
    feeBox_->setFocus();

    // This runs inside the constructor, so the notice comes up before the caller can show the
    // window.
    if (lateFee.isPositive()) {
        dialogs_.inform(QStringLiteral("注意！！！此户需另交纳滞纳金") + lateFee.text() +
                        QStringLiteral("元"));
    }
}

void PaymentWindow::setNote(const QString& text) {
    noteLabel_->setText(shown(text));
    noteLabel_->setAccessibleName(text.isEmpty() ? QStringLiteral("注意") : shown(text));
}

void PaymentWindow::updateChangeDue() {
    setNote(changeDueText(feeBox_->text(), cashBox_->text(), session_.currentLateFee));
}

// Hands over both texts as typed and acts on the outcome. On success the receipt is emitted before
// accept(), so the receiver gets it before the window closes. NothingDone and Failed leave the
// window open with its entries untouched.
void PaymentWindow::post(PaymentTrigger trigger) {
    const PaymentOutcome outcome =
        postPayment(session_, ledger_.current(), {feeBox_->text(), cashBox_->text()}, trigger,
                    dialogs_, clock_);
    switch (outcome.result) {
    case PaymentOutcome::Result::Posted:
        Q_EMIT paymentPosted(outcome.receipt);
        accept();
        break;
    case PaymentOutcome::Result::Refused:
        // Back on the box at fault, its text selected, so that typing replaces it.
        if (QLineEdit* box = outcome.focus == PaymentOutcome::Focus::FeeBox    ? feeBox_
                             : outcome.focus == PaymentOutcome::Focus::CashBox ? cashBox_
                                                                               : nullptr) {
            box->setFocus();
            box->selectAll();
        }
        break;
    case PaymentOutcome::Result::NothingDone:
    case PaymentOutcome::Result::Failed:
        break;
    }
}

void PaymentWindow::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (placed_)
        kPaymentWindowGeometry.savePosition(session_.programFolder, pos());
}

void PaymentWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Before setUp has finished, the layout may not be recorded yet and the size is not one to
    // remember.
    if (!placed_)
        return;
    layout_.apply(size());
    kPaymentWindowGeometry.save(session_.programFolder, QRect(pos(), size()));
}

// Returning true swallows an event; the rest goes on to the box or label. The casts to QLineEdit
// hold because amountBox is true just for feeBox_ and cashBox_.
bool PaymentWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool amountBox = watched == feeBox_ || watched == cashBox_;
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (!amountBox || !isEnter(static_cast<QKeyEvent*>(event)))
            break;
        // Enter in an empty fee box leaves the focus there, and the key is swallowed in either
        // case, so the dialog does not act on it too.
        if (watched == feeBox_) {
            if (!feeBox_->text().isEmpty())
                cashBox_->setFocus();
        } else {
            post(PaymentTrigger::EnterInCashBox);
        }
        return true;
    }
    case QEvent::KeyRelease:
        // Runs even for keys that leave the text unchanged, such as an arrow key, so the first key
        // released replaces the instruction with the amounts.
        if (amountBox)
            updateChangeDue();
        break;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (amountBox && mouse->button() == Qt::RightButton) {
            openDigitKeypad(static_cast<QLineEdit*>(watched));
            return true;
        }
        if (watched == closeLabel_ && mouse->button() == Qt::LeftButton) {
            reject();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vt
