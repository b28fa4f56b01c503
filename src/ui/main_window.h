#pragma once

#include "app/commands.h"
#include "app/ledger_cursor.h"
#include "customers/village_tree.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "session/window_mode.h"
#include "store/tree_cache.h"
#include "ui/main_window_host.h"

#include <QByteArray>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QPrinter>
#include <QPushButton>
#include <QRect>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QToolBar>
#include <QTreeView>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace vt {

struct Session;
class AnimatedCursorPlayer;
class VillageTreeModel;
class GridView;
class ReportTextBox;
class YearChartPage;
class Sheet;
struct LateFee;
class CounterController;
class BatchController;
class AccountsController;
class BrowserController;
class ReportsController;
class BackupsController;

// The loading label's text while the tree and the fee preview are made.
inline const QString kLoadingText = QStringLiteral("正在载入数据请稍候......");

// The hub after the login: banner, toolbar, village tree, the fee preview grid and the report
// text box, with every command of the system in its menus, toolbar and the tree's right-click
// menu.
//
// Commands: every command of the command table (app/command_table.h) has one QAction, shown in
// its menu, on its toolbar button (with the button's own caption as icon text) and in the tree
// menu. Only where the tree menu shows the command apart (another caption, or a step of its own)
// it has a second action there, which runs the command as chosen in the tree menu. A command has
// one handler (setCommandHandler) that every view runs, told where it was chosen, and one enable
// state for all its views (commandEnabled in app/main_preparation.h): a command without a
// handler is disabled, as are the commands the role may not use and, while a backup is viewed,
// the commands that change data.
//
// The commands' handlers are in the controllers of ui/controllers/, one per subsystem, which the
// window makes and owns; they reach the window through MainWindowHost. The window keeps what is
// its own: its controls and their layout, the tree, the fee preview and the report text box they
// show, the tray and the closing.
//
// Village tree: a QTreeView over a VillageTreeModel. Selections made by the user (mouse or
// keyboard) emit treeItemChosen; selections made by the program (selectTreeValue, a right click)
// do not.
class MainWindow : public QMainWindow, public MainWindowHost {
    Q_OBJECT
public:
    // Design rectangles of the controls inside the window; prepare() lays out several of them
    // anew from the screen size.
    static constexpr QRect bannerRect{0, 0, 885, 48};
    static constexpr QRect toolbarRect{8, 8, 784, 28};
    static constexpr QRect treeRect{0, 50, 88, 233};
    static constexpr QRect gridRect{92, 50, 608, 376};
    static constexpr QRect reportRect{96, 72, 440, 376};
    static constexpr QRect remarksRect{368, 16, 408, 24};
    static constexpr QRect loadingRect{304, 184, 240, 48};
    static constexpr QRect lateFeeRect{288, 424, 416, 152};
    static constexpr QRect owingButtonRect{616, 144, 48, 24};
    static constexpr QRect prepaidButtonRect{615, 176, 48, 24};
    static constexpr QRect nextPageButtonRect{704, 464, 80, 32};
    static constexpr int gridRows = 12;
    static constexpr int gridColumns = 7;

    // The toolbar's buttons by the index the toolbar reports (odd indices are separators).
    enum ToolbarIndex {
        RefreshButton = 0,
        AddCustomerButton = 2,
        MonthReadingButton = 4,
        PaymentButton = 6,
        PrintButton = 8,
        FullListButton = 10,
        TemporaryBackupButton = 12,
        CloseButton = 14,
    };

    // `loginWindow` is hidden while the window prepares itself (it may be nullptr).
    MainWindow(Session& session, Dialogs& dialogs, Clock& clock, QWidget* loginWindow = nullptr);
    ~MainWindow() override;

    // Everything the window does when a login opens it, up to the reminders and the tree.
    void prepare();

    QLabel* banner() const { return banner_; }
    QToolBar* toolbar() const { return toolbar_; }
    QTreeView* tree() const { return tree_; }
    VillageTreeModel* treeModel() const { return treeModel_; }
    GridView* grid() const { return grid_; }
    ReportTextBox* reportBox() const { return report_; }
    // The general ledger's tabs over the report text box, and the chart of its second tab; the
    // page is made when the tabs are first shown (nullptr before).
    QTabBar* ledgerTabs() const { return ledgerTabs_; }
    YearChartPage* yearChartPage() const { return yearChart_; }
    QLabel* remarksLabel() const { return remarks_; }
    QLabel* loadingLabel() const { return loading_; }
    QLabel* lateFeeLabel() const { return lateFee_; }
    QPushButton* owingButton() const { return owing_; }
    QPushButton* prepaidButton() const { return prepaid_; }
    QPushButton* nextPageButton() const { return nextPage_; }
    QMenu* treeMenu() const { return treeMenu_; }
    // A toolbar button by its index; nullptr for a separator or an index out of range.
    QAction* toolbarButton(int index) const;
    // A menu command by its path of captions, e.g. {"资料打印", "列出清单", "全部清单"}; the
    // captions may come with or without their mnemonic marks ("资料打印(&D)").
    QAction* menuCommand(const QStringList& path) const;

