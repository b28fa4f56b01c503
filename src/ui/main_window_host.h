#pragma once

#include "app/commands.h"
#include "reports/year_at_a_glance.h"
#include "session/window_mode.h"
#include "store/tree_cache.h"

#include <QByteArray>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <functional>
#include <optional>

class QFont;
class QPrinter;
class QWidget;

namespace vt {

class Clock;
class Dialogs;
class LedgerCursor;
class Sheet;
struct LateFee;
struct Session;

// What the main window's controllers (ui/controllers/) reach of the window. A controller gives
// its commands their handlers here and works through these calls; it never touches the window's
// widgets. MainWindow is the one host of the program; a test may stand in for it.
class MainWindowHost {
public:
    using CommandHandler = std::function<void(CommandPlace)>;

    virtual ~MainWindowHost() = default;

    // ---- what every command works with ----
    virtual Session& session() = 0;
    virtual Dialogs& dialogs() = 0;
    virtual Clock& clock() = 0;
    virtual LedgerCursor& ledger() = 0;
    // The window, as the owner of the dialogs, windows and progress a command opens.
    virtual QWidget* dialogParent() = 0;
    // The printer of the window's pages, set up from the session's print settings at first use.
    virtual QPrinter& printer() = 0;

    // ---- commands ----
    // Gives command `id` its handler (see MainWindow::setCommandHandler).
    virtual void setCommandHandler(CommandId id, CommandHandler handler) = 0;
    // The commands' enable rule applied anew (the role or the viewed backup changed).
    virtual void updateCommandStates() = 0;

    // ---- the window ----
    // 刷新显示: the ledger opened anew, the tree (rebuilt in list-rebuild mode), the return
    // position shown.
    virtual void refreshMainWindow() = 0;
    // The session's colours applied to the window's controls.
    virtual void applyColours() = 0;
    virtual void setCaption(const QString& caption) = 0;
    // Opens the table browser modally on the list the window mode names.
    virtual void openReminderList(WindowMode mode) = 0;
    // The fee preview's search lists forgotten: the next search fills them from the ledger.
    virtual void clearSearchLists() = 0;

    // ---- the fee preview ----
    // Makes `recordNumber` the current record and the return position and shows its preview.
    virtual void selectCustomer(int recordNumber) = 0;
    virtual void showLateFee(const LateFee& fee) = 0;
    // The fee preview of the ledger's current record in the grid.
    virtual void showFeePreview() = 0;
    // The current record's late fee and fee preview.
    virtual void showCurrentCustomer() = 0;
    // The ledger on the return position, its late fee and fee preview, its tree item selected.
    virtual void showReturnPosition() = 0;
    // The preview's values blanked, its labels kept.
    virtual void blankFeePreview() = 0;
    // A receipt (or any bill sheet) in the grid.
    virtual void showSheet(const Sheet& sheet) = 0;
    // The same, painted at once: a walk that shows one receipt after another keeps the event
    // loop from painting.
    virtual void showSheetNow(const Sheet& sheet) = 0;
    // The sheet the grid shows.
    virtual const Sheet& gridSheet() const = 0;
    // The grid and the late-fee explanation hidden (a window opens in their place).
    virtual void hidePreview() = 0;
    // Hides the preview and the window, runs `work`, and shows them again.
    virtual void runHidden(const std::function<void()>& work) = 0;

    // ---- the report text box ----
    // The report text box in the grid's place with `text` (see MainWindow::showReport).
    virtual void showReport(const QString& text, bool keepLateFee) = 0;
    // The grid back in the report text box's place.
    virtual void showGrid() = 0;
    virtual bool reportShown() const = 0;
    virtual void setReportText(const QString& text) = 0;
    virtual void clearReport() = 0;
    virtual QString reportText() const = 0;
    virtual QFont reportFont() const = 0;
    // "下 一 页" shown (and raised) or hidden; `handler` runs whenever it is clicked.
    virtual void showNextPage() = 0;
    virtual void hideNextPage() = 0;
    virtual void onNextPage(std::function<void()> handler) = 0;
    // The "欠费户" and "预存户" buttons shown over the general ledger.
    virtual void showListButtons() = 0;
    // The year at a glance of the general ledger's second tab, worked out when first asked for.
    using YearSource = std::function<YearAtAGlance()>;
    // Tabs over the report text box as it stands: "总帐" (the box) and "全年图表", the chart of
    // what `year` gives when that tab is first shown. The next report or the grid takes them
    // away again.
    virtual void showLedgerTabs(YearSource year) = 0;
    // What 打印开始 prints while a chart stands in the grid's place (the tab 全年图表 chosen): a
    // job for the print preview; empty while no chart is shown.
    virtual std::function<void(QPrinter&)> shownChartPrinting() = 0;

    // ---- the village tree ----
    virtual void setTreeItems(const QList<TreeCacheItem>& items) = 0;
    virtual QList<TreeCacheItem> treeItems() const = 0;
    // The tree's whole content for the cache "sxk"; nullopt when the tree has no items.
    virtual std::optional<QByteArray> treeContent() const = 0;
    virtual QModelIndex addVillageItem(const QString& name) = 0;
    virtual bool removeTreeItem(const QModelIndex& index) = 0;
    // The selected item (its text is the caption, its parent the village it lies in); an
    // invalid index with no selection.
    virtual QModelIndex selectedTreeItem() const = 0;
    // The value of the selected item: a record number, −1 for a village; 0 with no selection.
    virtual int selectedTreeValue() const = 0;
};

} // namespace vt
