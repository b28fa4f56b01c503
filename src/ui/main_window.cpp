/*
 * Builds the main window's controls and command actions, prepares the session's data, and turns
 * user input into signals and handler calls. The constructor makes the menus first because the
 * toolbar and tree menu reuse their actions. A triggered action goes through runCommand, which
 * checks the enable rule before it calls the registered handler. Tree clicks leave as signals
 * carrying the item's value, while programSelection_ keeps the program's own selection changes
 * silent. prepare() opens the ledger, shows the window and only then lets its position be saved.
 * Both ways of closing meet in runClosingProcedure, which works once, and then in endProgram.
 */
#include "ui/main_window.h"

#include "app/command_table.h"
#include "app/login.h"
#include "app/main_preparation.h"
#include "app/startup.h"
#include "backup/closing_procedure.h"
#include "billing/bill_sheet.h"
#include "billing/late_fee.h"
#include "reports/general_ledger.h"
#include "session/program_settings.h"
#include "session/session.h"
#include "session/village_groups.h"
#include "store/customer_ledger.h"
#include "store/program_files.h"
#include "store/tree_cache.h"
#include "ui/ani_cursor.h"
#include "ui/balloon_tips.h"
#include "ui/colors.h"
#include "ui/controllers/accounts_controller.h"
#include "ui/controllers/backups_controller.h"
#include "ui/controllers/batch_controller.h"
#include "ui/controllers/browser_controller.h"
#include "ui/controllers/counter_controller.h"
#include "ui/controllers/reports_controller.h"
#include "ui/grid/grid_view.h"
#include "ui/help_window.h"
#include "ui/pictures.h"
#include "ui/qt_dialogs.h"
#include "ui/report_text_box.h"
#include "ui/village_tree_model.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace vt {

namespace {

const int kTooltipPointSize = 18;

const QString kGridTooltip =
    QStringLiteral("用户名称或用户编号栏输入相应内容后\r\n敲回车或在旁边点鼠标可找到相关客户");
const QString kTreeTooltip = QStringLiteral("右击用户姓名可插入用户、取消抄表、取消交费");

const QString kTrayTooltip = QStringLiteral("请双击鼠标");
const QString kTrayBalloonTitle = QStringLiteral("亲爱的用户");
const QString kTrayBalloonText = QStringLiteral("请记住我在这儿,叫醒我请双击");

// The remarks and late-fee labels stand out from the background: dark grey on the two light
// backgrounds, light grey on any other.
int contrastColour(int background) {
    // Each value has three equal bytes, so the channel order does not matter: 16777215 is
    // 0xFFFFFF, 15527148 is 0xECECEC and 6316128 is 0x606060. The match is exact, so a background
    // of 0xFFFFFE already gets the light text.
    return background == 16777215 || background == 15527148 ? 6316128 : 15527148;
}

// An empty optional leaves that half of the palette as it was, so a caller can change the
// background without touching the text, or the reverse.
void setColours(QWidget* widget, std::optional<int> background, std::optional<int> text) {
    QPalette palette = widget->palette();
    // All three groups are set, so that the widget keeps its colours while its window is inactive
    // or the widget is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (background) {
            const QColor colour = colorFromBgr(*background);
            // Different widgets paint from different roles: labels and plain widgets from Window,
            // item views and text boxes from Base, buttons from Button. Setting the three alike
            // lets one helper serve them all.
            palette.setColor(group, QPalette::Window, colour);
            palette.setColor(group, QPalette::Base, colour);
            palette.setColor(group, QPalette::Button, colour);
        }
        if (text) {
            const QColor colour = colorFromBgr(*text);
            palette.setColor(group, QPalette::WindowText, colour);
            palette.setColor(group, QPalette::Text, colour);
            palette.setColor(group, QPalette::ButtonText, colour);
        }
    }
    widget->setPalette(palette);
    // A plain child widget does not paint its Window colour unless this flag is set; the palette
    // alone would have no visible effect on it.
    if (background)
        widget->setAutoFillBackground(true);
}

// A label that shows a result keeps its text as its accessible name.
void setResultText(QLabel* label, const QString& text, const QString& nameWhenEmpty) {
    label->setText(text);
    label->setAccessibleName(text.isEmpty() ? nameWhenEmpty : text);
}

} // namespace

