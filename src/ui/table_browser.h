#pragma once

#include "app/ledger_cursor.h"
#include "platform/dialogs.h"
#include "reports/grd_file.h"
#include "session/window_mode.h"
#include "sheet/sheet_source.h"

#include <QDialog>
#include <QRect>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QScrollBar;

namespace vt {

struct Session;
class FrozenPanes;
class GridView;
class ListTableSource;

// The table browser ("表格"): one list table in a grid, with its totals row, to total, rearrange,
// save as a grid file, export as a spreadsheet and, in reorder mode, to write the edited customer
// ids back into the ledger. The session's window mode, set by the opening command, tells it which
// list it shows.
//
// The grid reads the list table only for the rows in view, so a list of a hundred thousand
// customers opens at once; an edit writes through to the list table. Once a grid file is opened,
// the grid holds that file's content instead and edits only change the grid.
class TableBrowser : public QDialog {
    Q_OBJECT
public:
    // `mainWindow`: its left and top, with `bannerHeight` added to the top, place the window the
    // first time (later it returns where it was left).
    TableBrowser(Session& session, Dialogs& dialogs, QWidget* mainWindow = nullptr,
                 int bannerHeight = 0);
    ~TableBrowser() override;

    WindowMode mode() const { return mode_; }
    GridView* grid() const { return grid_; }
    FrozenPanes* frozenPanes() const { return frozen_; }
    QScrollBar* positionBar() const { return positionBar_; }
    QMenuBar* menuBar() const { return menuBar_; }
    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* editMenu() const { return editMenu_; }
    QMenu* finishMenu() const { return finishMenu_; }
    // A menu item by its path of captions, e.g. {"&E.编辑", "&S.显示比例", "&1. 50%"}.
    QAction* menuItem(const QStringList& path) const;
    // What the grid shows: the list table, or the opened grid file.
    const SheetSource& content() const { return *content_; }
    std::shared_ptr<SheetSource> sharedContent() const { return content_; }
    bool showsGridFile() const { return showsGridFile_; }
    bool isModified() const { return modified_; }
    const QString& gridFileName() const { return gridFileName_; }
    int headerRows() const { return headerRows_; }
    int headerColumns() const { return headerColumns_; }
    // The text of the last selection tooltip.
    const QString& selectionTip() const { return selectionTip_; }
    // The grid's layout as a grid file keeps it.
    GridLayout gridLayout() const;

    // "&V.生成打印表格" lays the grid out as a print table; it is enabled once a handler is set.
    void setPrintTableHandler(std::function<void(TableBrowser&)> handler);

    // The menu operations.
    void openGridFileCommand();
    void saveGridFileAsCommand();
    void exportSpreadsheetCommand();
    void setHeaderRows();
    void setHeaderColumns();
    // 50, 100 or 200 percent; 0 fits the columns to the width ("等宽").
    void setZoom(int percent);
    void updateLedgerIdsCommand();
    // The closing steps; false when the window stays open (Cancel, or a save that did not
    // happen). They run once, however the window is closed.
    bool closeBrowser();
    // The separate scroll bar at position p (1 … 10000).
    void scrollToPosition(int p);
    // The balloon with the sum of the selected cells (or the text of a single one).
    void showSelectionSum();

Q_SIGNALS:
    // The ledger was re-sorted by the edited ids: the main window refreshes.
    void ledgerReordered();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public Q_SLOTS:
    void reject() override;

private:
    void buildMenus();
    void buildControls();
    void applyColours();
    void place(QWidget* mainWindow, int bannerHeight);
    void bindListTable();
    void showContent(std::shared_ptr<SheetSource> source, const QList<int>& widths);
    bool askToSaveChanges();
    GridSaveResult saveToCurrentName();
    void onEditFinished();
    void applyFixedHeaders();

    Session& session_;
    LedgerCursor ledger_{session_};
    Dialogs& dialogs_;
    WindowMode mode_ = WindowMode::None;
    GridView* grid_ = nullptr;
    FrozenPanes* frozen_ = nullptr;
    QScrollBar* positionBar_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* zoomMenu_ = nullptr;
    QMenu* finishMenu_ = nullptr;
    QAction* printTableAction_ = nullptr;
    std::function<void(TableBrowser&)> printTableHandler_;

    std::shared_ptr<ListTableSource> list_;
    std::shared_ptr<SheetSource> content_;
    bool showsGridFile_ = false;
    bool modified_ = false;
    QString gridFileName_;
    int headerRows_ = 0;
    int headerColumns_ = 0;
    int lastSelectionRow_ = 0;
    QString selectionTip_;
    QFont baseFont_;
    bool placed_ = false;
    bool closed_ = false;
};

} // namespace vt
