#include "ui/customer_window.h"

#include "billing/meter_reading.h"
#include "customers/customer_records.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "session/program_settings.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "ui/balloon_tips.h"
#include "ui/digit_keypad.h"
#include "ui/window_colours.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace vt {

namespace {

const int kTooltipPointSize = 18;
const QString kDesignCaption = QStringLiteral("Veltrane系统");

const QString kWindowTip = QStringLiteral("把鼠标放在窗口四边或四角可拖动窗口\r\n"
                                          "窗口大小或位置被改变后具有记忆功能");
const QString kReminderTip = QStringLiteral("特别提示：在主界面中找到某用户并右击鼠\r\n"
                                            "标,有插入用户、取消抄表、取消交费 菜单\r\n"
                                            "可选,运用此模式可将用户添加到任意位置。");
const QString kAddReminder = QStringLiteral(
    "当前止码栏填写用户气表显示的有效数字即可,一路回车吧!日期输入请按20080808格式填写.特别提示:"
    "在主界面中找到某用户并右击鼠标,有 插入用户 菜单可选,运用此模式可将用户添加到任意位置.");
const QString kNameTypedReminder = QStringLiteral(
    "当前止码栏填写用户气表显示的有效数字即可，一路回车吧!       注意:日期输入请按20040101格式");
const QString kModifyReminder =
    QStringLiteral("请将需修改的项目修改后确定.日期输入请按20080808格式");
const QString kSearchReminder =
    QStringLiteral("  可查用户名称、地址、编号、抄表员、备注。一次只能查一个项目");
const QString kReadingReminder = QStringLiteral(
    "本次止码填用户气表显示的有效数字,为防止抄表出错,系统在每户抄表确定前已将数据备份,"
    "如张三用户抄表有误，请在主界面中找到张三用户并右击鼠标,选中菜单中的 取消抄表 "
    "可将此户恢复到抄表前数据");

// A box of the window: its label, where it stands, its unit and its balloon tip. Tips marked
// `always` show in every mode, the others in every mode but reading.
struct BoxPlan {
    const char* caption;
    QRect labelRect;
    QRect boxRect;
    // Null where the box has no unit; buildControls() then makes no unit label, so code that uses
    // units_ for a box at large has to check for null.
    const char* unit;
    const char* tip;
    bool always;
};

// The basic data stand in two columns of seven rows.
constexpr int kRowTop = 26;
// buildControls() divides by this step to find the row of a unit label, so a box with a unit has
// to stand on this grid.
constexpr int kRowStep = 31;
constexpr int kRowHeight = 22;
constexpr QRect leftLabel(int row) {
    return QRect(18, kRowTop + row * kRowStep, 72, kRowHeight);
}
constexpr QRect leftBox(int row) {
    return QRect(92, kRowTop + row * kRowStep, 178, kRowHeight);
}
constexpr QRect rightLabel(int row) {
    return QRect(282, kRowTop + row * kRowStep, 78, kRowHeight);
}
constexpr QRect rightBox(int row) {
    return QRect(362, kRowTop + row * kRowStep, 142, kRowHeight);
}
constexpr QRect unitRect(int row) {
    return QRect(508, kRowTop + row * kRowStep, 46, kRowHeight);
}
constexpr int kReadingRowTop = 284;
constexpr QRect readingLabel(int row) {
    return QRect(18, kReadingRowTop + row * 30, 72, kRowHeight);
}
constexpr QRect readingBox(int row, int width) {
    return QRect(92, kReadingRowTop + row * 30, width, kRowHeight);
}
// The two arrows share the end of the date row: the box starts at 92 and is 156 wide, so it ends
// at 248 where they begin. Their heights, 11 and 11, make up the row height of 22, and 156 + 18
// equals the 174 of the reading box above.
constexpr QRect kDateUpRect{248, kReadingRowTop + 30, 18, 11};
constexpr QRect kDateDownRect{248, kReadingRowTop + 30 + 11, 18, 11};

// The entries stand in the order of the Box values, because buildControls() and attachTooltips()
// use one index for the plan and for boxes_. The same order drives the tab chain and most of the
// Enter walk, so moving an entry means moving its Box value too.
const BoxPlan kBoxPlans[CustomerWindow::BoxCount] = {
    {"用户名称", leftLabel(0), leftBox(0), nullptr, "就是用户张三李四王二麻子的大号", false},
    {"用户地址", leftLabel(1), leftBox(1), nullptr, "用户地址中必需包含有已设置的村组名字样",
     false},
    {"用户编号", leftLabel(2), leftBox(2), nullptr,
     "用户编号是区分用户的重要标记,应避免重复或过\r\n于简单,可以是数字也可以是数字和英文字母组成",
     false},
    {"上期止码", leftLabel(3), leftBox(3), nullptr, "初次录入请将用户的表码填在本栏,新表请填0",
     false},
    {"抄表日期", leftLabel(4), leftBox(4), nullptr, "初次录入请将录入时日期或上次抄表日期填在本栏",
     false},
    {"民用占比", rightLabel(0), rightBox(0), "%",
     "普通民用户填100,商业用户填0,民商两合一用户根据需要填", false},
    {"月最低消费", rightLabel(1), rightBox(1), "元", "如果您没有实行用户最低消费制,不必理我＾＿＾",
     false},
    {"上期欠费", rightLabel(2), rightBox(2), nullptr, "初次录入时如果用户有欠费情况,请据实填写",
     false},
    {"民用气价", rightLabel(3), rightBox(3), "元/方",
     "商业用户可以不填,居民用户或民商两合一用户必需填", false},
    {"商用气价", rightLabel(4), rightBox(4), "元/方",
     "普通民用户可以不填,商业用户或民商两合一用户必需填", false},
    {"抄表人员", leftLabel(5), leftBox(5), nullptr, "对了,就是上门抄表那位", false},
    {"其他备注", leftLabel(6), leftBox(6), nullptr,
     "可以填写一些您认为很必要的东西,如电话号码等限25个汉字", false},
    {"月气损", rightLabel(5), rightBox(5), "方", "默认为系统设置的气损您可根据需要修改", false},
    {"本期止码", readingLabel(0), readingBox(0, 174), nullptr, "右击鼠标可小键盘输入数字哦!", true},
    {"抄录日期", readingLabel(1), readingBox(1, 156), nullptr,
     "为了更准确的计算滞纳金,请填写本次录入的实际日期, 鼠标点击\r\n"
     "后自动生成的是系统日期,如需修改请用键盘上的方向键移动光标",
     true},
    {"当前欠费", rightLabel(6), rightBox(6), nullptr, "就是到目前为止用户欠费金额", false},
};

// The event must be a key event, as the cast is unchecked. Both the main Return key and the Enter
// key of the number pad count.
bool isEnterKey(const QEvent* event) {
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QString shown(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A stored number as the boxes show it: single-precision fields with their own digits.
QString numberText(const QVariant& value) {
    // A float widened to double shows digits that were never typed: 2.3 would become 2.2999999523.
    // So it is turned into text while still a float.
    if (value.typeId() == QMetaType::Float)
        return numberToText(value.toFloat());
    return numberToText(value.toDouble());
}

// Like numberText(), but rounded first, in the field's own precision. The window uses it for the
// two money amounts, the previous arrears and the current balance.
QString rounded(const QVariant& value) {
    if (value.typeId() == QMetaType::Float)
        return numberToText(round2(value.toFloat()));
    return numberToText(round2(value.toDouble()));
}

// A stored date-time as text: the long date, with the time of day when it has one; empty when
// unset.
QString dateText(const QVariant& value) {
    const QDateTime dt = value.toDateTime();
    // An empty field converts to an invalid date-time, and a stored day zero counts as unset as
    // well; both leave the box blank.
    if (!dt.isValid() || isDayZero(dt))
        return QString();
    if (dt.time() == QTime(0, 0))
        return longDate(dt.date());
    return longDateTime(dt);
}

// An empty table has no current record, and neither has a position before the first or past the
// last one. The reading title asks this before it names a customer.
bool hasCurrentRecord(const TableEngine& engine) {
    return engine.recordCount() > 0 && !engine.atStart() && !engine.atEnd();
}

} // namespace

CustomerWindow::CustomerWindow(Session& session, Dialogs& dialogs, Clock& clock, WindowMode mode,
                               QWidget* parent)
    : QDialog(parent), session_(session), dialogs_(dialogs), clock_(clock), mode_(mode) {
    setModal(true);
    // Both style sheets go in with one call, since a second setStyleSheet() would replace the
    // first.
    setStyleSheet(balloonTipStyle(session_.tooltipFontName, kTooltipPointSize) +
                  boxBorderStyle(session_.backgroundColour, session_.textColour));
    setWindowTitle(kDesignCaption);
    buildControls();

    // The mode's one action button.
    switch (mode_) {
    case WindowMode::Add:
    case WindowMode::Insert:
        showOnlyActionButton(add_);
        break;
    case WindowMode::Modify:
        showOnlyActionButton(modify_);
        break;
    case WindowMode::Delete:
        showOnlyActionButton(delete_);
        break;
    case WindowMode::Search:
        showOnlyActionButton(search_);
        break;
    case WindowMode::Reading:
        showOnlyActionButton(reading_);
        break;
    default:
        // With no button to match, all five action buttons are hidden.
        showOnlyActionButton(nullptr);
        break;
    }
    // Comes last because it fills, hides and colours the controls that buildControls() has made.
    setUpCustomerWindow();
}

CustomerWindow::~CustomerWindow() {
    // The name lives in the session and would outlast the window; left there, the next reading
    // window would open with a title saying that this customer has just been read.
    session_.lastReadCustomerName.clear();
}

QPushButton* CustomerWindow::button(const QRect& rect, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setGeometry(rect);
    b->setAccessibleName(caption);
    // Enter belongs to the boxes; only a button made the default one takes it.
    b->setAutoDefault(false);
    return b;
}

void CustomerWindow::buildControls() {
    // Frames first, so that they lie below the controls they surround.
    basicFrame_ = new QGroupBox(QStringLiteral("基本资料"), this);
    basicFrame_->setGeometry(basicFrameRect);
    readingFrame_ = new QGroupBox(QStringLiteral("抄表资料"), this);
    readingFrame_->setGeometry(readingFrameRect);
    reminderFrame_ = new QGroupBox(QStringLiteral("友情提醒"), this);
    reminderFrame_->setGeometry(reminderFrameRect);
    navigationFrame_ = new QGroupBox(this);
    navigationFrame_->setGeometry(navigationFrameRect);
    navigationFrame_->setAccessibleName(QStringLiteral("翻页"));
    for (QGroupBox* f : {basicFrame_, readingFrame_, reminderFrame_})
        f->setAccessibleName(f->title());

    for (int i = 0; i < BoxCount; ++i) {
        const BoxPlan& plan = kBoxPlans[i];
        const QString caption = QString::fromUtf8(plan.caption);
        auto* label = new QLabel(caption, this);
        label->setGeometry(plan.labelRect);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new QLineEdit(this);
        edit->setGeometry(plan.boxRect);
        edit->setAccessibleName(caption);
        edit->installEventFilter(this);
        label->setBuddy(edit);
        labels_[i] = label;
        boxes_[i] = edit;
        if (plan.unit) {
            auto* unit = new QLabel(QString::fromUtf8(plan.unit), this);
            unit->setGeometry(unitRect((plan.boxRect.y() - kRowTop) / kRowStep));
            units_[i] = unit;
        }
    }
    boxes_[NewReadingBox]->setContextMenuPolicy(Qt::PreventContextMenu);

    dateUp_ = new QToolButton(this);
    dateUp_->setGeometry(kDateUpRect);
    dateUp_->setArrowType(Qt::UpArrow);
    dateUp_->setAccessibleName(QStringLiteral("隐藏日历"));
    dateUp_->setFocusPolicy(Qt::NoFocus);
    connect(dateUp_, &QToolButton::clicked, this, [this] { showCalendar(false); });
    dateDown_ = new QToolButton(this);
    dateDown_->setGeometry(kDateDownRect);
    dateDown_->setArrowType(Qt::DownArrow);
    dateDown_->setAccessibleName(QStringLiteral("显示日历"));
    dateDown_->setFocusPolicy(Qt::NoFocus);
    connect(dateDown_, &QToolButton::clicked, this, [this] { showCalendar(true); });

    reminder_ = new QLabel(this);
    reminder_->setGeometry(reminderLabelRect);
    reminder_->setWordWrap(true);
    reminder_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    reminder_->setAccessibleName(QStringLiteral("友情提醒"));
    reminder_->hide();

    previous_ = button(previousButtonRect, QStringLiteral("上一户"));
    next_ = button(nextButtonRect, QStringLiteral("下一户"));
    previous_->hide();
    next_->hide();
    connect(previous_, &QPushButton::clicked, this, &CustomerWindow::previousCustomer);
    connect(next_, &QPushButton::clicked, this, &CustomerWindow::nextCustomer);

    add_ = button(actionButtonRect, QStringLiteral("确认添加"));
    modify_ = button(actionButtonRect, QStringLiteral("确认修改"));
    delete_ = button(actionButtonRect, QStringLiteral("确认删除"));
    search_ = button(actionButtonRect, QStringLiteral("查    找"));
    reading_ = button(actionButtonRect, QStringLiteral("确  定"));
    connect(add_, &QPushButton::clicked, this, &CustomerWindow::addCustomerClicked);
    connect(modify_, &QPushButton::clicked, this, &CustomerWindow::modifyCustomerClicked);
    connect(delete_, &QPushButton::clicked, this, &CustomerWindow::deleteCustomerClicked);
    connect(search_, &QPushButton::clicked, this, &CustomerWindow::searchClicked);
    connect(reading_, &QPushButton::clicked, this, &CustomerWindow::readingClicked);

    back_ = button(backButtonRect, QStringLiteral("回主窗口"));
    connect(back_, &QPushButton::clicked, this, &CustomerWindow::returnToMainWindow);

    // Last, so that it lies above the controls it covers while it shows.
    calendar_ = new QCalendarWidget(this);
    calendar_->setGeometry(calendarRect);
    calendar_->setAccessibleName(QStringLiteral("日历"));
    calendar_->setSelectedDate(clock_.now().date());
    calendar_->hide();
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate day) {
        calendar_->setSelectedDate(day);
        boxes_[RecordDateBox]->setText(longDate(day));
    });

