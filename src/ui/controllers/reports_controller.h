#pragma once

#include "ui/controllers/controller.h"

namespace vt {

// The record reports and printed lists: the payment and reading records of the selected
// customer, the payments of the day and of the month, this year's payers, the four customer
// lists, and the arrears notices page by page with "下 一 页".
class ReportsController : public Controller {
public:
    explicit ReportsController(MainWindowHost& host);
};

} // namespace vt
