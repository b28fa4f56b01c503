#pragma once

#include "ui/controllers/controller.h"

namespace vt {

// The day's accounts: the daily summary, the general ledger (whole, or of one village group)
// and the batch settlement with its receipts.
class AccountsController : public Controller {
public:
    explicit AccountsController(MainWindowHost& host);

private:
    void dailySummaryCommand();
    void generalLedgerCommand(const QString& groupName);
    void villageSummaryCommand();
    void batchSettlementCommand();
};

} // namespace vt
