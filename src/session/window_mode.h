#pragma once

#include <QtGlobal>

namespace vt {

// What the window about to open is for. The main and login windows set it in the session before
// they open a window, a list or a form, and the window reads it. The numbers are those the
// program has always used.
enum class WindowMode : qint16 {
    None = 0, // no window in particular; the login window's plain login
    // help
    UserGuide = 1,
    About = 2,
    LoginHelp = 54,
    // the customer window
    Add = 6,
    Modify = 7,
    Delete = 8,
    Reading = 61,
    Insert = 347,
    Search = 9999,
    ListRebuild = 11583, // left by the customer window: the search lists are built again
    // the payment window
    Payment = 99,
    // the login window's setting forms
    UnitName = 789,
    AdministratorPassword = 987,
    OperatorOnePassword = 988,
    OperatorTwoPassword = 989,
    DeadlineDay = 1430,
    ReminderAmount = 1641,
    GasLoss = 1677,
    // pages printed one customer after another
    NoticePage = 713,
    BatchReceipt = 717,
    // the lists of the table browser
    OwingList = 2403,
    PrepaidList = 2404,
    YearPayersList = 3213,
    FullList = 3215,
    ArrearsList = 3216,
    AddressList = 3296,
    PaymentList = 3437,
    IdReorder = 3581,
    ArrearsReminder = 3715,
    ReadingReminder = 3815,
    CustomerInfoList = 11151, // every field, no totals row
};

} // namespace vt
