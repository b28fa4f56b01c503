/*
 * Shows one list, chosen by the session's window mode, in an editable grid with menus, a selection
 * sum and a separate position bar. The constructor makes the controls first, because the menus and
 * colours are put on them, then places the window and binds the list table. Content reaches the
 * grid through showContent(), which also wires the new selection to the sum. The header counts and
 * the zoom are kept as state here and end in applyFixedHeaders(), so the frozen panes follow each
 * change of either.
 */
#include "ui/table_browser.h"

#include "customers/id_reorder.h"
#include "platform/numbers.h"
#include "reports/list_table_source.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/program_files.h"
#include "ui/frozen_panes.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/sheet_model.h"
#include "ui/proportional_layout.h"
#include "ui/window_colours.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace vt {

namespace {

const QString kCaption = QStringLiteral("表格");
const QString kHeaderRowsPrompt = QStringLiteral("请输入表头行数:");
const QString kHeaderRowsTitle = QStringLiteral("表头行数设置");
const QString kHeaderColumnsPrompt = QStringLiteral("请输入表头列数:");
const QString kHeaderColumnsTitle = QStringLiteral("表头列数设置");
const QString kPositionBarName = QStringLiteral("表格位置");

// Every column starts 32 mm wide.
constexpr int kColumnWidth = 320;
// The background while none is configured: red 0, green 136, blue 255 (as BGR).
constexpr int kDefaultBackground = 0xFF8800;
// The position bar keeps this fixed scale whatever the number of rows; scrollToPosition() converts
// a position to a row.
constexpr int kScrollPositions = 10000;

// The default rectangle is empty because it depends on the screen and the main window; place()
// fills it in on a copy.
const RememberedGeometry kBrowserGeometryKeys{QStringLiteral("窗口3"), QRect()};

// The owing and prepaid lists have a file each; the remaining modes, reordering included, share
// kListFile.
QString listFile(WindowMode mode) {
    switch (mode) {
    case WindowMode::OwingList:
        return QStringLiteral("qd1.kvr");
    case WindowMode::PrepaidList:
        return QStringLiteral("qd2.kvr");
    default:
        return kListFile;
    }
}

// The alias is the file name without its extension: "qd1.kvr" gives "qd1".
QString listAlias(WindowMode mode) {
    return QFileInfo(listFile(mode)).completeBaseName();
}

// The caption must match exactly, mnemonic included: "&F.文件" is found, "文件" is not.
QAction* findItem(const QList<QAction*>& actions, const QString& caption) {
    for (QAction* a : actions)
        if (a->text() == caption)
            return a;
    return nullptr;
}

} // namespace

// The mode is copied here, so a later change of the session's mode does not affect an open window.
TableBrowser::TableBrowser(Session& session, Dialogs& dialogs, QWidget* mainWindow,
                           int bannerHeight)
    : QDialog(mainWindow), session_(session), dialogs_(dialogs), mode_(session.windowMode) {
    setModal(true);
    buildControls();
    buildMenus();
    applyColours();
    setWindowTitle(session_.unitName.isEmpty()
                       ? kCaption
                       : session_.unitName + QStringLiteral("Veltrane系统"));
    setAccessibleName(kCaption);
    place(mainWindow, bannerHeight);
    bindListTable();
    // While this is false, moveEvent() and resizeEvent() save nothing, so geometry passed through
    // during construction does not overwrite the remembered one.
    placed_ = true;
}

TableBrowser::~TableBrowser() {
    // A window destroyed without being closed still lets go of its list table.
    if (list_)
        list_->close();
}

void TableBrowser::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    menuBar_->setAccessibleName(QStringLiteral("菜单"));
    layout->setMenuBar(menuBar_);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    grid_ = new GridView(this);
    grid_->setAccessibleName(kCaption);
    grid_->setShowGrid(true);
    grid_->horizontalHeader()->show();
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The unzoomed font. setZoom() starts from it, and gridLayout() saves it instead of the zoomed
    // one.
    baseFont_ = grid_->font();
    frozen_ = new FrozenPanes(grid_);
    row->addWidget(grid_, 1);
    positionBar_ = new QScrollBar(Qt::Vertical, this);
    positionBar_->setRange(1, kScrollPositions);
    positionBar_->setAccessibleName(kPositionBarName);
    row->addWidget(positionBar_);
    layout->addLayout(row, 1);

    connect(positionBar_, &QScrollBar::valueChanged, this, &TableBrowser::scrollToPosition);
    connect(grid_, &GridView::editingFinished, this, [this] { onEditFinished(); });
    // editMenu_ is still null at this point; the lambda reads it only when a menu is requested,
    // after buildMenus() has set it.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { editMenu_->popup(grid_->viewport()->mapToGlobal(pos)); });
}

