#pragma once

#include "ui/controllers/controller.h"

namespace vt {

// The table browser's own command: reordering the customers (修改 ID). The lists the other
// commands open in the browser are the window's (MainWindowHost::openReminderList).
class BrowserController : public Controller {
public:
    explicit BrowserController(MainWindowHost& host);

private:
    void modifyIdCommand();
};

} // namespace vt
