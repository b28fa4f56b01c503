/*
 * Runs the print preview window: a row of controls above a page view that draws a table held by
 * the window. buildPrintTable finds or creates the window and hands it a new table through
 * setTable. After that the controls change the table first, then read its values back into the
 * boxes and have the view redraw. The session carries the page setup from one table to the next,
 * and closing the window clears its page number position. Printing, PDF output and page preview
 * all paint the same table.
 */
#include "ui/print_preview_window.h"

#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/numbers.h"
#include "session/session.h"
#include "ui/print_page_view.h"
#include "ui/print_support.h"
#include "ui/print_table_painter.h"
#include "ui/table_browser.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace vt {

namespace {

const QString kCaption = QStringLiteral("打印预览");
const QString kPageViewName = QStringLiteral("打印表格");
const QString kFontButtonName = QStringLiteral("选择标题字体");
const QStringList kTitleFonts = {QStringLiteral("仿宋_GB2312"), QStringLiteral("楷体_GB2312"),
                                 QStringLiteral("黑体"),        QStringLiteral("华文新魏"),
                                 QStringLiteral("华文行楷"),    QStringLiteral("宋体"),
                                 QStringLiteral("隶书")};
// A size missing here is added to the box by showTitleFont.
const QStringList kTitleSizes = {QStringLiteral("100"), QStringLiteral("95"), QStringLiteral("90"),
                                 QStringLiteral("85"),  QStringLiteral("80"), QStringLiteral("75"),
                                 QStringLiteral("70"),  QStringLiteral("65"), QStringLiteral("60"),
                                 QStringLiteral("55")};
// The order matters: an entry's index is the table's pageNumberPosition, so 下中 stands for 5 and
// 无页号 for 0.
const QStringList kPageNumberPositions = {QStringLiteral("无页号"), QStringLiteral("上左"),
                                          QStringLiteral("上中"),   QStringLiteral("上右"),
                                          QStringLiteral("下左"),   QStringLiteral("下中"),
                                          QStringLiteral("下右")};
// Percentage points, not a factor: from 100 one step asks for 110, and a step back asks for 100
// again.
constexpr int kZoomStep = 10;

QComboBox* labelledBox(QWidget* parent, QHBoxLayout* row, const QString& caption,
                       const QStringList& items) {
    auto* label = new QLabel(caption, parent);
    auto* box = new QComboBox(parent);
    box->addItems(items);
    box->setAccessibleName(caption);
    label->setBuddy(box);
    row->addWidget(label);
    row->addWidget(box);
    return box;
}

} // namespace

PrintPreviewWindow::PrintPreviewWindow(Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session) {
    // Closing destroys the window, so a pointer got from buildPrintTable must not be kept past
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    setAccessibleName(kCaption);
    buildControls();
    placeOnScreen();
}

PrintPreviewWindow::~PrintPreviewWindow() = default;

void PrintPreviewWindow::buildControls() {
    auto* layout = new QVBoxLayout(this);
    // The pages stand 35 pixels in from either side, under the row of controls.
    layout->setContentsMargins(35, 2, 35, 3);
    layout->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    const auto button = [this, row](const QString& caption, auto slot) {
        auto* b = new QPushButton(caption, this);
        b->setAccessibleName(caption);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        row->addWidget(b);
        return b;
    };
    button(QStringLiteral("打 印"), [this] { printTable(); });
    button(QStringLiteral("打印预览"), [this] { previewPages(); });
    button(QStringLiteral("＋放大"), [this] { zoomIn(); });
    button(QStringLiteral("－缩小"), [this] { zoomOut(); });

    fontBox_ = labelledBox(this, row, QStringLiteral("标题字体"), kTitleFonts);
    auto* fontButton = new QToolButton(this);
    fontButton->setAccessibleName(kFontButtonName);
    fontButton->setToolTip(kFontButtonName);
    fontButton->setFixedWidth(20);
    row->addWidget(fontButton);
    sizeBox_ = labelledBox(this, row, QStringLiteral("标题字尺寸"), kTitleSizes);
    pageNumberBox_ = labelledBox(this, row, QStringLiteral("页号位置"), kPageNumberPositions);
    button(QStringLiteral("退 出"), [this] { closePreview(); });
    // Esc is the way back, as 退 出.
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this,
            &PrintPreviewWindow::closePreview);
    row->addStretch(1);
    layout->addLayout(row);

    view_ = new PrintPageView(this);
    view_->setAccessibleName(kPageViewName);
    layout->addWidget(view_, 1);

    // textActivated and activated come only from a choice by the user, so setting a box from code
    // does not run these handlers.
    connect(fontBox_, &QComboBox::textActivated, this,
            [this](const QString& family) { setTitleFont(family); });
    connect(fontButton, &QToolButton::clicked, this, [this] { chooseTitleFont(); });
    connect(sizeBox_, &QComboBox::textActivated, this,
            [this](const QString& size) { setTitleSize(int(textToNumber(size))); });
    connect(pageNumberBox_, &QComboBox::activated, this,
            [this](int index) { setPageNumberPosition(index); });
}