void TableBrowser::buildMenus() {
    const auto item = [this](QMenu* menu, const QString& caption, auto slot) {
        QAction* a = menu->addAction(caption);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    fileMenu_ = menuBar_->addMenu(QStringLiteral("&F.文件"));
    item(fileMenu_, QStringLiteral("&O.打开表格"), [this] { openGridFileCommand(); });
    item(fileMenu_, QStringLiteral("&A.另存为表格"), [this] { saveGridFileAsCommand(); });
    item(fileMenu_, QStringLiteral("&W.转电子表格"), [this] { exportSpreadsheetCommand(); });
    printTableAction_ = item(fileMenu_, QStringLiteral("&V.生成打印表格"), [this] {
        if (printTableHandler_)
            printTableHandler_(*this);
    });
    // Stays disabled until setPrintTableHandler() supplies a handler.
    printTableAction_->setEnabled(false);
    item(fileMenu_, QStringLiteral("&X.退出"), [this] { close(); });

    editMenu_ = menuBar_->addMenu(QStringLiteral("&E.编辑"));
    item(editMenu_, QStringLiteral("&E.置表头行数"), [this] { setHeaderRows(); });
    item(editMenu_, QStringLiteral("&B.置表头列数"), [this] { setHeaderColumns(); });
    zoomMenu_ = editMenu_->addMenu(QStringLiteral("&S.显示比例"));
    item(zoomMenu_, QStringLiteral("&1. 50%"), [this] { setZoom(50); });
    item(zoomMenu_, QStringLiteral("&2. 100%"), [this] { setZoom(100); });
    item(zoomMenu_, QStringLiteral("&3. 200%"), [this] { setZoom(200); });
    item(zoomMenu_, QStringLiteral("&4. 等宽"), [this] { setZoom(0); });

    finishMenu_ = menuBar_->addMenu(QStringLiteral("完成修改"));
    item(finishMenu_, QStringLiteral("更新到数据库"), [this] { updateLedgerIdsCommand(); });

    for (QMenu* menu : {fileMenu_, editMenu_, zoomMenu_, finishMenu_}) {
        menu->setAccessibleName(menu->title());
        for (QAction* a : menu->actions())
            a->setToolTip(a->text());
    }
    // Reordering shows only the finish menu, the other modes only the file and edit menus. The
    // unused ones are hidden rather than left out, so the menu pointers are valid and menuItem()
    // finds its paths in every mode.
    const bool reorder = mode_ == WindowMode::IdReorder;
    fileMenu_->menuAction()->setVisible(!reorder);
    editMenu_->menuAction()->setVisible(!reorder);
    finishMenu_->menuAction()->setVisible(reorder);
}

// Each further caption is looked up in the submenu of the item found before it. A missing caption,
// or an item without a submenu before the path ends, gives null.
QAction* TableBrowser::menuItem(const QStringList& path) const {
    if (path.isEmpty())
        return nullptr;
    QAction* action = findItem(menuBar_->actions(), path.first());
    for (qsizetype i = 1; action && i < path.size(); ++i)
        action = action->menu() ? findItem(action->menu()->actions(), path.at(i)) : nullptr;
    return action;
}

// A background of 0, which is also the value of black, counts as not configured and gives the
// default.
void TableBrowser::applyColours() {
    const int background =
        session_.backgroundColour == 0 ? kDefaultBackground : session_.backgroundColour;
    setBackgroundColour(this, background);
    setControlColours(grid_, background, session_.textColour);
}

// The defaults take 85% of the screen's width and of its height less 40: on 1024 x 768 that is 870
// x 618, fractions cut off. They apply while no geometry is remembered.
void TableBrowser::place(QWidget* mainWindow, int bannerHeight) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QPoint origin = mainWindow ? mainWindow->pos() + QPoint(0, bannerHeight) : QPoint();
    RememberedGeometry keys = kBrowserGeometryKeys;
    keys.defaults =
        QRect(origin.x(), origin.y(), int(0.85 * s.width()), int(0.85 * (s.height() - 40)));
    const QRect g = keys.read(session_.programFolder);
    move(g.topLeft());
    resize(g.size());
}

void TableBrowser::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (placed_)
        kBrowserGeometryKeys.savePosition(session_.programFolder, pos());
}

void TableBrowser::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Saves the position too, since dragging the left or top edge changes both.
    if (placed_)
        kBrowserGeometryKeys.save(session_.programFolder, QRect(pos(), size()));
}

// ---- the list ----

void TableBrowser::bindListTable() {
    TableEngine& engine = session_.engine;
    applyListDisplayNames(engine, session_.programFolder);
    list_ = ListTableSource::open(engine, session_.file(listFile(mode_)), listAlias(mode_));
    // Reorder mode hands its whole content to updateLedgerIds(), where a totals row would arrive
    // as one more row.
    if (list_ && mode_ != WindowMode::CustomerInfoList && mode_ != WindowMode::IdReorder)
        list_->appendTotalsRow();
    ledger_.select();
    // When no list table could be opened, an empty source stands in, because content_ is
    // dereferenced without a null check in the header commands and content().
    std::shared_ptr<SheetSource> shown = list_;
    if (!shown)
        shown = std::make_shared<MemorySheetSource>();
    showContent(shown, QList<int>(shown->columns(), kColumnWidth));
    setZoom(100);
}