    // Tab reads the window as it stands: the basic data row by row, left box before right one,
    // then the reading boxes (抄录日期 last, followed by its calendar while that shows), the page
    // buttons and the buttons along the bottom. Enter keeps its own way through the boxes
    // (moveFocusFrom).
    std::array<QWidget*, BoxCount> byPlace{};
    std::copy(boxes_.begin(), boxes_.end(), byPlace.begin());
    std::stable_sort(byPlace.begin(), byPlace.end(), [](const QWidget* a, const QWidget* b) {
        const QRect ra = a->geometry();
        const QRect rb = b->geometry();
        return std::pair(ra.top(), ra.left()) < std::pair(rb.top(), rb.left());
    });
    QWidget* last = nullptr;
    const auto chain = [this, &last](QWidget* w) {
        if (last)
            setTabOrder(last, w);
        last = w;
    };
    for (QWidget* b : byPlace)
        chain(b);
    chain(calendar_);
    for (QWidget* b : {previous_, next_, add_, modify_, delete_, search_, reading_, back_})
        chain(b);
}

void CustomerWindow::showOnlyActionButton(QPushButton* action) {
    for (QPushButton* b : {add_, modify_, delete_, search_, reading_})
        b->setVisible(b == action);
}

// Keeps the label and the accessible name of the box the same when a mode gives the box another
// meaning.
void CustomerWindow::setBoxCaption(Box which, const QString& caption) {
    labels_[which]->setText(caption);
    boxes_[which]->setAccessibleName(caption);
}

