// The general ledger's two tabs over the report text box: "总帐", the box with the ledger's text,
// and "全年图表", the chart of the year's months, made when the tab is first chosen.
#include "ui/chart_printing.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/report_text_box.h"
#include "ui/year_chart_page.h"

#include <QSignalBlocker>
#include <utility>

namespace vt {

namespace {

enum LedgerTab { LedgerTextTab = 0, YearChartTab = 1 };

} // namespace

void MainWindow::buildLedgerTabs() {
    ledgerTabs_ = new QTabBar(surface_);
    for (const QString& caption : {QStringLiteral("总帐"), QStringLiteral("全年图表")})
        ledgerTabs_->setAccessibleTabName(ledgerTabs_->addTab(caption), caption);
    // Accessibility tools name the bar after its current tab; its own name is the first's.
    ledgerTabs_->setAccessibleName(QStringLiteral("总帐"));
    ledgerTabs_->setExpanding(false);
    ledgerTabs_->setUsesScrollButtons(false);
    ledgerTabs_->hide();
    connect(ledgerTabs_, &QTabBar::currentChanged, this, &MainWindow::onLedgerTabChosen);
}

void MainWindow::showLedgerTabs(YearSource year) {
    yearSource_ = std::move(year);
    if (!yearChart_) {
        yearChart_ = new YearChartPage(
            dialogs_, [this]() -> QPrinter& { return printer(); }, surface_);
        yearChart_->hide();
    }
    // The tabs take a strip off the top of the box's place; the chart takes the rest, as the
    // box does.
    hideLedgerTabs();
    reportPlace_ = report_->geometry();
    const int strip = ledgerTabs_->sizeHint().height();
    ledgerTabs_->setGeometry(reportPlace_.x(), reportPlace_.y(), reportPlace_.width(), strip);
    const QRect below = reportPlace_.adjusted(0, strip, 0, 0);
    report_->setGeometry(below);
    yearChart_->setGeometry(below);
    {
        const QSignalBlocker quiet(ledgerTabs_);
        ledgerTabs_->setCurrentIndex(LedgerTextTab);
    }
    ledgerTabs_->show();
    ledgerTabs_->raise();
}

void MainWindow::onLedgerTabChosen(int index) {
    if (index == YearChartTab) {
        // The walk over the ledger, once for this general ledger.
        if (yearSource_)
            yearChart_->showYear(std::exchange(yearSource_, {})());
        owingShown_ = !owing_->isHidden();
        prepaidShown_ = !prepaid_->isHidden();
        owing_->hide();
        prepaid_->hide();
        report_->hide();
        yearChart_->show();
        yearChart_->raise();
    } else {
        yearChart_->hide();
        report_->show();
        report_->raise();
        owing_->setVisible(owingShown_);
        prepaid_->setVisible(prepaidShown_);
        owing_->raise();
        prepaid_->raise();
    }
    ledgerTabs_->raise();
}

void MainWindow::hideLedgerTabs() {
    if (ledgerTabs_->isHidden())
        return;
    if (ledgerTabs_->currentIndex() == YearChartTab) {
        // The list buttons as they stood on the tab 总帐.
        owing_->setVisible(owingShown_);
        prepaid_->setVisible(prepaidShown_);
    }
    yearChart_->hide();
    ledgerTabs_->hide();
    report_->setGeometry(reportPlace_);
    yearSource_ = {};
}

bool MainWindow::yearChartShown() const {
    return yearChart_ && !yearChart_->isHidden();
}

std::function<void(QPrinter&)> MainWindow::shownChartPrinting() {
    if (!yearChartShown() || !grid_->isHidden())
        return {};
    QChartView* view = yearChart_->chartView();
    return [view](QPrinter& printer) { printChartView(printer, *view); };
}

} // namespace vt