MainWindow::MainWindow(Session& session, Dialogs& dialogs, Clock& clock, QWidget* loginWindow)
    : QMainWindow(nullptr), session_(session), dialogs_(dialogs), clock_(clock),
      loginWindow_(loginWindow) {
    setWindowTitle(kStoredMainCaption);
    setAccessibleName(windowTitle());
    setWindowIcon(appIcon());
    setStyleSheet(balloonTipStyle(session_.tooltipFontName, kTooltipPointSize));
    buildControls();
    // The menus make the commands' actions, which the toolbar and the tree menu then show.
    buildMenus();
    buildToolbar();
    buildTreeMenu();
    // No handler was registered while the actions were made, so their first enabled state was
    // worked out without one. Registering a handler works that state out again, which is why this
    // can follow the building of the menus.
    registerOwnHandlers();
    // F1 in this window and in every window opened from it shows the user guide over that window.
    new HelpKey([this](QWidget* window) { showHelp(WindowMode::UserGuide, window); }, this);
    // The controllers get a reference to this window and the grid's signals are connected here, so
    // the controls and actions must already exist.
    makeControllers();
    clearGrid();
    // The dialogs stand over this window whenever no other is active, also while it is hidden.
    if (auto* qtDialogs = dynamic_cast<QtDialogs*>(&dialogs_))
        qtDialogs->setParent(this);
}

// Defaulted here and not in the header, because destroying the owned controllers needs their
// complete types, which this file includes.
MainWindow::~MainWindow() = default;

// ---- controls and commands ----

