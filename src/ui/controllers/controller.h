#pragma once

#include "ui/main_window_host.h"

#include <QString>

namespace vt {

// What a command that works on the chosen customer says when none is chosen.
inline const QString kNoCustomerChosen = QStringLiteral("您未选中任何用户");

// What a controller of the main window holds: its host, and the session, dialogs, clock and
// ledger cursor its handlers work with. A controller gives its commands their handlers when it
// is made; the handlers hold it, so it can be neither copied nor moved.
class Controller {
public:
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

protected:
    using CommandHandler = MainWindowHost::CommandHandler;

    explicit Controller(MainWindowHost& host);
    ~Controller() = default;

    // Gives command `id` its handler in the window.
    void on(CommandId id, CommandHandler handler);

    MainWindowHost& host_;
    Session& session_;
    Dialogs& dialogs_;
    Clock& clock_;
    LedgerCursor& ledger_;
};

} // namespace vt
