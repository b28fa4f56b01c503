#pragma once

namespace vt {

// The pictures of the main window's toolbar buttons (drawn by ui/pictures.h), named here so that
// the command table can say which button shows which.
enum class ToolbarIcon {
    Refresh,
    AddCustomer,
    MonthReading,
    Payment,
    Print,
    FullList,
    TemporaryBackup,
    Close,
};

} // namespace vt