void MainWindow::buildControls() {
    // The parent of the controls that are placed by coordinates. Their positions count from its
    // top left corner, which lies below the menu bar.
    surface_ = new QWidget(this);
    setCentralWidget(surface_);

    banner_ = new QLabel(surface_);
    banner_->setGeometry(bannerRect);
    banner_->setPixmap(QPixmap::fromImage(bannerPicture(bannerRect.width())));
    banner_->setAccessibleName(QStringLiteral("横幅图片"));

    toolbar_ = new QToolBar(surface_);
    toolbar_->setGeometry(toolbarRect);
    toolbar_->setIconSize(QSize(20, 20));
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar_->setAccessibleName(QStringLiteral("工具栏"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);

    buildTree();

    report_ = new ReportTextBox(surface_);
    report_->setGeometry(reportRect);
    buildLedgerTabs();

    // The grid lies above the report text box.
    grid_ = new GridView(surface_);
    grid_->setGeometry(gridRect);
    grid_->setAccessibleName(QStringLiteral("气费预览"));
    // The late-fee explanation lies over the grid from its own top down: the sheet's rows end
    // there, so that neither text is drawn over the other whatever the screen's size.
    grid_->setRowAreaHeight(lateFeeRect.top() - gridRect.top());

    remarks_ = new QLabel(surface_);
    remarks_->setGeometry(remarksRect);
    setResultText(remarks_, QString(), QStringLiteral("备注"));

    loading_ = new QLabel(surface_);
    loading_->setGeometry(loadingRect);
    loading_->setAlignment(Qt::AlignCenter);
    setResultText(loading_, kLoadingText, kLoadingText);
    loading_->hide();

    lateFee_ = new QLabel(surface_);
    lateFee_->setGeometry(lateFeeRect);
    lateFee_->setWordWrap(true);
    lateFee_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lateFee_->setAttribute(Qt::WA_TranslucentBackground);
    // It lies over the grid; while it shows nothing, clicks go through to the grid.
    lateFee_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setResultText(lateFee_, QString(), QStringLiteral("滞纳金说明"));

    // Makes a button that starts hidden. The explicit hide() matters: Qt does not show such a
    // child together with its window, so it appears only when code shows it.
    const auto button = [this](const QString& caption, const QRect& rect) {
        auto* b = new QPushButton(caption, surface_);
        b->setGeometry(rect);
        b->setAccessibleName(caption);
        b->hide();
        return b;
    };
    owing_ = button(QStringLiteral("欠费户"), owingButtonRect);
    prepaid_ = button(QStringLiteral("预存户"), prepaidButtonRect);
    nextPage_ = button(QStringLiteral("下 一 页"), nextPageButtonRect);
    // The lists the general ledger writes.
    connect(owing_, &QPushButton::clicked, this,
            [this] { openReminderList(WindowMode::OwingList); });
    connect(prepaid_, &QPushButton::clicked, this,
            [this] { openReminderList(WindowMode::PrepaidList); });
}

// Makes one action and records it twice: by action, for commandOf and placeOf, and by command, so
// that a state change reaches every action of that command. The place is fixed here and is what
// the handler receives on each trigger.
QAction* MainWindow::addView(const QString& caption, CommandId id, CommandPlace place) {
    auto* action = new QAction(caption, this);
    views_.insert(action, View{id, place});
    // The id is used directly as an index, so the command ids must run from 0 to kCommandCount -
    // 1.
    actions_[size_t(id)] << action;
    connect(action, &QAction::triggered, this, [this, id, place] { runCommand(id, place); });
    action->setEnabled(commandEnabled(session_, id, hasCommandHandler(id)));
    return action;
}

// The command's one action, made with its menu item; its toolbar button and, where the tree menu
// shows it alike, its tree-menu item show the same action.
QAction* MainWindow::commandAction(CommandId id) const {
    // The first action is the menu's because buildMenus runs before the toolbar and the tree menu.
    // A toolbar command must therefore also have a menu row, since buildToolbar uses the result
    // directly.
    const QList<QAction*>& views = actions_[size_t(id)];
    return views.isEmpty() ? nullptr : views.first();
}

// Follows each row's caption path, making the menus that do not exist yet. For a path A, B, C the
// loop finds or makes menu A and its submenu B, and C becomes the item. A path needs at least two
// captions, since an item is added to a menu and never to the bar itself.
void MainWindow::buildMenus() {
    for (const CommandRow& row : commandTable()) {
        if (!row.inMenu())
            continue;
        const QStringList path = row.menuPath();
        // A row has one separator to place: before the first submenu it has to create inside a
        // menu, or else before its own item.
        bool separatorPending = row.menu.separatorBefore;
        QMenu* menu = nullptr;
        for (qsizetype level = 0; level + 1 < path.size(); ++level) {
            const QList<QAction*> items = menu ? menu->actions() : menuBar()->actions();
            QMenu* submenu = nullptr;
            for (QAction* item : items)
                if (item->menu() && plainCaption(item->text()) == path[level])
                    submenu = item->menu();
            if (!submenu && !menu) {
                // The menu bar's menus show their Alt letter; screen readers say the caption.
                submenu = menuBar()->addMenu(menuTitle(path[level]));
                submenu->setAccessibleName(path[level]);
            } else if (!submenu) {
                // The separator stands before the submenu this row opens.
                if (std::exchange(separatorPending, false))
                    menu->addSeparator();
                submenu = menu->addMenu(path[level]);
            }
            menu = submenu;
        }
        // Still pending when the row opened no new submenu below the bar, so the separator belongs
        // directly before the item.
        if (separatorPending)
            menu->addSeparator();
        menu->addAction(addView(path.last(), row.id, CommandPlace::Menu));
    }
}

namespace {

// The rows of the commands a place shows (`shown`), in that place's order (`place`).
template <typename Place>
QList<const CommandRow*> rowsInOrder(bool (CommandRow::*shown)() const, Place place) {
    QList<const CommandRow*> rows;
    for (const CommandRow& row : commandTable())
        if ((row.*shown)())
            rows << &row;
    // std::sort does not keep the order of equal elements, so two rows with the same place could
    // appear in either order; places should be distinct.
    std::sort(rows.begin(), rows.end(),
              [&place](const CommandRow* a, const CommandRow* b) { return place(*a) < place(*b); });
    return rows;
}

} // namespace

void MainWindow::buildToolbar() {
    const QList<const CommandRow*> buttons =
        rowsInOrder(&CommandRow::onToolbar, [](const CommandRow& row) { return row.toolbar.slot; });
    for (const CommandRow* row : buttons) {
        // Fills unused slots with separators, so that an index in toolbarSlots_ equals the slot
        // number. With buttons in slots 0, 1 and 3, the list holds two entries when slot 3 comes
        // up; one separator becomes entry 2 and the button entry 3.
        while (toolbarSlots_.size() < row->toolbar.slot)
            toolbarSlots_ << toolbar_->addSeparator();
        QAction* action = commandAction(row->id);
        // The button's caption, which may be shorter than the menu item's; the menu keeps the
        // action's text and, without the picture, its look.
        const QString caption = row->toolbar.caption.toString();
        action->setIconText(caption);
        action->setToolTip(caption);
        action->setIcon(toolbarIcon(row->toolbar.icon));
        action->setIconVisibleInMenu(false);
        toolbar_->addAction(action);
        toolbarSlots_ << action;
    }
}

void MainWindow::buildTreeMenu() {
    treeMenu_ = new QMenu(this);
    treeMenu_->setAccessibleName(QStringLiteral("用户菜单"));
    const QList<const CommandRow*> items = rowsInOrder(
        &CommandRow::inTreeMenu, [](const CommandRow& row) { return row.treeMenu.position; });
    for (const CommandRow* item : items) {
        const CommandRow& row = *item;
        if (row.treeMenu.separatorBefore)
            treeMenu_->addSeparator();
        // The menu's action is shared only when the caption is the same and the row has no step of
        // its own for the tree menu. A shared action reports CommandPlace::Menu even when chosen
        // from the tree menu; an action made here reports CommandPlace::TreeMenu, so a handler can
        // tell them apart.
        const bool sameAsMenu =
            row.inMenu() && !row.treeMenu.ownStep && row.treeMenu.caption == row.menuCaption();
        treeMenu_->addAction(
            sameAsMenu ? commandAction(row.id)
                       : addView(row.treeMenu.caption.toString(), row.id, CommandPlace::TreeMenu));
    }
}

// The index is the slot number from the command table. An index out of range and a slot filled by
// a separator both give nullptr.
QAction* MainWindow::toolbarButton(int index) const {
    if (index < 0 || index >= toolbarSlots_.size() || toolbarSlots_[index]->isSeparator())
        return nullptr;
    return toolbarSlots_[index];
}

// Goes down one menu level per caption. An empty path gives nullptr, and a path that ends on a
// submenu gives the action that opens it.
QAction* MainWindow::menuCommand(const QStringList& path) const {
    QList<QAction*> actions = menuBar()->actions();
    QAction* found = nullptr;
    for (const QString& caption : path) {
        found = nullptr;
        for (QAction* action : actions) {
            if (!action->isSeparator() && plainCaption(action->text()) == plainCaption(caption)) {
                found = action;
                break;
            }
        }
        if (!found)
            return nullptr;
        // An item without a submenu leaves an empty list, so a path that goes on past it finds
        // nothing and gives nullptr.
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

void MainWindow::registerOwnHandlers() {
    setCommandHandler(CommandId::CloseProgram, [this](CommandPlace) { closeProgram(); });
    setCommandHandler(CommandId::UserGuide,
                      [this](CommandPlace) { showHelp(WindowMode::UserGuide); });
    setCommandHandler(CommandId::About, [this](CommandPlace) { showHelp(WindowMode::About); });
}

void MainWindow::makeControllers() {
    // Made before the tree's signals are connected, because the slots below use counter_ without
    // checking it.
    counter_ = std::make_unique<CounterController>(*this);
    connect(this, &MainWindow::treeItemChosen, this,
            [this](int value) { counter_->onTreeChosen(value); });
    connect(this, &MainWindow::treeItemActivated, this,
            [this](int value) { counter_->onTreeActivated(value); });
    connect(this, &MainWindow::treeContextRequested, this,
            [this](int value) { counter_->onTreeContext(value); });
    connect(grid_, &GridView::currentCellChanged, this, &MainWindow::onGridCellChanged);
    connect(grid_, &GridView::editingFinished, this, &MainWindow::onGridEdited);
    batch_ = std::make_unique<BatchController>(*this);
    accounts_ = std::make_unique<AccountsController>(*this);
    browser_ = std::make_unique<BrowserController>(*this);
    reports_ = std::make_unique<ReportsController>(*this);
    backups_ = std::make_unique<BackupsController>(*this);
}

QList<QAction*> MainWindow::actionsFor(CommandId id) const {
    return actions_[size_t(id)];
}

std::optional<CommandId> MainWindow::commandOf(const QAction* action) const {
    const auto it = views_.constFind(action);
    // Actions that addView did not make, such as separators and submenu titles, are not in the map
    // and give no value.
    return it == views_.constEnd() ? std::nullopt : std::optional(it->id);
}

std::optional<CommandPlace> MainWindow::placeOf(const QAction* action) const {
    const auto it = views_.constFind(action);
    return it == views_.constEnd() ? std::nullopt : std::optional(it->place);
}

// Replaces any earlier handler of the command. An empty handler takes the command back to the
// state of having none.
void MainWindow::setCommandHandler(CommandId id, CommandHandler handler) {
    handlers_[size_t(id)] = std::move(handler);
    // Must follow the assignment, because the enable rule asks hasCommandHandler and would
    // otherwise judge the old handler.
    const bool enabled = isCommandEnabled(id);
    for (QAction* action : actions_[size_t(id)])
        action->setEnabled(enabled);
}

bool MainWindow::hasCommandHandler(CommandId id) const {
    return bool(handlers_[size_t(id)]);
}

bool MainWindow::isCommandEnabled(CommandId id) const {
    return commandEnabled(session_, id, hasCommandHandler(id));
}

// The enable rule reads the session, but the actions hold only its last result. Code that changes
// session data the rule depends on has to call this afterwards.
void MainWindow::updateCommandStates() {
    for (int i = 0; i < kCommandCount; ++i) {
        const bool enabled = isCommandEnabled(CommandId(i));
        for (QAction* action : actions_[size_t(i)])
            action->setEnabled(enabled);
    }
}

void MainWindow::runCommand(CommandId id, CommandPlace place) {
    // Asked again at the moment of use, since an action's enabled state is only as fresh as its
    // last update.
    if (!isCommandEnabled(id))
        return;
    // A copy: the handler may replace itself.
    const CommandHandler handler = handlers_[size_t(id)];
    handler(place);
}

// ---- preparation ----

void MainWindow::prepare() {
    // 1. Tooltips take the balloon style (set with the window); the grid's search tip.
    setBalloonTip(grid_, kGridTooltip);
    // 2. The animated cursor of the program folder.
    loadAnimatedCursor();
    // 4. The page settings the grid prints with.
    session_.printSettings = readPrintSettings(session_.programFolder);
    // 5. Colours.
    applyColours();
    // 7. Role restrictions (and the history mode): every command's enable rule.
    updateCommandStates();
    // 8. Month folders for the daily archives.
    makeMonthFolders(session_.programFolder);
    // 9.–10. Size, place and layout.
    layOutControls();
    const WindowGeometry place = mainWindowPosition(session_.programFolder);
    // This move is not written back to the settings, because prepared_ is still false when it
    // happens.
    move(place.left, place.top);
    // 11. Caption.
    setWindowTitle(mainWindowCaption(session_));
    setAccessibleName(windowTitle());
    // 12. The login window's part is over.
    if (loginWindow_)
        loginWindow_->hide();
    // 6., 13. The ledger: created when missing, upgraded when older.
    if (openAndPrepareLedger(session_) == PrepareLedgerResult::CreateFailed) {
        // The window has not been shown yet, so a failure ends the run with just this message. The
        // return is needed because endProgram only asks the event loop to stop and comes back
        // here.
        dialogs_.inform(kLedgerCreateFailedMessage);
        endProgram();
        return;
    }
    // 14.
    show();
    report_->clearReport();
    // From here on moveEvent saves the window's position.
    prepared_ = true;
    // 15.–16.
    showReminders();
    // 17.–18.
    showTreeAndPreview();
    setBalloonTip(tree_, kTreeTooltip);
    setBalloonTip(remarks_, remarks_->text());
}

void MainWindow::applyColours() {
    const int background = session_.backgroundColour;
    const int text = session_.textColour;
    setColours(surface_, background, std::nullopt);
    setColours(toolbar_, background, std::nullopt);
    for (QWidget* w : {static_cast<QWidget*>(tree_), static_cast<QWidget*>(grid_),
                       static_cast<QWidget*>(loading_), static_cast<QWidget*>(report_)})
        setColours(w, background, text);
    setColours(remarks_, background, contrastColour(background));
    // The late-fee label gets no background, since it lies over the grid and a filled one would
    // cover the rows beneath it.
    setColours(lateFee_, std::nullopt, contrastColour(background));
    // Each cell carries its own text colour, which the grid's palette does not change, so the
    // sheet is made anew. This replaces whatever sheet the grid was showing.
    clearGrid();
}

void MainWindow::clearGrid() {
    Sheet empty = billSheetLayout();
    // Rows and columns of a sheet count from 1, so both loops include the upper bound.
    for (int row = 1; row <= empty.rows(); ++row)
        for (int column = 1; column <= empty.columns(); ++column)
            empty.cell(row, column).textColour = session_.textColour;
    grid_->setSheet(empty);
}

void MainWindow::loadAnimatedCursor() {
    // The qualifier is needed: inside the class the plain name means this method, which hides the
    // free function.
    const std::optional<AnimatedCursor> cursor =
        vt::loadAnimatedCursor(session_.file(kAnimatedCursorFile));
    if (!cursor)
        return; // the platform's cursor stays
    cursorPlayer_ = new AnimatedCursorPlayer(*cursor, this);
    if (loginWindow_)
        cursorPlayer_->addWidget(loginWindow_);
    for (QWidget* w : {static_cast<QWidget*>(lateFee_), static_cast<QWidget*>(grid_),
                       static_cast<QWidget*>(tree_), static_cast<QWidget*>(toolbar_),
                       static_cast<QWidget*>(report_), static_cast<QWidget*>(owing_),
                       static_cast<QWidget*>(prepaid_), static_cast<QWidget*>(nextPage_)})
        cursorPlayer_->addWidget(w);
    cursorPlayer_->start();
}

// Sizes follow the screen, with fractions cut off. On a 1024 by 768 screen the window becomes 870
// by 652, the tree 204 wide and the list area 537 high. The grid would be 716 wide, but only 870 -
// 204 = 666 remain beside the tree, so it gets 666.
void MainWindow::layOutControls() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize(1024, 768);
    const double w = size.width();
    const double h = size.height();
    // Must come first, because the widths of the grid, banner and toolbar are taken from width()
    // below.
    resize(int(w * 0.85), int(h * 0.85));

    const int treeWidth = int(w * 0.2);
    const int listHeight = int(h * 0.7);
    tree_->setGeometry(0, treeRect.top(), treeWidth, listHeight);
    // The grid keeps to the window: 70 % of the screen's width would reach past its right edge.
    const int gridWidth = qMin(int(w * 0.7), width() - treeWidth);
    grid_->setGeometry(treeWidth, gridRect.top(), gridWidth, listHeight);
    report_->setGeometry(treeWidth, grid_->y(), listHeight, listHeight);
    // Qt holds back the resize event of a hidden window until it is shown, so the banner and
    // toolbar are fitted here as well as in resizeEvent.
    banner_->setGeometry(0, 0, width(), bannerRect.height());
    banner_->setPixmap(QPixmap::fromImage(bannerPicture(width())));
    toolbar_->setGeometry(toolbarRect.left(), toolbarRect.top(), width(), toolbarRect.height());
}

void MainWindow::showReminders() {
    // Reading reminder.
    const int due = makeReadingReminderList(session_, clock_.now());
    // The grid and the report box stay out of the way during the reminders; showTreeAndPreview
    // shows both again.
    grid_->hide();
    clearGrid();
    report_->hide();
    // With a count of 0 there is neither a message nor a list. Otherwise windowMode is set before
    // the list opens, as it also is for the arrears list below.
    if (due > 0) {
        session_.windowMode = WindowMode::ReadingReminder;
        dialogs_.inform(kReadingReminderMessage);
        openReminderList(WindowMode::ReadingReminder);
    }
    // Arrears reminder.
    report_->clearReport();
    report_->hide();
    const int owing = makeArrearsReminderList(session_);
    grid_->hide();
    if (owing > 0) {
        dialogs_.inform(kArrearsReminderMessage, kArrearsReminderTitle);
        session_.windowMode = WindowMode::ArrearsReminder;
        openReminderList(WindowMode::ArrearsReminder);
    }
}

void MainWindow::showTreeAndPreview() {
    report_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    report_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree_->show();
    report_->show();
    grid_->show();
    // The order of the two raises matters: the grid must cover the report box, and the late-fee
    // text must then lie above the grid.
    grid_->raise();
    lateFee_->raise();
    nextPage_->hide();
    loadTree();
    // At start no customer is current: the preview shows its labels with empty values.
    ledger_.moveTo(0);
    showLateFee(computeLateFee(session_, ledger_.current(), clock_.now()));
    showFeePreview();
    // Comes last because it adds the hints to the sheet the grid already holds; a sheet set later
    // would remove them.
    putSearchHints();
}

void MainWindow::loadTree() {
    loading_->show();
    loading_->raise();
    setTreeItems(loadOrBuildVillageTree(session_));
    loading_->hide();
}

void MainWindow::putSearchHints() {
    // Works on a copy and hands it back, so the grid takes the change through setSheet like any
    // other sheet.
    Sheet sheet = grid_->sheet();
    // A sheet with fewer than four rows or two columns is left unchanged.
    if (sheet.rows() < 4 || sheet.columns() < 2)
        return;
    vt::putSearchHints(sheet);
    grid_->setSheet(sheet);
}

// ---- village tree ----

void MainWindow::buildTree() {
    tree_ = new QTreeView(surface_);
    treeModel_ = new VillageTreeModel(tree_);
    tree_->setModel(treeModel_);
    tree_->setGeometry(treeRect);
    tree_->setHeaderHidden(true);
    // Every row is one line high: the view need not measure 100,000 rows.
    tree_->setUniformRowHeights(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setAccessibleName(QStringLiteral("村组"));
    // Mouse events of an item view arrive at its viewport, so a filter on the tree itself would
    // not see the right clicks.
    tree_->viewport()->installEventFilter(this);
    // setModel gives the view a new selection model, so this connection must come after it and
    // would have to be made again if the model were replaced.
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { onTreeSelectionChanged(); });
    // The first click of a double click may already have changed the selection, in which case
    // treeItemChosen goes out before treeItemActivated.
    connect(tree_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT treeItemActivated(treeModel_->value(index));
    });
}

void MainWindow::setTreeItems(const QList<TreeCacheItem>& items) {
    // Selection signals arrive while this call is still running, so onTreeSelectionChanged sees
    // the flag and stays silent. The guard puts the previous value back on every way out, which
    // also keeps nested uses right.
    const QScopedValueRollback guard(programSelection_, true);
    treeModel_->setItems(items);
}

QList<TreeCacheItem> MainWindow::treeItems() const {
    return treeModel_->items();
}

// An empty tree gives no value instead of an empty serialised one, so the closing procedure can
// tell the two apart.
std::optional<QByteArray> MainWindow::treeContent() const {
    if (treeModel_->isEmpty())
        return std::nullopt;
    return serializeTree(treeModel_->items());
}

QModelIndex MainWindow::addVillageItem(const QString& name) {
    const QScopedValueRollback guard(programSelection_, true);
    return treeModel_->addVillage(name);
}

bool MainWindow::removeTreeItem(const QModelIndex& index) {
    // Removing the selected item changes the selection: that is not the user's choice.
    const QScopedValueRollback guard(programSelection_, true);
    return treeModel_->removeItem(index);
}

// Selects without emitting treeItemChosen, so a caller that wants the customer shown must do that
// itself. When the value is not found the old selection is cleared, so the tree does not go on
// marking another item.
bool MainWindow::selectTreeValue(int recordNumber) {
    const QScopedValueRollback guard(programSelection_, true);
    const QModelIndex found = treeModel_->findValue(recordNumber);
    if (!found.isValid()) {
        tree_->selectionModel()->clearSelection();
        return false;
    }
    tree_->selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect);
    tree_->scrollTo(found);
    return true;
}

