#pragma once

#include <QString>

class QBarSeries;
class QChart;
class QChartView;
class QPushButton;
class QValueAxis;
class QWidget;

namespace vt {

// The pieces the program's charts (用气图表, 全年图表) are made of.

// Each bar of `bars` with its value above it, in black; after the series is added to its chart,
// whose theme would colour the labels anew.
void labelBarsAbove(QBarSeries* bars);

// A value axis from 0 to a little above `highest` (1 when nothing is above 0), in round steps,
// titled with its unit.
QValueAxis* valueAxis(const QString& unit, double highest);

// The view of `chart`, named after its title for accessibility tools; nothing in it takes the
// focus, so Tab goes round the buttons only.
QChartView* makeChartView(QChart* chart, QWidget* parent);

// A button of a chart's window, named after its caption; Enter does not press it unless it has
// the focus.
QPushButton* chartButton(const QString& caption, QWidget* parent);

} // namespace vt
