/*
 * Makes one program window from a short name by comparing it with the known names in turn. What a
 * window takes from `run` goes in at construction, so `run` must outlive the window, and so must
 * `main` and `printer` where they are passed on. The caller owns the result.
 */
#include "support/program_windows.h"

#include "billing/usage_history.h"
#include "ui/customer_window.h"
#include "ui/file_name_box.h"
#include "ui/help_window.h"
#include "ui/login_window.h"
#include "ui/main_window.h"
#include "ui/payment_window.h"
#include "ui/print_preview_window.h"
#include "ui/table_browser.h"
#include "ui/usage_chart_window.h"

namespace vt::test {

std::unique_ptr<QWidget> makeProgramWindow(const QString& name, ProgramRun& run, QPrinter& printer,
                                           MainWindow* main, WindowMode customerMode,
                                           const QString& chartCustomer) {
    if (name == QLatin1String("customer"))
        return std::make_unique<CustomerWindow>(run.session, run.dialogs, run.clock, customerMode,
                                                main);
    if (name == QLatin1String("payment")) {
        // The mode goes into the session before the window is built, since the constructor call
        // carries none; it stays at Payment afterwards.
        run.session.windowMode = WindowMode::Payment;
        return std::make_unique<PaymentWindow>(run.session, run.dialogs, run.clock, main);
    }
    if (name == QLatin1String("table browser"))
        return std::make_unique<TableBrowser>(run.session, run.dialogs, main);
    if (name == QLatin1String("print preview"))
        return std::make_unique<PrintPreviewWindow>(run.session, main);
    if (name == QLatin1String("file name"))
        return std::make_unique<FileNameBox>(main, run.dialogs, QStringLiteral("文件名"),
                                             QStringLiteral("另存为"), QStringLiteral("月报"),
                                             QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (name == QLatin1String("help"))
        return std::make_unique<HelpWindow>(WindowMode::UserGuide, run.path(), 0, 0, main);
    if (name == QLatin1String("login"))
        return std::make_unique<LoginWindow>(run.session, run.dialogs, run.clock);
    if (name == QLatin1String("usage chart")) {
        // Months and volumes are parallel lists: 08.8 has 10 and 08.9 has 20. The average is not
        // computed but set to match them, (10 + 20) / 2 = 15.
        UsageHistory history;
        history.customerName = chartCustomer;
        history.months = {QStringLiteral("08.8"), QStringLiteral("08.9")};
        history.volumes = {10, 20};
        history.average = 15;
        return std::make_unique<UsageChartWindow>(history, run.dialogs, printer, main);
    }
    return nullptr;
}

} // namespace vt::test
