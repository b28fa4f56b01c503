#include "ui/controllers/controller.h"

#include <utility>

namespace vt {

Controller::Controller(MainWindowHost& host)
    : host_(host), session_(host.session()), dialogs_(host.dialogs()), clock_(host.clock()),
      ledger_(host.ledger()) {}

void Controller::on(CommandId id, CommandHandler handler) {
    host_.setCommandHandler(id, std::move(handler));
}

} // namespace vt
