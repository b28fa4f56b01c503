/*
 * Builds the chart of one customer's readings in a modal window and lets the clerk print it or
 * save it as a picture. showUsageChart first decides whether there is enough to draw; the
 * constructor then turns the history into bars and a level line, which share one pair of axes, and
 * sets the view above the buttons. Printing and saving both work from that one view, so the window
 * keeps nothing of the history but the customer's name.
 */
#include "ui/usage_chart_window.h"

#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "ui/chart_parts.h"
#include "ui/chart_printing.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace vt {

UsageChartWindow::UsageChartWindow(const UsageHistory& history, Dialogs& dialogs, QPrinter& printer,
                                   QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), printer_(printer), customerName_(history.customerName) {
    setWindowTitle(QStringLiteral("用气图表"));
    setAccessibleName(windowTitle());
    resize(900, 560);

    auto* volumes = new QBarSet(QStringLiteral("用气量(方)"));
    for (double volume : history.volumes)
        volumes->append(volume);
    bars_ = new QBarSeries;
    bars_->append(volumes);

    // The average as a level line over every bar: one point at each bar's category index.
    average_ = new QLineSeries;
    // The legend gets the average rounded to hundredths, 12.3456 as 12.35, while the line is drawn
    // at the unrounded value.
    average_->setName(QStringLiteral("平均 ") +
                      numberToText(std::round(history.average * 100) / 100) +
                      QStringLiteral(" 方"));
    for (qsizetype i = 0; i < history.volumes.size(); ++i)
        average_->append(double(i), history.average);
    QPen pen(QColor(200, 30, 30));
    pen.setWidth(2);
    pen.setStyle(Qt::DashLine);
    average_->setPen(pen);

    chart_ = new QChart;
    chart_->setTitle(history.customerName + QStringLiteral(" 近") +
                     QString::number(history.volumes.size()) + QStringLiteral("次抄表用气量"));
    chart_->addSeries(bars_);
    labelBarsAbove(bars_);
    chart_->addSeries(average_);
    chart_->legend()->setAlignment(Qt::AlignBottom);

    months_ = new QBarCategoryAxis;
    months_->append(history.months);
    // Past a year of readings the months stand upright, or they would not fit under their bars.
    if (history.months.size() > 12)
        months_->setLabelsAngle(-90);
    // attachAxis works only between a series and an axis that the chart already holds, so
    // addSeries and addAxis come before it.
    chart_->addAxis(months_, Qt::AlignBottom);
    bars_->attachAxis(months_);
    average_->attachAxis(months_);

    // Starting from the average keeps the line within the scale: volumes 10 and 30 with average 20
    // give 30.
    double highest = history.average;
    for (double volume : history.volumes)
        highest = std::max(highest, volume);
    QValueAxis* metres = valueAxis(QStringLiteral("方"), highest);
    chart_->addAxis(metres, Qt::AlignLeft);
    bars_->attachAxis(metres);
    average_->attachAxis(metres);

    view_ = makeChartView(chart_, this);

    print_ = chartButton(QStringLiteral("打印"), this);
    save_ = chartButton(QStringLiteral("存为图片"), this);
    back_ = chartButton(QStringLiteral("返回"), this);
    connect(print_, &QPushButton::clicked, this, &UsageChartWindow::printChart);
    connect(save_, &QPushButton::clicked, this, &UsageChartWindow::saveImage);
    connect(back_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print_);
    buttons->addWidget(save_);
    buttons->addWidget(back_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
}

void UsageChartWindow::printChart() {
    printChartAfterDialog(*view_, printer_, printDialog_, dialogs_, this);
}

void UsageChartWindow::saveImage() {
    QString path = dialogs_.saveFile(QStringLiteral("存为图片"), QStringLiteral("PNG 图片 (*.png)"),
                                     customerName_ + QStringLiteral("用气图表.png"));
    if (path.isEmpty())
        return;
    // A bare name such as chart becomes chart.png; a name that already has a suffix is kept as it
    // is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    // The file is replaced only by a whole new picture.
    QSaveFile file(path);
    // The chain stops at the first step that fails, and one message serves for opening, encoding
    // and committing alike.
    if (!file.open(QIODevice::WriteOnly) || !view_->grab().save(&file, "PNG") || !file.commit())
        dialogs_.inform(QStringLiteral("图片未能存入") + path);
}

bool showUsageChart(const std::optional<UsageHistory>& history, Dialogs& dialogs, QPrinter& printer,
                    QWidget* parent) {
    if (!history)
        return false;
    if (history->volumes.size() < 2) {
        dialogs.inform(QString::fromUtf16(kTooFewReadings));
        return true;
    }
    // The references kept by the window need to live just as long as this call, because exec
    // returns only once the window is closed.
    UsageChartWindow window(*history, dialogs, printer, parent);
    window.exec();
    return true;
}

} // namespace vt