QModelIndex MainWindow::selectedTreeItem() const {
    const QModelIndexList selected = tree_->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

// Gives 0 when nothing is selected.
int MainWindow::selectedTreeValue() const {
    const QModelIndexList selected = tree_->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? 0 : treeModel_->value(selected.first());
}

// Passes on only the user's own choice: changes made under programSelection_ and a selection that
// has become empty emit nothing.
void MainWindow::onTreeSelectionChanged() {
    if (programSelection_)
        return;
    const QModelIndexList selected = tree_->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // The buttons are hidden before the signal goes out, so a receiver of treeItemChosen can show
    // them again for the new item.
    nextPage_->hide();
    owing_->hide();
    prepaid_->hide();
    const int value = treeModel_->value(selected.first());
    // An item with the value -1 is also opened, and its value is still sent on like any other.
    if (value == -1)
        tree_->expand(selected.first());
    Q_EMIT treeItemChosen(value);
}

// Selects the clicked item under the guard, so a right click does not count as choosing it. A
// click on empty space keeps the selection there was.
void MainWindow::onTreeRightClick(const QPoint& viewportPos, const QPoint& globalPos) {
    const QModelIndex clicked = tree_->indexAt(viewportPos);
    if (clicked.isValid()) {
        const QScopedValueRollback guard(programSelection_, true);
        tree_->selectionModel()->setCurrentIndex(clicked, QItemSelectionModel::ClearAndSelect);
    }
    // Sent before the menu opens, so the receiver can bring the commands' states up to date for
    // this item. With nothing selected the menu opens without the signal.
    if (!tree_->selectionModel()->selectedIndexes().isEmpty())
        Q_EMIT treeContextRequested(selectedTreeValue());
    treeMenu_->popup(globalPos);
}

// The session stays in the given help mode after the call. Without a window in `over` the help
// stands over this one.
void MainWindow::showHelp(WindowMode mode, QWidget* over) {
    session_.windowMode = mode;
    showHelpWindow(mode, session_.programFolder, session_.backgroundColour, session_.textColour,
                   over ? over : this);
}

// ---- tray, place, closing ----

void MainWindow::minimiseToTray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return; // without a notification area the window just stays minimised
    if (!tray_) {
        tray_ = std::make_unique<QSystemTrayIcon>(windowIcon());
        tray_->setToolTip(kTrayTooltip);
        connect(tray_.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::DoubleClick)
                        restoreFromTray();
                });
    }
    tray_->show();
    // The balloon belongs to the tray icon, so the icon has to be shown first.
    tray_->showMessage(kTrayBalloonTitle, kTrayBalloonText, QSystemTrayIcon::Information);
    hide();
}

