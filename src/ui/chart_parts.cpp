#include "ui/chart_parts.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPainter>
#include <QPushButton>
#include <QValueAxis>

namespace vt {

void labelBarsAbove(QBarSeries* bars) {
    for (QBarSet* set : bars->barSets())
        set->setLabelColor(Qt::black);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    bars->setLabelsVisible(true);
}

QValueAxis* valueAxis(const QString& unit, double highest) {
    auto* axis = new QValueAxis;
    axis->setRange(0, highest > 0 ? highest * 1.15 : 1);
    axis->setTitleText(unit);
    axis->applyNiceNumbers();
    return axis;
}

QChartView* makeChartView(QChart* chart, QWidget* parent) {
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setAccessibleName(chart->title());
    view->setFocusPolicy(Qt::NoFocus);
    return view;
}

QPushButton* chartButton(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setAccessibleName(caption);
    button->setAutoDefault(false);
    return button;
}

} // namespace vt