// An empty text blanks the label, but the accessible name falls back to the general title so that
// the label is never nameless.
void CustomerWindow::setReminder(const QString& text) {
    reminder_->setText(shown(text));
    reminder_->setAccessibleName(text.isEmpty() ? QStringLiteral("友情提醒") : shown(text));
}

void CustomerWindow::applyColours() {
    const int background = session_.backgroundColour;
    const int text = session_.textColour;
    setBackgroundColour(this, background);
    for (QGroupBox* f : {basicFrame_, readingFrame_, reminderFrame_, navigationFrame_})
        setControlColours(f, background, text);
    for (int i = 0; i < BoxCount; ++i) {
        setControlColours(boxes_[i], background, text);
        setControlColours(labels_[i], background, text);
        if (units_[i])
            setControlColours(units_[i], background, text);
    }
    setControlColours(reminder_, background, text);
}

void CustomerWindow::attachTooltips() {
    setBalloonTip(this, kWindowTip);
    for (int i = 0; i < BoxCount; ++i) {
        const BoxPlan& plan = kBoxPlans[i];
        // In reading mode this leaves tips on two boxes, the new reading and the record date,
        // which are the ones filled in there.
        if (plan.always || mode_ != WindowMode::Reading)
            setBalloonTip(boxes_[i], QString::fromUtf8(plan.tip));
    }
    setBalloonTip(reminder_, kReminderTip);
}

