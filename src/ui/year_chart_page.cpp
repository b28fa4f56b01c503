/*
 * Draws the twelve months of a year as bars for the gas volume and a line for the money, each
 * against a vertical axis of its own. The constructor sets up an empty chart, the view and the
 * print button; showYear then builds a whole new chart on each call and puts it in the view. The
 * series and month axis pointers are null until the first showYear, and a call deletes the objects
 * the previous one made, so a caller must not hold on to them across calls.
 */
#include "ui/year_chart_page.h"

#include "ui/chart_parts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <memory>

namespace vt {

namespace {

// An axis up to `highest` shows whole numbers, or tenths where its steps are small.
QString wholeOrTenths(double highest) {
    // The limit itself belongs to the whole numbers: 10 gives %.0f and 9.9 gives %.1f.
    return highest >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.1f");
}

} // namespace

QString yearChartTitle(const YearAtAGlance& year) {
    const QString title =
        QString::number(year.year) + QStringLiteral("年每月用气量及实收金额(气费和滞纳金)");
    return year.groupName.isEmpty() ? title : year.groupName + QStringLiteral(" 组 ") + title;
}

YearChartPage::YearChartPage(Dialogs& dialogs, std::function<QPrinter&()> printer, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), printer_(std::move(printer)) {
    setAccessibleName(QStringLiteral("全年图表"));
    chart_ = new QChart;
    view_ = makeChartView(chart_, this);
    print_ = chartButton(QStringLiteral("打印"), this);
    connect(print_, &QPushButton::clicked, this, &YearChartPage::printChart);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
}

void YearChartPage::showYear(const YearAtAGlance& year) {
    auto* volumes = new QBarSet(QStringLiteral("用气量(方)"));
    receipts_ = new QLineSeries;
    receipts_->setName(QStringLiteral("实收金额(元)"));
    QStringList labels;
    double highestVolume = 0;
    double highestReceipts = 0;
    for (int month = 1; month <= 12; ++month) {
        const MonthFigures& figures = year.months[size_t(month - 1)];
        labels << QString::number(month) + QStringLiteral("月");
        volumes->append(figures.cubicMetres());
        // x is the category's index, which starts at 0: January's point lies at 0 and December's
        // at 11, over the middle of their bars.
        receipts_->append(month - 1, figures.receipts().yuan());
        highestVolume = std::max(highestVolume, figures.cubicMetres());
        highestReceipts = std::max(highestReceipts, figures.receipts().yuan());
    }
    QPen pen(QColor(200, 30, 30));
    pen.setWidth(2);
    receipts_->setPen(pen);
    receipts_->setPointsVisible(true);
    bars_ = new QBarSeries;
    bars_->append(volumes);

    // A new chart in the view; the view gives up the old one, which goes.
    auto* chart = new QChart;
    chart->setTitle(yearChartTitle(year));
    chart->addSeries(bars_);
    labelBarsAbove(bars_);
    chart->addSeries(receipts_);
    chart->legend()->setAlignment(Qt::AlignBottom);

    months_ = new QBarCategoryAxis;
    months_->append(labels);
    chart->addAxis(months_, Qt::AlignBottom);
    bars_->attachAxis(months_);
    receipts_->attachAxis(months_);
    // The bars keep to the lower part of the chart, the line (which mostly follows them) to the
    // upper part, so that the bars' labels stay clear of it.
    QValueAxis* metres = valueAxis(QStringLiteral("方"), highestVolume * 1.4);
    // The format goes by the volume, not by the raised top of the axis: a highest volume of 8 asks
    // for an axis up to 11.2 and still shows tenths.
    metres->setLabelFormat(wholeOrTenths(highestVolume));
    chart->addAxis(metres, Qt::AlignLeft);
    bars_->attachAxis(metres);
    QValueAxis* yuan = valueAxis(QStringLiteral("元"), highestReceipts);
    yuan->setLabelFormat(wholeOrTenths(highestReceipts));
    chart->addAxis(yuan, Qt::AlignRight);
    receipts_->attachAxis(yuan);

    // Held here until the method ends, so the old chart, with its series and axes, is deleted
    // after the view has let go of it.
    const std::unique_ptr<QChart> previous(chart_);
    view_->setChart(chart);
    view_->setAccessibleName(chart->title());
    chart_ = chart;
}

void YearChartPage::printChart() {
    printChartAfterDialog(*view_, printer_(), printDialog_, dialogs_, this);
}

} // namespace vt