void TableBrowser::showContent(std::shared_ptr<SheetSource> source, const QList<int>& widths) {
    // Stored before the grid is switched, so handlers that read content_ see the same source as
    // the grid.
    content_ = std::move(source);
    SheetCell format;
    format.alignment = int(Qt::AlignLeft | Qt::AlignVCenter);
    format.editable = true;
    grid_->setSource(content_, format, widths);
    // Connected at each change of content, because the grid may then have a new selection model;
    // the unique connection keeps an unchanged one from showing the sum twice.
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TableBrowser::showSelectionSum, Qt::UniqueConnection);
    applyFixedHeaders();
}

void TableBrowser::onEditFinished() {
    // For the list table modified_ stays false, so closing the window asks no question about
    // saving.
    if (showsGridFile_)
        modified_ = true;
}

// ---- header rows and columns, zoom ----

void TableBrowser::setHeaderRows() {
    const std::optional<int> n =
        dialogs_.inputInteger(kHeaderRowsPrompt, kHeaderRowsTitle, 0, 0, 1000000);
    if (!n)
        return;
    // The header counts belong to the layout stored in a grid file, so changing them there is an
    // unsaved change. For a list table they only affect the view.
    if (showsGridFile_)
        modified_ = true;
    // Limited to the rows there are: entering 50 for 20 rows freezes 20.
    headerRows_ = qMin(*n, content_->rows());
    applyFixedHeaders();
}

void TableBrowser::setHeaderColumns() {
    const std::optional<int> n =
        dialogs_.inputInteger(kHeaderColumnsPrompt, kHeaderColumnsTitle, 0, 0, 1000000);
    if (!n)
        return;
    if (showsGridFile_)
        modified_ = true;
    headerColumns_ = qMin(*n, content_->columns());
    applyFixedHeaders();
}

// Each call starts again from fit-to-width and the base font, so a zoom does not build on the one
// before. A percent of 0 stops there, which is the 等宽 setting.
void TableBrowser::setZoom(int percent) {
    grid_->setFitToWidth();
    grid_->setFont(baseFont_);
    if (percent > 0)
        grid_->setZoomPercent(percent);
    applyFixedHeaders();
}

// ---- reordering ----

void TableBrowser::updateLedgerIdsCommand() {
    // The menu is hidden in other modes, but the method is public and can be called directly.
    if (mode_ != WindowMode::IdReorder)
        return;
    if (updateLedgerIds(session_, dialogs_, *content_))
        Q_EMIT ledgerReordered();
}

// An empty function disables the menu item again.
void TableBrowser::setPrintTableHandler(std::function<void(TableBrowser&)> handler) {
    printTableHandler_ = std::move(handler);
    printTableAction_->setEnabled(bool(printTableHandler_));
}

// ---- selection and position ----

void TableBrowser::showSelectionSum() {
    // From the selection's ranges, not its cells: selecting a whole list of a hundred thousand
    // rows must not list every cell.
    const QItemSelection selection = grid_->selectionModel()->selection();
    // An emptied selection leaves the last tip and the last row as they were.
    if (selection.isEmpty())
        return;
    int first = selection.first().top();
    int last = selection.first().bottom();
    // Counted in 64 bits, as rows times columns of a large selection can exceed an int.
    qint64 cells = 0;
    for (const QItemSelectionRange& range : selection) {
        first = qMin(first, range.top());
        last = qMax(last, range.bottom());
        cells += qint64(range.height()) * range.width();
    }
    // Model rows count from 0, while the row kept here and the arguments of sumColumn() count from
    // 1, hence the + 1.
    lastSelectionRow_ = first + 1;
    QString tip;
    if (cells == 1) {
        tip = selection.first().topLeft().data().toString();
    } else {
        // One column is summed, that of the current cell; without a current cell it is the first
        // column of the first range.
        const QModelIndex current = grid_->currentIndex();
        const int column =
            current.isValid() ? current.column() : selection.first().topLeft().column();
        tip = numberToText(sumColumn(*content_, column + 1, first + 1, last + 1));
    }
    // Kept even while the window is hidden, so selectionTip() does not depend on a tooltip being
    // shown.
    selectionTip_ = tip;
    if (isVisible())
        QToolTip::showText(grid_->mapToGlobal(grid_->rect().center()), tip, grid_);
}

void TableBrowser::scrollToPosition(int p) {
    const int rows = content_ ? content_->rows() : 0;
    if (rows == 0)
        return;
    int row = p;
    // Positions 1 and 10 are taken as row numbers; the others are scaled, so 5000 in a list of
    // 30000 rows goes to row 15000. The product is 64-bit because 300000 rows times 10000 would
    // overflow an int.
    if (p != 1 && p != 10)
        row = int(qint64(rows) * p / kScrollPositions);
    // Scaling can give 0: position 100 of 20 rows is 2000 / 10000. Rows start at 1 here, so it is
    // raised to 1.
    row = qBound(1, row, rows);
    // Keeps the current column, or takes column 1 when there is no current cell.
    grid_->setCurrentCell(row, qMax(1, grid_->currentColumn()));
}

void TableBrowser::applyFixedHeaders() {
    frozen_->setFrozen(headerRows_, headerColumns_);
}

} // namespace vt