// Places the window and prepares it for the current record. It runs from the constructor and after
// each move to another customer, so all its steps must bear repeating.
void CustomerWindow::setUpCustomerWindow() {
    // The layout is recorded once, at the design size and before the first apply(), because later
    // sizes are worked out from that record.
    if (!layout_.isRecorded()) {
        resize(designSize);
        layout_.record(this);
    }
    const QRect g = kCustomerWindowGeometry.read(session_.programFolder);
    // On the first run placed_ is still false, so the saved place is taken over in any case; later
    // the window moves only if the saved rectangle differs from the present one.
    if (!placed_ || g != QRect(pos(), size())) {
        move(g.topLeft());
        resize(g.size());
        // Called directly because resizeEvent() does not lay out the controls until placed_ is
        // set.
        layout_.apply(size());
    }
    // While placed_ is false, moveEvent() and resizeEvent() save nothing, which keeps the passing
    // design size out of the settings. The final rectangle is therefore saved here, and from then
    // on the events do it.
    if (!placed_) {
        kCustomerWindowGeometry.save(session_.programFolder, QRect(pos(), size()));
        placed_ = true;
    }

    applyColours();
    attachTooltips();
    reminder_->show();
    setUpMode();

    TableEngine& engine = session_.engine;
    const int count = engine.recordCount();
    const int number = engine.recordNumber();
    // These checks must follow setUpMode(), which shows both buttons in the modes that step
    // through customers. On record 1 of 5 the previous button goes again, on record 5 the next
    // one.
    if (number == count || engine.atEnd())
        next_->hide();
    if (number == 1 || engine.atStart())
        previous_->hide();
}