void PrintPreviewWindow::placeOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the window falls back to 1024 x 768, which makes it 1024 x 738 with the
    // strip left free below.
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    setGeometry(s.left(), s.top(), s.width(), s.height() - 30);
}

void PrintPreviewWindow::setTable(std::unique_ptr<PrintTable> table) {
    // The assignment frees the former table while the view still holds a bare pointer to it, so
    // the view must get the new pointer straight after, with no painting in between.
    table_ = std::move(table);
    view_->setTable(table_.get());
    if (!table_)
        return;
    // Read back from the table, so that the session holds the setup the table really uses.
    session_.printTableSetup = table_->setup();
    showTitleFont();
    const QSignalBlocker block(pageNumberBox_);
    pageNumberBox_->setCurrentIndex(table_->setup().pageNumberPosition);
}

// Needs a table. A value the lists lack is appended and then selected: a size of 72 gives -1 from
// findText, goes in after 55 and stays there as long as the window lives.
void PrintPreviewWindow::showTitleFont() {
    const QSignalBlocker blockSize(sizeBox_);
    const QSignalBlocker blockFont(fontBox_);
    const QString size = QString::number(table_->titleSize());
    if (sizeBox_->findText(size) < 0)
        sizeBox_->addItem(size);
    sizeBox_->setCurrentIndex(sizeBox_->findText(size));
    if (fontBox_->findText(table_->titleFont()) < 0)
        fontBox_->addItem(table_->titleFont());
    fontBox_->setCurrentIndex(fontBox_->findText(table_->titleFont()));
}

void PrintPreviewWindow::refresh() {
    view_->tableChanged();
}

// ---- printing ----

bool PrintPreviewWindow::printToPdf(const QString& path) const {
    if (!table_)
        return false;
    const PrintTable& table = *table_;
    bool printed = false;
    // Two results are joined: whether the file was written, and whether the painting inside the
    // callback succeeded. A callback that never runs leaves printed false, so the whole call
    // reports failure.
    const bool written =
        PrintSupport::printToPdf(path, table.setup(), [&table, &printed](QPrinter& printer) {
            printer.setFullPage(true);
            printed = printPrintTable(printer, table);
        });
    return written && printed;
}

// The function stands in for the system's print dialog; true means print. An empty one brings the
// standard dialog back.
void PrintPreviewWindow::setPrintDialog(std::function<bool(QPrinter&)> dialog) {
    printDialog_ = std::move(dialog);
}

// The printer and the paint function passed to the preview are tied to locals of previewPages, so
// the preview must finish with both before it returns.
void PrintPreviewWindow::setPagePreview(
    std::function<void(QPrinter&, const std::function<void(QPrinter&)>&)> preview) {
    pagePreview_ = std::move(preview);
}

void PrintPreviewWindow::setFontChooser(
    std::function<std::optional<QString>(const QString&)> chooser) {
    fontChooser_ = std::move(chooser);
}

