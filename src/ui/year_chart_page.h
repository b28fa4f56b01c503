#pragma once

#include "reports/year_at_a_glance.h"
#include "ui/chart_printing.h"

#include <QWidget>
#include <functional>

class QBarCategoryAxis;
class QBarSeries;
class QChart;
class QChartView;
class QLineSeries;
class QPrinter;
class QPushButton;

namespace vt {

class Dialogs;

// 全年图表, the general ledger's second tab: the year's gas volumes month by month as bars (方,
// the left axis) and the money received, gas fees and late fees together, as a line (元, the
// right axis), the year and the village group in the title. 打印 prints the chart on the
// window's printer after the print dialog.
class YearChartPage : public QWidget {
    Q_OBJECT
public:
    // `printer` gives the window's printer when the chart is printed.
    YearChartPage(Dialogs& dialogs, std::function<QPrinter&()> printer, QWidget* parent);

    // The chart of `year`, in place of the one shown before.
    void showYear(const YearAtAGlance& year);

    QChart* chart() const { return chart_; }
    QChartView* chartView() const { return view_; }
    QBarSeries* volumeBars() const { return bars_; }
    QLineSeries* receiptsLine() const { return receipts_; }
    QBarCategoryAxis* monthAxis() const { return months_; }
    QPushButton* printButton() const { return print_; }

    void setPrintDialog(ChartPrintDialog dialog) { printDialog_ = std::move(dialog); }
    // 打印: the print dialog, then the chart over the printable page.
    void printChart();

private:
    Dialogs& dialogs_;
    std::function<QPrinter&()> printer_;
    ChartPrintDialog printDialog_;
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QBarSeries* bars_ = nullptr;
    QLineSeries* receipts_ = nullptr;
    QBarCategoryAxis* months_ = nullptr;
    QPushButton* print_ = nullptr;
};

// The chart's title: "2008年每月用气量及实收金额", the group's name before it for one group.
QString yearChartTitle(const YearAtAGlance& year);

} // namespace vt