void CustomerWindow::setUpMode() {
    TableEngine& engine = session_.engine;
    const QString name = engine.read(ledger::用户名称).toString();
    const QString unitCaption = session_.unitName + kDesignCaption;

    switch (mode_) {
    case WindowMode::Add:
    case WindowMode::Insert:
        if (mode_ == WindowMode::Insert) {
            removeCloseBox();
            // The new customer starts with the village held in the session, so the clerk only
            // completes the address.
            boxes_[AddressBox]->setText(session_.insertionVillage);
            setWindowTitle(QStringLiteral("您选择将在用户 “") + name +
                           QStringLiteral("”前面插入新用户"));
        }
        if (!session_.unitName.isEmpty())
            setWindowTitle(unitCaption);
        setReminder(kAddReminder);
        // A new customer has no second reading, record date or balance yet. Hidden boxes are also
        // passed over by moveFocusFrom().
        for (Box b : {NewReadingBox, RecordDateBox, BalanceBox}) {
            labels_[b]->hide();
            boxes_[b]->hide();
        }
        dateUp_->hide();
        dateDown_->hide();
        setBoxCaption(PreviousReadingBox, QStringLiteral("当前止码"));
        // The share is shown in percent here, while the table holds it as a fraction; 100 means
        // wholly residential.
        boxes_[ShareBox]->setText(QStringLiteral("100"));
        boxes_[GasLossBox]->setText(numberToText(session_.monthlyGasLoss));
        readingFrame_->hide();
        navigationFrame_->hide();
        break;
    case WindowMode::Modify:
        setWindowTitle(QStringLiteral("您将要修改的是“") + name + QStringLiteral("”的信息"));
        // Readings are not changed in this mode: both boxes are disabled, and fillBoxes() puts
        // nothing into them.
        boxes_[NewReadingBox]->setEnabled(false);
        boxes_[PreviousReadingBox]->setEnabled(false);
        navigationFrame_->hide();
        fillBoxes();
        setReminder(kModifyReminder);
        previous_->show();
        next_->show();
        break;
    case WindowMode::Delete:
        fillBoxes();
        navigationFrame_->hide();
        setWindowTitle(QStringLiteral("您将要删除的是“") + name + QStringLiteral("”的信息"));
        previous_->show();
        next_->show();
        setReminder(QString());
        break;
    case WindowMode::Search:
        setReminder(kSearchReminder);
        // A search text may be a name or an address, so these units go. All three boxes have a
        // unit in kBoxPlans, so units_ is not null for them.
        for (Box b : {ShareBox, ResidentialPriceBox, CommercialPriceBox})
            units_[b]->clear();
        navigationFrame_->hide();
        break;
    case WindowMode::Reading: {
        fillBoxes();
        previous_->show();
        next_->show();
        setBoxCaption(ReadingDateBox, QStringLiteral("上次抄表"));
        const QString number = QString::number(engine.recordNumber());
        // Tested first: after the last customer of a walk there is no record, and the title must
        // not name one even though a customer has just been read.
        if (!hasCurrentRecord(engine)) {
            setWindowTitle(unitCaption);
        } else if (!session_.lastReadCustomerName.isEmpty()) {
            setWindowTitle(QStringLiteral("用户 “") + session_.lastReadCustomerName +
                           QStringLiteral("”已抄表成功,您即将对第") + number +
                           QStringLiteral("号用户 “") + name + QStringLiteral("” 的气表进行抄录"));
        } else {
            setWindowTitle(QStringLiteral("您即将对第") + number + QStringLiteral("号用户 “") +
                           name + QStringLiteral("” 的气表进行抄录"));
        }
        // Puts the cursor where the next number is typed, so that a walk through many customers
        // needs no mouse.
        boxes_[NewReadingBox]->setFocus();
        reading_->show();
        setReminder(kReadingReminder);
        break;
    }
    default:
        break;
    }
    // Follows the switch so that it picks up the title the mode has just set.
    setAccessibleName(windowTitle());
}

void CustomerWindow::fillBoxes() {
    const TableEngine& engine = session_.engine;
    const auto set = [this](Box b, const QString& text) { boxes_[b]->setText(text); };
    if (engine.atStart() || engine.atEnd()) {
        // No customer (past the last one of a reading walk): nothing to show; the reading date
        // stays for the next walk.
        for (int b = 0; b < BoxCount; ++b)
            if (!(mode_ == WindowMode::Reading && b == RecordDateBox))
                boxes_[b]->clear();
        return;
    }
    set(NameBox, engine.read(ledger::用户名称).toString());
    set(AddressBox, engine.read(ledger::用户地址).toString());
    set(NumberBox, engine.read(ledger::用户编号).toString());
    // The fraction becomes a percentage: a stored 0.35 is about 0.34999999 as a float and gives
    // 34.999999, which is why the product is rounded before it is shown.
    const QVariant share = engine.read(ledger::营占比);
    set(ShareBox, numberToText(round2(double(share.toFloat()) * 100)));
    set(MinimumBox, numberText(engine.read(ledger::月最低消费)));
    set(ArrearsBox, rounded(engine.read(ledger::上欠)));
    set(ResidentialPriceBox, numberText(engine.read(ledger::生价)));
    set(CommercialPriceBox, numberText(engine.read(ledger::营价)));
    set(ReaderBox, engine.read(ledger::管户员).toString());
    set(RemarkBox, engine.read(ledger::备2).toString());
    set(GasLossBox, numberText(engine.read(ledger::月气损)));
    set(BalanceBox, rounded(engine.read(ledger::用户欠费)));

    switch (mode_) {
    // The reading on record becomes the previous one as soon as a new one is typed, so the current
    // reading and date go into the "previous" boxes. The record date box is left alone, which
    // carries a typed date over to the next customer.
    case WindowMode::Reading:
        set(PreviousReadingBox, numberText(engine.read(ledger::本次表数)));
        set(ReadingDateBox, dateText(engine.read(ledger::本次日)));
        break;
    // Shows the record as it is stored, with the previous and the current reading each in its own
    // box, so the clerk sees what will be deleted.
    case WindowMode::Delete:
        set(PreviousReadingBox, numberText(engine.read(ledger::上次数)));
        set(NewReadingBox, numberText(engine.read(ledger::本次表数)));
        set(ReadingDateBox, dateText(engine.read(ledger::上次抄表日)));
        set(RecordDateBox, dateText(engine.read(ledger::本次日)));
        break;
    case WindowMode::Modify:
        set(ReadingDateBox, dateText(engine.read(ledger::上次抄表日)));
        set(RecordDateBox, dateText(engine.read(ledger::本次日)));
        break;
    default:
        break;
    }
}

