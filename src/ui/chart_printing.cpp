#include "ui/chart_printing.h"

#include "platform/dialogs.h"

#include <QChartView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace vt {

bool printChartView(QPrinter& printer, QChartView& view) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    view.render(&painter, QRectF(0, 0, page.width(), page.height()), view.viewport()->rect(),
                Qt::KeepAspectRatio);
    painter.end();
    return true;
}

void printChartAfterDialog(QChartView& view, QPrinter& printer, const ChartPrintDialog& dialog,
                           Dialogs& dialogs, QWidget* parent) {
    const bool accepted = dialog ? dialog(printer) : [&] {
        QPrintDialog printDialog(&printer, parent);
        return printDialog.exec() == QDialog::Accepted;
    }();
    if (accepted && !printChartView(printer, view))
        dialogs.inform(QStringLiteral("打印机无法打开,图表没有打印"));
}

} // namespace vt
