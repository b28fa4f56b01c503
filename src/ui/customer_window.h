#pragma once

#include "app/ledger_cursor.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "session/window_mode.h"
#include "ui/proportional_layout.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <array>

namespace vt {

struct Session;
struct CustomerBoxes;
struct CustomerOutcome;

// One window for six jobs on the customer ledger: adding a customer, inserting one before the
// current customer, modifying, deleting, searching and the monthly meter reading. The mode given
// at opening decides which boxes are filled from the ledger's current record, which controls show
// and which of the five stacked action buttons is the window's one. Modal; remembers its place
// and size in peizi.ini and keeps its controls in proportion to its size.
class CustomerWindow : public QDialog {
    Q_OBJECT
public:
    // The sixteen boxes, in the order of the keyboard flow of the basic data.
    enum Box {
        NameBox,            // 用户名称
        AddressBox,         // 用户地址
        NumberBox,          // 用户编号
        PreviousReadingBox, // 上期止码 ("当前止码" when adding)
        ReadingDateBox,     // 抄表日期 ("上次抄表" when reading)
        ShareBox,           // 民用占比
        MinimumBox,         // 月最低消费
        ArrearsBox,         // 上期欠费
        ResidentialPriceBox,
        CommercialPriceBox,
        ReaderBox, // 抄表人员
        RemarkBox, // 其他备注
        GasLossBox,
        NewReadingBox, // 本期止码
        RecordDateBox, // 抄录日期
        BalanceBox,    // 当前欠费
        BoxCount
    };

    static constexpr QSize designSize{567, 469};
    static constexpr QRect basicFrameRect{8, 4, 551, 252};
    static constexpr QRect readingFrameRect{8, 260, 300, 88};
    static constexpr QRect reminderFrameRect{316, 260, 243, 156};
    static constexpr QRect reminderLabelRect{326, 280, 226, 130};
    static constexpr QRect navigationFrameRect{8, 352, 300, 64};
    static constexpr QRect previousButtonRect{24, 376, 120, 30};
    static constexpr QRect nextButtonRect{172, 376, 120, 30};
    static constexpr QRect actionButtonRect{316, 426, 116, 34};
    static constexpr QRect backButtonRect{443, 426, 116, 34};
    static constexpr QRect calendarRect{310, 236, 249, 180};

    // `mode` is one of the customer window's (WindowMode::Add to WindowMode::Search); the ledger's
    // current record is the window's customer. Insert mode reads the village of the insertion from
    // the session.
    CustomerWindow(Session& session, Dialogs& dialogs, Clock& clock, WindowMode mode,
                   QWidget* parent = nullptr);
    ~CustomerWindow() override;

    WindowMode mode() const { return mode_; }
    QLineEdit* box(Box which) const { return boxes_[which]; }
    QLabel* boxLabel(Box which) const { return labels_[which]; }
    // The unit after a box ("%", "元", "元/方", "方"); nullptr for boxes without one.
    QLabel* unitLabel(Box which) const { return units_[which]; }
    QGroupBox* basicFrame() const { return basicFrame_; }
    QGroupBox* readingFrame() const { return readingFrame_; }
    QGroupBox* reminderFrame() const { return reminderFrame_; }
    QGroupBox* navigationFrame() const { return navigationFrame_; }
    QLabel* reminderLabel() const { return reminder_; }
    QCalendarWidget* calendar() const { return calendar_; }
    QToolButton* dateDownButton() const { return dateDown_; }
    QToolButton* dateUpButton() const { return dateUp_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* modifyButton() const { return modify_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* searchButton() const { return search_; }
    QPushButton* readingButton() const { return reading_; }
    const ProportionalLayout& proportionalLayout() const { return layout_; }
    // False once an add, a modification or a delete (or insert mode) took the close box away:
    // the window is then left only with "回主窗口".
    bool hasCloseBox() const { return !closeBoxRemoved_; }

    // Fills and shows the controls for the mode and the current record.
    void setUpCustomerWindow();
    void nextCustomer();     // "下一户"
    void previousCustomer(); // "上一户"
    // "回主窗口": leaves the window; the main window then refreshes.
    void returnToMainWindow();

Q_SIGNALS:
    // "回主窗口" was pressed and the window closed; the main window refreshes itself.
    void backToMainWindow();
    // A search filled the customer list "qd.kvr"; the main window shows it.
    void searchListReady();
    // A village group was added on the way; the main window's tree gets an item for it.
    void villageAdded(const QString& name);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QPushButton* button(const QRect& rect, const QString& caption);
    void applyColours();
    void attachTooltips();
    void setUpMode();
    void fillBoxes();
    void setBoxCaption(Box which, const QString& caption);
    void setReminder(const QString& text);
    void showOnlyActionButton(QPushButton* action);
    void enterReleased(Box which);
    void moveFocusFrom(Box which);
    void dateBoxClicked();
    void showCalendar(bool show);
    void removeCloseBox();
    void finish(int result);

    CustomerBoxes typedBoxes() const;
    // Puts the focus into the box the outcome names by its member of CustomerBoxes.
    void focusTypedBox(QString CustomerBoxes::*box);
    void apply(const CustomerOutcome& outcome);
    void addCustomerClicked();
    void modifyCustomerClicked();
    void deleteCustomerClicked();
    void searchClicked();
    void readingClicked();

    Session& session_;
    LedgerCursor ledger_{session_}; // the window's customer
    Dialogs& dialogs_;
    Clock& clock_;
    const WindowMode mode_;

    std::array<QLineEdit*, BoxCount> boxes_{};
    std::array<QLabel*, BoxCount> labels_{};
    std::array<QLabel*, BoxCount> units_{};
    QGroupBox* basicFrame_ = nullptr;
    QGroupBox* readingFrame_ = nullptr;
    QGroupBox* reminderFrame_ = nullptr;
    QGroupBox* navigationFrame_ = nullptr;
    QLabel* reminder_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    QToolButton* dateDown_ = nullptr;
    QToolButton* dateUp_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* modify_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* reading_ = nullptr;

    ProportionalLayout layout_;
    bool placed_ = false;
    bool closeBoxRemoved_ = false;
    bool finishing_ = false;
    // The box that saw the last press of Enter: a release counts only there.
    QObject* enterPressedIn_ = nullptr;
    // Key releases in 其他备注 and 本期止码 since the focus last left them by Enter.
    int remarkReleases_ = 0;
    int newReadingReleases_ = 0;
    // Left clicks into 抄录日期: odd ones show the calendar, even ones hide it.
    int dateClicks_ = 0;
};

} // namespace vt