// The previous button is shown before the move because leaving the first customer makes it usable;
// setUpCustomerWindow() hides again whichever button has nowhere to go.
void CustomerWindow::nextCustomer() {
    previous_->show();
    session_.engine.skip(1);
    setUpCustomerWindow();
}

void CustomerWindow::previousCustomer() {
    next_->show();
    // After a modification of name or address the first step back shows the same customer.
    if (session_.customerListChange == Session::CustomerListChange::Modified) {
        // Cancels out the step back below: from record 5 the engine goes to 6 and returns to 5.
        session_.engine.skip(1);
        // Makes the extra step happen once. Added is still not None, so returnToMainWindow() goes
        // on to ask for a new list.
        session_.customerListChange = Session::CustomerListChange::Added;
    }
    session_.engine.skip(-1);
    setUpCustomerWindow();
}

void CustomerWindow::returnToMainWindow() {
    add_->setDefault(false);
    session_.lastReadCustomerName.clear();
    // If the customer list changed, the two list files are removed and the session is switched to
    // ListRebuild. This is done before the signal, so that whoever receives it finds the new mode
    // in place.
    if (session_.customerListChange != Session::CustomerListChange::None) {
        removeFile(session_.file(QStringLiteral("zhk1")));
        removeFile(session_.file(QStringLiteral("zhk2")));
        session_.windowMode = WindowMode::ListRebuild;
    }
    finish(QDialog::Accepted);
    Q_EMIT backToMainWindow();
}

// Ends the dialog from within. While done() runs, finishing_ lets closeEvent() and reject()
// through, which otherwise refuse once the close box has been removed.
void CustomerWindow::finish(int result) {
    finishing_ = true;
    done(result);
    finishing_ = false;
}

void CustomerWindow::removeCloseBox() {
    closeBoxRemoved_ = true;
    // Without the customise hint the window system would add the default buttons again.
    const Qt::WindowFlags flags = (windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                                  ~Qt::WindowCloseButtonHint;
    // A window not yet shown, as when the constructor sets up insertion, can take its flags the
    // usual way.
    if (!isVisible()) {
        setWindowFlags(flags);
        return;
    }
    // Changing the flags of a shown dialog the usual way hides it, which would end its modal
    // loop: tell the window system directly.
    overrideWindowFlags(flags);
    // The native window exists only once it has been created, hence the check.
    if (QWindow* handle = windowHandle())
        handle->setFlags(flags);
}

void CustomerWindow::closeEvent(QCloseEvent* event) {
    // Taking the button away does not stop other close requests, such as a keyboard shortcut of
    // the window system, so these are turned down here.
    if (closeBoxRemoved_ && !finishing_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape in a dialog ends up here, so it needs the same barrier as closeEvent().
void CustomerWindow::reject() {
    if (closeBoxRemoved_ && !finishing_)
        return;
    QDialog::reject();
}

void CustomerWindow::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (placed_)
        kCustomerWindowGeometry.savePosition(session_.programFolder, pos());
}

void CustomerWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!placed_)
        return;
    // The layout follows each new size before the geometry is saved, so the controls keep up while
    // the user drags an edge.
    layout_.apply(size());
    kCustomerWindowGeometry.save(session_.programFolder, QRect(pos(), size()));
}

// --- keyboard, calendar and keypad ---