    // ---- commands ----
    // Every action of the command: the one its menu item and toolbar button show, and the tree
    // menu's own where it has one; a command only in the tree menu has just that.
    QList<QAction*> actionsFor(CommandId id) const;
    // The command a menu item, toolbar button or tree-menu item shows; nullopt for any other.
    std::optional<CommandId> commandOf(const QAction* action) const;
    // Where an action runs its command as chosen.
    std::optional<CommandPlace> placeOf(const QAction* action) const;
    // Gives the command its operation; every view of it then runs `handler` and is enabled by
    // the command's rule. An empty handler takes the operation away again.
    void setCommandHandler(CommandId id, CommandHandler handler) override;
    bool hasCommandHandler(CommandId id) const;
    // The command's one enable state, shared by all its views.
    bool isCommandEnabled(CommandId id) const;
    // Applies the enable rule anew to every command; run it after the role or the history mode
    // (the session's viewed backup) changed.
    void updateCommandStates() override;
    // Runs the command's handler as if chosen at `place`; nothing when the command is disabled.
    void runCommand(CommandId id, CommandPlace place);
    // True while the animated cursor "123.ani" plays on the window's controls.
    bool animatedCursorActive() const { return cursorPlayer_ != nullptr; }
    QSystemTrayIcon* trayIcon() const { return tray_.get(); }

    // ---- village tree ----
    // Replaces the tree's items; nothing is selected afterwards.
    void setTreeItems(const QList<TreeCacheItem>& items) override;
    QList<TreeCacheItem> treeItems() const override;
    // The tree's whole content for the cache "sxk"; nullopt when the tree has no items.
    std::optional<QByteArray> treeContent() const override;
    // Appends a village item (value −1) at the end of the top level; its index.
    QModelIndex addVillageItem(const QString& name) override;
    // Removes an item of the tree with its children; false for an invalid index.
    bool removeTreeItem(const QModelIndex& index) override;
    // Selects the first item whose value is `recordNumber` and shows it, without the steps of a
    // user's selection; with no such item nothing stays selected. True when an item was found.
    bool selectTreeValue(int recordNumber);
    // The value of the selected item: a record number, −1 for a village; 0 with no selection.
    int selectedTreeValue() const override;

    // ---- the fee preview ----
    // Makes record `recordNumber` the current record and the return position, computes its late
    // fee and shows its fee preview.
    void selectCustomer(int recordNumber) override;
    // Lays out the fee preview of the ledger's current record in the grid.
    void showFeePreview() override;
    // Shows a receipt (or any bill sheet) in the grid.
    void showSheet(const Sheet& sheet) override;

    // ---- the report text box ----
    // Puts the report text box in the grid's place with `text`: the grid, "下 一 页" and (unless
    // `keepLateFee`) the late-fee explanation hidden, the box at the tree's right edge with a
    // vertical scroll bar. 打印开始 then prints the text.
    void showReport(const QString& text, bool keepLateFee) override;
    // The grid back in its place (a customer or village picked in the tree, a receipt shown).
    void showGrid() override;
    // True while the report text box, or the chart of the general ledger's second tab, stands in
    // the grid's place.
    bool reportShown() const override;
    // 刷新显示: the ledger opened anew, the tree (rebuilt in list-rebuild mode), the return
    // position selected.
    void refreshMainWindow() override;
    // The search lists of the fee preview's two search cells.
    const CustomerSearchLists& searchLists() const { return searchLists_; }

