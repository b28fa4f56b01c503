#pragma once

#include "ui/controllers/controller.h"

namespace vt {

// The backups: the temporary and the removable-drive backup, viewing an archive read-only
// (history mode), and the restore of an archive over the current data.
class BackupsController : public Controller {
public:
    explicit BackupsController(MainWindowHost& host);
};

} // namespace vt