bool CustomerWindow::eventFilter(QObject* watched, QEvent* event) {
    // The position in boxes_ is also the Box value. Objects that are not boxes go to the base
    // class untouched.
    const auto it = std::find(boxes_.begin(), boxes_.end(), watched);
    if (it == boxes_.end())
        return QDialog::eventFilter(watched, event);
    const Box which = Box(it - boxes_.begin());

    switch (event->type()) {
    case QEvent::KeyPress:
        if (isEnterKey(event)) {
            enterPressedIn_ = watched;
            // Enter in a box does that box's step on release and nothing else: it never reaches
            // the window's default button, so only Enter on an action button posts.
            return true;
        }
        break;
    case QEvent::KeyRelease: {
        // A key held down sends repeated releases on some systems; counting them would make one
        // long press look like several keys.
        if (static_cast<QKeyEvent*>(event)->isAutoRepeat())
            break;
        // Counts the release of any key, not just Enter, and does so before enterReleased() looks
        // at the count, so the release of Enter itself is included.
        if (which == RemarkBox)
            ++remarkReleases_;
        else if (which == NewReadingBox)
            ++newReadingReleases_;
        // The press must have come from the same box. An Enter pressed elsewhere and released
        // here, after the focus moved, would otherwise skip this box.
        if (isEnterKey(event) && enterPressedIn_ == watched) {
            enterPressedIn_ = nullptr;
            enterReleased(which);
        }
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (which == NewReadingBox && mouse->button() == Qt::RightButton) {
            openDigitKeypad(boxes_[NewReadingBox]);
            // The press is used up, so the line edit neither moves its cursor nor drops its
            // selection.
            return true;
        }
        if (which == RecordDateBox && mouse->button() == Qt::LeftButton)
            dateBoxClicked();
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// Does the step that Enter stands for in each box: mostly on to the next box, and at the end of
// the walk on to the action button, where a further Enter posts.
void CustomerWindow::enterReleased(Box which) {
    const bool adding = mode_ == WindowMode::Add || mode_ == WindowMode::Insert;
    switch (which) {
    case NameBox:
        // A name is required only for a new customer: with the box empty, adding stays here, while
        // the other modes walk on.
        if (!boxes_[NameBox]->text().isEmpty())
            setReminder(kNameTypedReminder);
        else if (adding)
            return;
        moveFocusFrom(which);
        break;
    case RemarkBox:
        // One Enter in an untouched box gives a count of 1 and stays; a second Enter, or a typed
        // character before the first, gives 2 and moves on. The count then starts again from 0.
        if (remarkReleases_ < 2)
            return;
        remarkReleases_ = 0;
        if (adding) {
            add_->setDefault(true);
            add_->setFocus();
        } else {
            moveFocusFrom(which);
        }
        break;
    case NewReadingBox:
        if (newReadingReleases_ < 2)
            return;
        newReadingReleases_ = 0;
        moveFocusFrom(which);
        break;
    case RecordDateBox:
        // The date ends the reading walk. The button becomes default and takes the focus, so the
        // next Enter posts the reading.
        reading_->setDefault(true);
        reading_->setFocus();
        break;
    // Enter does nothing in these two. BalanceBox must not reach moveFocusFrom(), because the
    // value after it is BoxCount, which lies outside boxes_.
    case GasLossBox:
    case BalanceBox:
        break;
    default:
        moveFocusFrom(which);
        break;
    }
}

void CustomerWindow::moveFocusFrom(Box which) {
    const auto nextOf = [](Box b) {
        switch (b) {
        case RemarkBox:
            return NameBox;
        case NewReadingBox:
            return RecordDateBox;
        default:
            return Box(b + 1);
        }
    };
    // A box that cannot take the focus (disabled or hidden in this mode) is passed over.
    Box target = nextOf(which);
    // Walks on until a box can take the focus. In modify mode, Enter in NumberBox skips the
    // disabled PreviousReadingBox and lands in ReadingDateBox. The guard and the test against the
    // starting box end the loop if none is free.
    for (int guard = 0; guard < BoxCount && target != which; ++guard) {
        QLineEdit* candidate = boxes_[target];
        // isHidden() tells whether the box itself was hidden, so the test also works before the
        // window is on the screen, when isVisible() would be false for all boxes.
        if (candidate->isEnabled() && !candidate->isHidden())
            break;
        // The search stops at these two even if they cannot take the focus. For RecordDateBox this
        // also keeps it from going past the end of the array.
        if (target == RemarkBox || target == RecordDateBox)
            break;
        target = nextOf(target);
    }
    boxes_[target]->setFocus(Qt::OtherFocusReason);
}

// Clicks alternate: the first, third and fifth show the calendar, the second and fourth hide it.
void CustomerWindow::dateBoxClicked() {
    ++dateClicks_;
    showCalendar(dateClicks_ % 2 == 1);
}

void CustomerWindow::showCalendar(bool show) {
    if (show) {
        calendar_->show();
        calendar_->raise();
        // Opening the calendar already enters its selected day, so a user content with that day
        // needs no further click. Before a day is picked this is the clock's date from when the
        // window was built.
        boxes_[RecordDateBox]->setText(longDate(calendar_->selectedDate()));
    } else {
        calendar_->hide();
    }
}

// --- the action buttons ---

CustomerBoxes CustomerWindow::typedBoxes() const {
    CustomerBoxes b;
    b.name = boxes_[NameBox]->text();
    b.address = boxes_[AddressBox]->text();
    b.number = boxes_[NumberBox]->text();
    b.previousReading = boxes_[PreviousReadingBox]->text();
    b.readingDate = boxes_[ReadingDateBox]->text();
    b.residentialShare = boxes_[ShareBox]->text();
    b.monthlyMinimum = boxes_[MinimumBox]->text();
    b.previousArrears = boxes_[ArrearsBox]->text();
    b.residentialPrice = boxes_[ResidentialPriceBox]->text();
    b.commercialPrice = boxes_[CommercialPriceBox]->text();
    b.reader = boxes_[ReaderBox]->text();
    b.remark = boxes_[RemarkBox]->text();
    b.monthlyGasLoss = boxes_[GasLossBox]->text();
    b.newReading = boxes_[NewReadingBox]->text();
    b.recordDate = boxes_[RecordDateBox]->text();
    b.currentBalance = boxes_[BalanceBox]->text();
    return b;
}

// Turns a member of CustomerBoxes back into its box, so that the customer functions can name a box
// at fault without knowing the widgets. The pairs must match those in typedBoxes(); a member
// without a pair moves no focus.
void CustomerWindow::focusTypedBox(QString CustomerBoxes::*box) {
    using B = CustomerBoxes;
    static const std::pair<QString B::*, Box> boxes[] = {
        {&B::name, NameBox},
        {&B::address, AddressBox},
        {&B::number, NumberBox},
        {&B::previousReading, PreviousReadingBox},
        {&B::readingDate, ReadingDateBox},
        {&B::residentialShare, ShareBox},
        {&B::monthlyMinimum, MinimumBox},
        {&B::previousArrears, ArrearsBox},
        {&B::residentialPrice, ResidentialPriceBox},
        {&B::commercialPrice, CommercialPriceBox},
        {&B::reader, ReaderBox},
        {&B::remark, RemarkBox},
        {&B::monthlyGasLoss, GasLossBox},
        {&B::newReading, NewReadingBox},
        {&B::recordDate, RecordDateBox},
        {&B::currentBalance, BalanceBox},
    };
    for (const auto& [member, which] : boxes)
        if (member == box)
            boxes_[which]->setFocus();
}

// Carries out what a customer function asks for; fields left empty or false change nothing.
void CustomerWindow::apply(const CustomerOutcome& outcome) {
    if (!outcome.reminderText.isEmpty())
        setReminder(outcome.reminderText);
    if (!outcome.caption.isEmpty()) {
        setWindowTitle(outcome.caption);
        setAccessibleName(outcome.caption);
    }
    if (outcome.removeCloseBox)
        removeCloseBox();
    if (outcome.showNavigation) {
        previous_->show();
        next_->show();
    }
    // Clearing everything takes precedence. After an addition just the four boxes special to one
    // customer are emptied, so address, prices and reader remain for the next one.
    if (outcome.clearAllBoxes) {
        for (QLineEdit* b : boxes_)
            b->clear();
    } else if (outcome.clearAddedBoxes) {
        for (Box b : {NameBox, PreviousReadingBox, ArrearsBox, RemarkBox})
            boxes_[b]->clear();
    }
    if (outcome.focusName)
        boxes_[NameBox]->setFocus();
    // Comes after focusName, so a particular box wins if both are set.
    if (outcome.focusBox)
        focusTypedBox(outcome.focusBox);
    if (outcome.addedVillage)
        Q_EMIT villageAdded(*outcome.addedVillage);
}

void CustomerWindow::addCustomerClicked() {
    add_->setDefault(false);
    const std::optional<LedgerRecord> before =
        mode_ == WindowMode::Insert ? std::optional(ledger_.current()) : std::nullopt;
    apply(addCustomer(session_, typedBoxes(), before, dialogs_, clock_));
}

void CustomerWindow::modifyCustomerClicked() {
    apply(modifyCustomer(session_, ledger_.current(), typedBoxes(), dialogs_, clock_));
}

void CustomerWindow::deleteCustomerClicked() {
    apply(deleteCustomer(session_, ledger_.current(), dialogs_, clock_));
}

void CustomerWindow::searchClicked() {
    // The signal goes out only if the search reports success; otherwise the window stays as it is
    // for another try.
    if (searchCustomers(session_, typedBoxes(), dialogs_))
        Q_EMIT searchListReady();
}

void CustomerWindow::readingClicked() {
    ReadingBoxes typed;
    typed.name = boxes_[NameBox]->text();
    typed.newReading = boxes_[NewReadingBox]->text();
    typed.previousReading = boxes_[PreviousReadingBox]->text();
    typed.date = boxes_[RecordDateBox]->text();
    const ReadingOutcome outcome =
        postMeterReading(session_, ledger_.current(), typed, dialogs_, clock_);
    if (!outcome.reminderText.isEmpty())
        setReminder(outcome.reminderText);

    if (outcome.result == ReadingOutcome::Result::Refused) {
        // Back to the box at fault, ready to be typed over; the walk to "确  定" starts again.
        reading_->setDefault(false);
        QLineEdit* atFault = nullptr;
        if (outcome.focus == ReadingOutcome::Focus::DateBox)
            atFault = boxes_[RecordDateBox];
        else if (outcome.focus == ReadingOutcome::Focus::NewReadingBox)
            atFault = boxes_[NewReadingBox];
        if (atFault) {
            atFault->setFocus(Qt::OtherFocusReason);
            atFault->selectAll();
        }
        return;
    }
    reading_->setDefault(false);
    boxes_[NewReadingBox]->clear();
    repaint();
    if (outcome.result == ReadingOutcome::Result::WriteFailed) {
        finish(QDialog::Rejected);
        return;
    }
    // The pause lets the reader see the result; the window keeps painting but takes no input.
    if (session_.readingPauseMs > 0) {
        QEventLoop pause;
        QTimer::singleShot(session_.readingPauseMs, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
    session_.engine.skip(1);
    setUpCustomerWindow();
}

} // namespace vt