void MainWindow::restoreFromTray() {
    showNormal();
    raise();
    activateWindow();
    tray_.reset();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Skips the move made during preparation, and moves while the window is minimised or hidden,
    // when its coordinates may not be a place to restore it to.
    if (prepared_ && !isMinimized() && isVisible())
        saveMainWindowPosition(session_.programFolder, x(), y());
}

// Redraws the banner at the new width and does not stretch the old picture. The tree, grid and
// report box keep the sizes that layOutControls gave them.
void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    banner_->setGeometry(0, 0, width(), bannerRect.height());
    banner_->setPixmap(QPixmap::fromImage(bannerPicture(width())));
    toolbar_->setGeometry(toolbarRect.left(), toolbarRect.top(), width(), toolbarRect.height());
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The test of tray_ keeps a window that is already in the tray from being sent there again.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !tray_)
        // Hiding inside the state change confuses some window managers: after it.
        QTimer::singleShot(0, this, [this] {
            // The window may have been restored before the timer fired, so its state is checked
            // again.
            if (isMinimized())
                minimiseToTray();
        });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_->viewport()) {
        const QEvent::Type type = event->type();
        // Double clicks are included, so that a fast second right click does not reach the view
        // and activate the item.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) {
                // The view would select the item on the press as if the user chose it; the right
                // click selects it itself, on the release.
                if (type == QEvent::MouseButtonRelease)
                    onTreeRightClick(mouse->position().toPoint(),
                                     mouse->globalPosition().toPoint());
                // Keeps the event from the view, for the press and the double click as well as the
                // release.
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::runClosingProcedure(bool viaCloseCommand) {
    if (closed_)
        return;
    // Set before the procedure starts, so a second close request that arrives while one of its
    // dialogs is open returns at once and does not run it again.
    closed_ = true;
    closingProcedure(session_, viaCloseCommand, treeContent(), dialogs_, clock_);
}

void MainWindow::closeProgram() {
    runClosingProcedure(true);
    endProgram();
}

// Closing by the window's frame. The procedure gets false to tell it from the close command, and
// finishes before the event is accepted.
void MainWindow::closeEvent(QCloseEvent* event) {
    runClosingProcedure(false);
    event->accept();
    endProgram();
}

// Listeners of endRequested run before the exit is asked for. exit(0) only makes the event loop
// return, so control comes back to the caller, which must not go on working with the window.
void MainWindow::endProgram() {
    tray_.reset();
    hide();
    Q_EMIT endRequested();
    QCoreApplication::exit(0);
}

} // namespace vt
