#pragma once

#include <functional>

class QChartView;
class QPrinter;
class QWidget;

namespace vt {

class Dialogs;

// Asks the clerk for the printer's settings; true to print. The real one is QPrintDialog.
using ChartPrintDialog = std::function<bool(QPrinter&)>;

// The chart as `view` shows it, drawn over the printable page of `printer` with its shape kept.
// False when the printer cannot be opened.
bool printChartView(QPrinter& printer, QChartView& view);

// 打印 of a chart: the print dialog (`dialog`, or QPrintDialog over `parent` when empty), then
// the chart over the page; the clerk is told when the printer cannot be opened.
void printChartAfterDialog(QChartView& view, QPrinter& printer, const ChartPrintDialog& dialog,
                           Dialogs& dialogs, QWidget* parent);

} // namespace vt
