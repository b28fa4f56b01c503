#pragma once

#include "app/ledger_cursor.h"
#include "billing/payment.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "sheet/sheet.h"
#include "ui/proportional_layout.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vt {

struct Session;

// The counter's payment window for the ledger's current record: the gas fee received, the cash
// handed over, the late fee computed when the customer was selected, and the change due. Enter in
// the cash box or the OK button posts the payment; a left click on the "元" after the late fee
// closes the window without posting. Modal; remembers its place and size in peizi.ini and keeps
// its controls in proportion to its size.
class PaymentWindow : public QDialog {
    Q_OBJECT
public:
    // The window mode of the command "交纳气费": only then the late fee and the instruction show.

    // Design size and the controls' rectangles at that size.
    static constexpr QSize designSize{359, 270};
    static constexpr QRect feeFrameRect{16, 7, 320, 56};
    static constexpr QRect feeLabelRect{25, 30, 64, 16};
    static constexpr QRect feeBoxRect{91, 26, 64, 20};
    static constexpr QRect plusLabelRect{156, 30, 93, 16};
    static constexpr QRect lateFeeFrameRect{247, 27, 54, 20};
    static constexpr QRect lateFeeLabelRect{249, 28, 51, 18};
    static constexpr QRect closeLabelRect{312, 34, 16, 16};
    static constexpr QRect cashFrameRect{19, 71, 160, 52};
    static constexpr QRect cashLabelRect{24, 88, 64, 24};
    static constexpr QRect cashBoxRect{90, 89, 64, 20};
    static constexpr QRect cashUnitRect{160, 92, 16, 16};
    static constexpr QRect noteFrameRect{14, 139, 216, 88};
    static constexpr QRect noteLabelRect{22, 156, 200, 65};
    static constexpr QRect okButtonRect{264, 192, 72, 32};

    // The ledger's current record is the paying customer; the window reads the current late fee
    // of the session. Shows the late-fee notice through `dialogs` when there is a late fee.
    PaymentWindow(Session& session, Dialogs& dialogs, Clock& clock, QWidget* parent = nullptr);

    QLineEdit* feeBox() const { return feeBox_; }
    QLineEdit* cashBox() const { return cashBox_; }
    QLineEdit* lateFeeFrame() const { return lateFeeFrame_; }
    QLabel* lateFeeLabel() const { return lateFeeLabel_; }
    QLabel* closeLabel() const { return closeLabel_; }
    QLabel* noteLabel() const { return noteLabel_; }
    QPushButton* okButton() const { return okButton_; }
    const ProportionalLayout& proportionalLayout() const { return layout_; }

    // The note label shows the total of fee and late fee and the change due.
    void updateChangeDue();
    // Posts the payment of the two boxes; a posting closes the window.
    void post(PaymentTrigger trigger);

Q_SIGNALS:
    // The payment is booked; the main window shows the receipt.
    void paymentPosted(const vt::Sheet& receipt);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setUp();
    void setNote(const QString& text);

    Session& session_;
    LedgerCursor ledger_{session_}; // the paying customer
    Dialogs& dialogs_;
    Clock& clock_;

    QGroupBox* feeFrame_ = nullptr;
    QGroupBox* cashFrame_ = nullptr;
    QGroupBox* noteFrame_ = nullptr;
    QLabel* feeLabel_ = nullptr;
    QLabel* plusLabel_ = nullptr;
    QLabel* cashLabel_ = nullptr;
    QLabel* cashUnit_ = nullptr;
    QLineEdit* feeBox_ = nullptr;
    QLineEdit* cashBox_ = nullptr;
    QLineEdit* lateFeeFrame_ = nullptr;
    QLabel* lateFeeLabel_ = nullptr;
    QLabel* closeLabel_ = nullptr;
    QLabel* noteLabel_ = nullptr;
    QPushButton* okButton_ = nullptr;

    ProportionalLayout layout_;
    // Geometry changes are remembered only once the window has placed itself.
    bool placed_ = false;
};

} // namespace vt
