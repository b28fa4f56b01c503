#pragma once

#include "ui/controllers/controller.h"

namespace vt {

// The record reports and printed lists: the payment and reading records of the selected
// customer and its consumption chart, the payments of the day and of the month, this year's payers,
// the four customer lists, and the arrears notices page by page with "下 一 页".
class ReportsController : public Controller {
public:
    explicit ReportsController(MainWindowHost& host);

private:
    // Opens the table browser on "qd.kvr" in `mode`, which stays the window mode afterwards.
    void browse(WindowMode mode);
    // Warns the clerk when the list could not be written.
    void listNotWritten(bool written);
    // The payments of the day, or of the month, in the report text box and in the browser.
    void paymentReport(bool month);
    // The notice page after `lastShown_`; "下 一 页" shows while more customers follow.
    void showNoticePage();

    // The record number of the last customer on the notice page shown.
    int lastShown_ = 0;
};

} // namespace vt