void PrintPreviewWindow::printTable() {
    if (!table_)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Set up before the dialog opens, so that the dialog starts from the table's page setup.
    configurePrintTablePrinter(printer, table_->setup());
    bool accepted = false;
    if (printDialog_) {
        accepted = printDialog_(printer);
    } else {
        QPrintDialog dialog(&printer, this);
        // Pages count from 1 here, while the page view counts them from 0.
        dialog.setMinMax(1, table_->pageCount());
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (accepted) {
        printer.setFullPage(true);
        printPrintTable(printer, *table_);
    }
}

void PrintPreviewWindow::previewPages() {
    if (!table_)
        return;
    // Off the top, so that the page preview comes to the front.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    // Changing a window flag hides the window, so it has to be shown again.
    show();
    QPrinter printer(QPrinter::HighResolution);
    configurePrintTablePrinter(printer, table_->setup());
    const PrintTable& table = *table_;
    const auto paint = [&table](QPrinter& p) {
        p.setFullPage(true);
        printPrintTable(p, table);
    };
    if (pagePreview_)
        pagePreview_(printer, paint);
    else
        PrintSupport::printWithPreview(this, printer, paint);
}

// ---- zoom, title, page numbers ----

void PrintPreviewWindow::zoomIn() {
    view_->setZoomPercent(view_->zoomPercent() + kZoomStep);
}

void PrintPreviewWindow::zoomOut() {
    view_->setZoomPercent(view_->zoomPercent() - kZoomStep);
}

// The boxes are refilled from the table, so a family picked in the font dialog also turns up in
// the list.
void PrintPreviewWindow::setTitleFont(const QString& family) {
    if (!table_ || family.isEmpty())
        return;
    table_->setTitleFont(family);
    showTitleFont();
    refresh();
}

void PrintPreviewWindow::chooseTitleFont() {
    if (!table_)
        return;
    std::optional<QString> family;
    if (fontChooser_) {
        family = fontChooser_(table_->titleFont());
    } else {
        // Only the family is taken from the dialog; a size or style chosen there is dropped, and
        // cancelling leaves the title as it was.
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, QFont(table_->titleFont()), this);
        if (ok)
            family = font.family();
    }
    if (family && !family->isEmpty())
        setTitleFont(*family);
}

void PrintPreviewWindow::setTitleSize(int size) {
    if (!table_ || size <= 0)
        return;
    table_->setTitleSize(size);
    showTitleFont();
    refresh();
}

void PrintPreviewWindow::setPageNumberPosition(int position) {
    if (!table_)
        return;
    table_->setPageNumberPosition(position);
    // The session is updated at once, so a table built while this window stays open starts with
    // the same position.
    session_.printTableSetup = table_->setup();
    const QSignalBlocker block(pageNumberBox_);
    pageNumberBox_->setCurrentIndex(table_->setup().pageNumberPosition);
    refresh();
}

// Goes through closeEvent, as closing by the window frame does, so each way out resets the
// session.
void PrintPreviewWindow::closePreview() {
    close();
}

void PrintPreviewWindow::closeEvent(QCloseEvent* event) {
    // Only the position is reset; the rest of the setup stays for the next table. After 下中 (5) and
    // a close, the next preview starts at 0, without page numbers.
    session_.printTableSetup.pageNumberPosition = 0;
    QWidget::closeEvent(event);
}

// ---- building ----

PrintPreviewWindow* buildPrintTable(TableBrowser& browser, Session& session, const Clock& clock) {
    // An open preview of this browser is reused and merely gets the new table, so a browser does
    // not gather several windows.
    auto* window = browser.findChild<PrintPreviewWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new PrintPreviewWindow(session, &browser);
        // Connected only on creation, once per window. The preview is a window of its own and
        // would otherwise stay open when the browser's dialog finishes.
        QObject::connect(&browser, &QDialog::finished, window, &QWidget::close);
    }
    // The customer information list is printed without totals; in the other modes the last row is
    // treated as the totals.
    const PrintTable::ListTotals totals = browser.mode() == WindowMode::CustomerInfoList
                                              ? PrintTable::ListTotals::None
                                              : PrintTable::ListTotals::LastRow;
    window->setTable(std::make_unique<PrintTable>(
        browser.sharedContent(), longDate(clock.now().date()), session.printTableSetup, totals));
    // previewPages may have taken this flag off, so it is set on each build. Setting it can hide a
    // visible window, hence show comes after it.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window->show();
    window->raise();
    return window;
}

} // namespace vt
