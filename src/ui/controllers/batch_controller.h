#pragma once

#include "ui/controllers/controller.h"

namespace vt {

// The batch operations over the whole ledger (price adjustment, account-manager change, new-year
// carry-over), and replacing a meter and cancelling a reading on the customer chosen in the tree.
class BatchController : public Controller {
public:
    explicit BatchController(MainWindowHost& host);

private:
    void adjustPricesCommand();
    void changeAccountManagerCommand();
    void newYearCarryOverCommand();
    void replaceMeterCommand();
    void cancelReadingCommand();
};

} // namespace vt
