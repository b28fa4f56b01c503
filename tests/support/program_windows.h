#pragma once

#include "session/window_mode.h"
#include "support/program_folder.h"

#include <QString>
#include <QWidget>
#include <memory>

class QPrinter;

namespace vt {
class MainWindow;
}

namespace vt::test {

// A window of the program by a short name, made as its command makes it over `run`, over `main`
// where the window has an owner (the login window has none): "customer" (in `customerMode`),
// "payment", "table browser", "print preview", "file name", "help", "login" and "usage chart"
// (two readings of `chartCustomer`, printed on `printer`). nullptr for any other name.
std::unique_ptr<QWidget> makeProgramWindow(const QString& name, ProgramRun& run, QPrinter& printer,
                                           MainWindow* main,
                                           WindowMode customerMode = WindowMode::Search,
                                           const QString& chartCustomer = QStringLiteral("张三"));

} // namespace vt::test
