// The table browser's command: the reordering of customers (修改 ID).
#include "ui/controllers/browser_controller.h"

#include "customers/id_reorder.h"

namespace vt {

BrowserController::BrowserController(MainWindowHost& host) : Controller(host) {
    on(CommandId::ModifyId, [this](CommandPlace) { modifyIdCommand(); });
}

void BrowserController::modifyIdCommand() {
    if (!openIdReorder(session_, dialogs_))
        return;
    host_.hideNextPage();
    host_.openReminderList(WindowMode::IdReorder);
}

} // namespace vt
