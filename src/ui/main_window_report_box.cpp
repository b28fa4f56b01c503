// The report text box in the grid's place with its buttons ("下 一 页", "欠费户", "预存户"), the
// lists the table browser opens on, and the printer of the pages shown.
#include "session/session.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/print_preview_window.h"
#include "ui/print_support.h"
#include "ui/report_text_box.h"
#include "ui/table_browser.h"

#include <utility>

namespace vt {

// ---- the report text box in the grid's place ----

void MainWindow::showReport(const QString& text, bool keepLateFee) {
    hideLedgerTabs();
    grid_->hide();
    nextPage_->hide();
    if (!keepLateFee)
        lateFee_->hide();
    report_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    report_->move(tree_->width(), report_->y());
    report_->setReportText(text);
    report_->show();
    report_->raise();
    owing_->raise();
    prepaid_->raise();
}

void MainWindow::showGrid() {
    hideLedgerTabs();
    report_->hide();
    report_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->show();
    grid_->raise();
    lateFee_->show();
    lateFee_->raise();
}

bool MainWindow::reportShown() const {
    return (!report_->isHidden() || yearChartShown()) && grid_->isHidden();
}

void MainWindow::setReportText(const QString& text) {
    report_->setReportText(text);
}

void MainWindow::clearReport() {
    report_->clearReport();
}

QString MainWindow::reportText() const {
    return report_->reportText();
}

QFont MainWindow::reportFont() const {
    return report_->font();
}

void MainWindow::showNextPage() {
    nextPage_->show();
    nextPage_->raise();
}

void MainWindow::hideNextPage() {
    nextPage_->hide();
}

void MainWindow::onNextPage(std::function<void()> handler) {
    connect(nextPage_, &QPushButton::clicked, this, std::move(handler));
}

void MainWindow::showListButtons() {
    prepaid_->show();
    owing_->show();
    prepaid_->raise();
    owing_->raise();
}

// ---- the lists in the table browser ----

void MainWindow::openReminderList(WindowMode mode) {
    const WindowMode previous = session_.windowMode;
    session_.windowMode = mode;
    // The owing and prepaid lists hide the button that opened them.
    if (mode == WindowMode::OwingList)
        owing_->hide();
    else if (mode == WindowMode::PrepaidList)
        prepaid_->hide();
    {
        TableBrowser browser(session_, dialogs_, this, banner_ ? banner_->height() : 0);
        connect(&browser, &TableBrowser::ledgerReordered, this, [this] { refreshMainWindow(); });
        browser.setPrintTableHandler(
            [this](TableBrowser& b) { buildPrintTable(b, session_, clock_); });
        browser.exec();
    }
    ledger_.select();
    session_.windowMode = previous;
}

// ---- the printer ----

QPrinter& MainWindow::printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        configurePrinter(*printer_, session_.printSettings);
    }
    return *printer_;
}

} // namespace vt
