#pragma once

#include "billing/usage_history.h"
#include "ui/chart_printing.h"

#include <QDialog>

class QBarCategoryAxis;
class QBarSeries;
class QChart;
class QChartView;
class QLineSeries;
class QPrinter;
class QPushButton;

namespace vt {

class Dialogs;

// 用气图表: the customer's volumes of the last readings as bars over the months, their average
// as a line across them, the customer's name in the title. 打印 prints the chart on the
// window's printer after the print dialog, 存为图片 saves it as a PNG file, 返回 and Esc close
// the window.
class UsageChartWindow : public QDialog {
    Q_OBJECT
public:
    using PrintDialog = ChartPrintDialog;

    UsageChartWindow(const UsageHistory& history, Dialogs& dialogs, QPrinter& printer,
                     QWidget* parent);

    QChart* chart() const { return chart_; }
    QChartView* chartView() const { return view_; }
    QBarSeries* volumeBars() const { return bars_; }
    QLineSeries* averageLine() const { return average_; }
    QBarCategoryAxis* monthAxis() const { return months_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* backButton() const { return back_; }

    void setPrintDialog(PrintDialog dialog) { printDialog_ = std::move(dialog); }

    // 打印: the chart over the printable page, its shape kept.
    void printChart();
    // 存为图片: the chart as shown, into the PNG file chosen in the Save dialog.
    void saveImage();

private:
    Dialogs& dialogs_;
    QPrinter& printer_;
    QString customerName_;
    PrintDialog printDialog_;
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QBarSeries* bars_ = nullptr;
    QLineSeries* average_ = nullptr;
    QBarCategoryAxis* months_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* back_ = nullptr;
};

// The chart of a customer's history (customerUsageHistory), opened modally over `parent`; with
// fewer than two readings the clerk is told so instead. False without a history (no customer).
bool showUsageChart(const std::optional<UsageHistory>& history, Dialogs& dialogs, QPrinter& printer,
                    QWidget* parent);

} // namespace vt
