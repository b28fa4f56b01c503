#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QByteArray>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRect>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <optional>

namespace vt {

struct Session;
struct TreeCacheItem;
class AnimatedCursorPlayer;

// The hub after the login: banner, toolbar, village tree, the fee preview grid and the report
// text box, with every command of the system in its menus, toolbar and the tree's right-click
// menu. A command whose operation is not available is shown disabled; so are the commands the
// role may not use.
class MainWindow : public QMainWindow {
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
    QTreeWidget* tree() const { return tree_; }
    QTableWidget* grid() const { return grid_; }
    QTextEdit* reportBox() const { return report_; }
    QLabel* remarksLabel() const { return remarks_; }
    QLabel* loadingLabel() const { return loading_; }
    QLabel* lateFeeLabel() const { return lateFee_; }
    QPushButton* owingButton() const { return owing_; }
    QPushButton* prepaidButton() const { return prepaid_; }
    QPushButton* nextPageButton() const { return nextPage_; }
    QMenu* treeMenu() const { return treeMenu_; }
    // A toolbar button by its index; nullptr for a separator or an index out of range.
    QAction* toolbarButton(int index) const;
    // A menu command by its path of captions, e.g. {"资料打印", "列出清单", "全部清单"}.
    QAction* menuCommand(const QStringList& path) const;
    // True when the role of the run may use the command (menus, toolbar, tree menu).
    bool roleAllows(const QAction* command) const;
    // True while the animated cursor "123.ani" plays on the window's controls.
    bool animatedCursorActive() const { return cursorPlayer_ != nullptr; }
    QSystemTrayIcon* trayIcon() const { return tray_.get(); }

    // The tree's whole content for the cache; nullopt when the tree has no items.
    std::optional<QByteArray> treeContent() const;

    // 关闭程序 and the toolbar's close button: the closing procedure with packing, then the end.
    void closeProgram();
    // The window minimised: the tray icon with its balloon, and the window hidden.
    void minimiseToTray();
    // A double click on the tray icon: the window back, the icon gone.
    void restoreFromTray();

Q_SIGNALS:
    // The run is over: the program ends with exit code 0.
    void endRequested();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Handler = std::function<void()>;

    // A command with the operation it runs; without one it stays disabled.
    QAction* addCommand(QMenu* menu, const QString& caption, Handler handler = {});
    QAction* addToolbarButton(int index, const QString& caption, const QIcon& icon,
                              Handler handler = {});
    void updateEnabled(QAction* command);

    void buildControls();
    void buildMenus();
    void buildToolbar();
    void buildTreeMenu();
    void applyColours();
    void loadAnimatedCursor();
    void layOutControls();
    void applyRoleRestrictions();
    void showReminders();
    void showTreeAndPreview();
    void loadTree();
    void putSearchHints();
    void clearGrid();
    // Opens the table browser on the list the window mode names (the reading and arrears
    // reminders, the owing and prepaid lists). The table browser is a window of its own that is
    // not part of the program yet; until it is, the list stays in its file.
    void openReminderList(qint16 mode);
    void showHelp(int mode);
    void runClosingProcedure(bool viaCloseCommand);
    void endProgram();

    Session& session_;
    Dialogs& dialogs_;
    Clock& clock_;
    QWidget* loginWindow_ = nullptr;

    struct Command {
        bool available = false; // the command has its operation
        bool roleDenied = false;
    };
    QHash<const QAction*, Command> commands_;

    QWidget* surface_ = nullptr;
    QLabel* banner_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QTextEdit* report_ = nullptr;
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
};

} // namespace vt