    // 关闭程序 and the toolbar's close button: the closing procedure with packing, then the end.
    void closeProgram();
    // The window minimised: the tray icon with its balloon, and the window hidden.
    void minimiseToTray();
    // A double click on the tray icon: the window back, the icon gone.
    void restoreFromTray();

Q_SIGNALS:
    // The run is over: the program ends with exit code 0.
    void endRequested();
    // The user selected a tree item with the mouse or the keyboard (not the program); `value` is
    // its record number, −1 for a village (a village is expanded first).
    void treeItemChosen(int value);
    // A double click on a tree item.
    void treeItemActivated(int value);
    // A right click on the tree: the clicked item has been selected (without treeItemChosen) and
    // the tree menu pops up; its commands then work on this item.
    void treeContextRequested(int value);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- MainWindowHost: the rest of what the controllers reach (main_window_host.h) ----
    Session& session() override { return session_; }
    Dialogs& dialogs() override { return dialogs_; }
    Clock& clock() override { return clock_; }
    LedgerCursor& ledger() override { return ledger_; }
    QWidget* dialogParent() override { return this; }
    void applyColours() override;
    void setCaption(const QString& caption) override { setWindowTitle(caption); }
    void clearSearchLists() override { searchLists_.clear(); }
    QModelIndex selectedTreeItem() const override;
    // the fee preview (main_window_preview.cpp)
    void showLateFee(const LateFee& fee) override;
    void showCurrentCustomer() override;
    void showReturnPosition() override;
    void blankFeePreview() override;
    void showSheetNow(const Sheet& sheet) override;
    const Sheet& gridSheet() const override;
    void hidePreview() override;
    void runHidden(const std::function<void()>& work) override;
    // the report text box, its buttons, the lists and the printer (main_window_report_box.cpp)
    void setReportText(const QString& text) override;
    void clearReport() override;
    QString reportText() const override;
    QFont reportFont() const override;
    void showNextPage() override;
    void hideNextPage() override;
    void onNextPage(std::function<void()> handler) override;
    void showListButtons() override;
    // the general ledger's tabs (main_window_ledger_tabs.cpp)
    void showLedgerTabs(YearSource year) override;
    std::function<void(QPrinter&)> shownChartPrinting() override;
    // Opens the table browser modally on the list the window mode names (the reading and
    // arrears reminders, the owing and prepaid lists, the search results, the reorder list); the
    // session's window mode is `mode` while it is open and returns to what it was afterwards.
    void openReminderList(WindowMode mode) override;
    QPrinter& printer() override;

    // A view of command `id` that runs it as chosen at `place`.
    QAction* addView(const QString& caption, CommandId id, CommandPlace place);
    QAction* commandAction(CommandId id) const;
    void registerOwnHandlers();
    // The controllers, in the order they give their commands their handlers; the tree's events
    // go to the counter's, the grid's to the search cells.
    void makeControllers();

    void buildControls();
    void buildMenus();
    void buildToolbar();
    void buildTreeMenu();
    void loadAnimatedCursor();
    void layOutControls();
    void showReminders();
    void showTreeAndPreview();
    void loadTree();
    void buildTree();
    void onTreeSelectionChanged();
    void onTreeRightClick(const QPoint& viewportPos, const QPoint& globalPos);
    void putSearchHints();
    // The general ledger's tabs (main_window_ledger_tabs.cpp): one chosen, and both taken away
    // with the report text box back in its whole place.
    void buildLedgerTabs();
    void onLedgerTabChosen(int index);
    void hideLedgerTabs();
    bool yearChartShown() const;
    void clearGrid();
    // The fee preview's two search cells (main_window_preview.cpp).
    void onGridCellChanged(int row, int column);
    void onGridEdited(int row, int column, const QString& text);
    void searchCustomer(int row, const QString& text);
    void showRemarks();
    // The help over `over`, this window when none is given.
    void showHelp(WindowMode mode, QWidget* over = nullptr);
    void runClosingProcedure(bool viaCloseCommand);
    void endProgram();

    Session& session_;
    LedgerCursor ledger_{session_};
    Dialogs& dialogs_;
    Clock& clock_;
    QWidget* loginWindow_ = nullptr;

    struct View {
        CommandId id;
        CommandPlace place;
    };
    QHash<const QAction*, View> views_;
    std::array<QList<QAction*>, kCommandCount> actions_;
    std::array<CommandHandler, kCommandCount> handlers_;

    QWidget* surface_ = nullptr;
    QLabel* banner_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QTreeView* tree_ = nullptr;
    VillageTreeModel* treeModel_ = nullptr;
    // Set while the program itself changes the tree's selection.
    bool programSelection_ = false;
    GridView* grid_ = nullptr;
    CustomerSearchLists searchLists_;
    std::unique_ptr<QPrinter> printer_;
    ReportTextBox* report_ = nullptr;
    QTabBar* ledgerTabs_ = nullptr;
    YearChartPage* yearChart_ = nullptr;
    // The chart's source until the chart is made from it; the report text box's place before
    // the tabs took their strip of it; the list buttons shown on the tab 总帐.
    YearSource yearSource_;
    QRect reportPlace_;
    bool owingShown_ = false;
    bool prepaidShown_ = false;
    QLabel* remarks_ = nullptr;
    QLabel* loading_ = nullptr;
    QLabel* lateFee_ = nullptr;
    QPushButton* owing_ = nullptr;
    QPushButton* prepaid_ = nullptr;
    QPushButton* nextPage_ = nullptr;
    QMenu* treeMenu_ = nullptr;
    QList<QAction*> toolbarSlots_;

    AnimatedCursorPlayer* cursorPlayer_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> tray_;
    bool prepared_ = false;
    bool closed_ = false;

    // Made last and so gone first: their handlers use the window's parts.
    std::unique_ptr<CounterController> counter_;
    std::unique_ptr<BatchController> batch_;
    std::unique_ptr<AccountsController> accounts_;
    std::unique_ptr<BrowserController> browser_;
    std::unique_ptr<ReportsController> reports_;
    std::unique_ptr<BackupsController> backups_;
};

} // namespace vt
