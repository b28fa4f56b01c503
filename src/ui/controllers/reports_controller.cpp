// The record reports and printed lists: the payment and reading records of the selected
// customer and its consumption chart, the payments of the day and of the month, this year's payers,
// the four customer lists, and the arrears notices page by page with "下 一 页". Printing the page
// shown is 打印开始 (counter_controller.cpp).
#include "ui/controllers/reports_controller.h"

#include "app/ledger_cursor.h"
#include "billing/usage_history.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "reports/arrears_notices.h"
#include "reports/customer_lists.h"
#include "reports/record_reports.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "ui/usage_chart_window.h"
#include "ui/walk_progress_dialog.h"

namespace vt {

ReportsController::ReportsController(MainWindowHost& host) : Controller(host) {
    // ---- the records of the selected customer ----
    on(CommandId::PaymentRecordCustomer, [this](CommandPlace) {
        ledger_.select();
        host_.showReport(QString(), false);
        if (const std::optional<QString> text =
                customerPaymentsText(session_.engine, ledger_.current()))
            host_.setReportText(*text);
        else
            dialogs_.inform(kNoCustomerSelected);
    });
    on(CommandId::ReadingRecord, [this](CommandPlace) {
        ledger_.select();
        host_.showReport(QString(), true);
        if (const std::optional<QString> text =
                customerReadingsText(session_.engine, ledger_.current()))
            host_.setReportText(*text);
        else
            dialogs_.inform(kNoCustomerSelected);
    });

    on(CommandId::UsageChart, [this](CommandPlace) {
        ledger_.select();
        if (!showUsageChart(customerUsageHistory(session_.engine, ledger_.current()), dialogs_,
                            host_.printer(), host_.dialogParent()))
            dialogs_.inform(kNoCustomerSelected);
    });

    // ---- the payments of the day and of the month, this year's payers ----
    on(CommandId::PaymentRecordDay, [this](CommandPlace) { paymentReport(false); });
    on(CommandId::PaymentRecordMonth, [this](CommandPlace) { paymentReport(true); });
    on(CommandId::PaymentRecordAll, [this](CommandPlace) {
        host_.hideNextPage();
        bool written = false;
        {
            WalkProgressDialog progress(QStringLiteral("全部交费记录"), host_.dialogParent());
            written = yearPayersList(session_, progress.callback());
        }
        listNotWritten(written);
        browse(WindowMode::YearPayersList);
    });

    // ---- the customer lists ----
    on(CommandId::CustomerInfoList, [this](CommandPlace) {
        bool written = false;
        {
            WalkProgressDialog progress(QStringLiteral("用户信息"), host_.dialogParent());
            written = listCustomerInfo(session_, progress.callback());
        }
        listNotWritten(written);
        host_.hideNextPage();
        browse(WindowMode::CustomerInfoList);
    });
    on(CommandId::FullList, [this](CommandPlace) {
        bool written = false;
        {
            WalkProgressDialog progress(QStringLiteral("全部清单"), host_.dialogParent());
            written = listAllCustomers(session_, progress.callback());
        }
        listNotWritten(written);
        host_.hideNextPage();
        browse(WindowMode::FullList);
    });
    on(CommandId::ArrearsList, [this](CommandPlace) {
        ArrearsListResult result;
        {
            WalkProgressDialog progress(QStringLiteral("欠费清单"), host_.dialogParent());
            result = listArrears(session_, dialogs_, progress.callback());
        }
        if (result == ArrearsListResult::Refused)
            return;
        listNotWritten(result == ArrearsListResult::Written);
        host_.hideNextPage();
        browse(WindowMode::ArrearsList);
    });
    on(CommandId::AddressList, [this](CommandPlace) {
        listNotWritten(listByAddress(session_));
        host_.hideNextPage();
        browse(WindowMode::AddressList);
    });

    // ---- arrears notices ----
    on(CommandId::NoticeOne, [this](CommandPlace) {
        ledger_.select();
        host_.showReport(QStringLiteral(" "), false);
        if (const std::optional<QString> text =
                noticeForCustomer(session_, ledger_.current(), clock_.now().date()))
            host_.setReportText(*text);
        else
            dialogs_.inform(kNoCustomerSelected);
    });
    on(CommandId::NoticeMany, [this](CommandPlace) {
        session_.windowMode = WindowMode::NoticePage;
        host_.showReport(QString(), false);
        lastShown_ = 0;
        showNoticePage();
    });
    host_.onNextPage([this] {
        host_.clearReport();
        if (session_.windowMode == WindowMode::NoticePage)
            showNoticePage();
    });
}

void ReportsController::browse(WindowMode mode) {
    session_.windowMode = mode;
    host_.openReminderList(mode);
}

void ReportsController::listNotWritten(bool written) {
    if (!written)
        dialogs_.warn(kListNotWritten);
}

void ReportsController::paymentReport(bool month) {
    session_.windowMode = WindowMode::PaymentList;
    PaymentReport report;
    {
        WalkProgressDialog progress(month ? QStringLiteral("本月交费记录")
                                          : QStringLiteral("本日交费记录"),
                                    host_.dialogParent());
        const QDate today = clock_.now().date();
        report = month ? monthlyPaymentReport(session_, today, progress.callback())
                       : dailyPaymentReport(session_, today, progress.callback());
    }
    host_.showReport(report.text, false);
    listNotWritten(report.listWritten);
    browse(WindowMode::PaymentList);
    ledger_.moveTo(session_.returnPosition);
}

void ReportsController::showNoticePage() {
    NoticePage page;
    {
        WalkProgressDialog progress(QStringLiteral("催收通知"), host_.dialogParent());
        page = noticePage(session_, clock_.now().date(), lastShown_, progress.callback());
    }
    host_.setReportText(page.text);
    if (page.full) {
        lastShown_ = page.lastShown;
        host_.showNextPage();
    } else {
        host_.hideNextPage();
    }
}

} // namespace vt
