// The main window's record reports and printed lists: the payment and reading records of the
// selected customer, the payments of the day and of the month, this year's payers, the four
// customer lists, and the arrears notices page by page with "下 一 页". Printing the page shown
// is 打印开始 (main_window_counter.cpp).
#include "reports/arrears_notices.h"
#include "reports/customer_lists.h"
#include "reports/record_reports.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "ui/main_window.h"
#include "ui/report_text_box.h"
#include "ui/walk_progress_dialog.h"

#include <memory>

namespace vt {

// Must run once: a second call would connect the slot at the end again and handle each click
// twice. The handlers capture the local helper lambdas by value, since references to them would
// dangle once this method returns.
void MainWindow::registerReportsHandlers() {
    const auto on = [this](CommandId id, CommandHandler handler) {
        setCommandHandler(id, std::move(handler));
    };
    // Opens the table browser on "qd.kvr" in `mode`, which stays the window mode afterwards.
    const auto browse = [this](WindowMode mode) {
        // openReminderList puts back the mode it finds on entry, so the mode is set before the
        // call; otherwise it would be undone when the browser closes.
        session_.windowMode = mode;
        openReminderList(mode);
    };
    // A failed write warns but does not stop the handler; the browser opens all the same.
    const auto listNotWritten = [this](bool written) {
        if (!written)
            dialogs_.warn(kListNotWritten);
    };

    // ---- the records of the selected customer ----
    on(CommandId::PaymentRecordCustomer, [this](CommandPlace) {
        ledger_.select();
        // Emptied first, so that with no customer selected the message stands over a blank report
        // and not over an earlier one.
        showReport(QString());
        if (const std::optional<QString> text =
                customerPaymentsText(session_.engine, ledger_.current()))
            report_->setReportText(*text);
        else
            dialogs_.inform(kNoCustomerSelected);
    });
    on(CommandId::ReadingRecord, [this](CommandPlace) {
        ledger_.select();
        // With true, showReport leaves lateFee_ as it is; the payment record above hides it.
        showReport(QString(), true);
        if (const std::optional<QString> text =
                customerReadingsText(session_.engine, ledger_.current()))
            report_->setReportText(*text);
        else
            dialogs_.inform(kNoCustomerSelected);
    });

    // ---- the payments of the day and of the month, this year's payers ----
    const auto paymentReport = [this, browse, listNotWritten](bool month) {
        session_.windowMode = WindowMode::PaymentList;
        PaymentReport report;
        {
            // The inner scope destroys the progress dialog before the report, a warning or the
            // browser comes up.
            WalkProgressDialog progress(
                month ? QStringLiteral("本月交费记录") : QStringLiteral("本日交费记录"), this);
            // Read once, so that the report gets a single date even when the walk runs past
            // midnight.
            const QDate today = clock_.now().date();
            report = month ? monthlyPaymentReport(session_, today, progress.callback())
                           : dailyPaymentReport(session_, today, progress.callback());
        }
        showReport(report.text);
        listNotWritten(report.listWritten);
        browse(WindowMode::PaymentList);
        // openReminderList has already called select() by now, so this move comes last and decides
        // where the cursor stays.
        ledger_.moveTo(session_.returnPosition);
    };
    on(CommandId::PaymentRecordDay, [paymentReport](CommandPlace) { paymentReport(false); });
    on(CommandId::PaymentRecordMonth, [paymentReport](CommandPlace) { paymentReport(true); });
    on(CommandId::PaymentRecordAll, [this, browse, listNotWritten](CommandPlace) {
        // No showReport runs here to hide the button, which may still be up from an earlier notice
        // run.
        nextPage_->hide();
        bool written = false;
        {
            WalkProgressDialog progress(QStringLiteral("全部交费记录"), this);
            written = yearPayersList(session_, progress.callback());
        }
        listNotWritten(written);
        browse(WindowMode::YearPayersList);
    });

    // ---- the customer lists ----
    on(CommandId::CustomerInfoList, [this, browse, listNotWritten](CommandPlace) {
        bool written = false;
        {
            WalkProgressDialog progress(QStringLiteral("用户信息"), this);
            written = listCustomerInfo(session_, progress.callback());
        }
        listNotWritten(written);
        nextPage_->hide();
        browse(WindowMode::CustomerInfoList);
    });
    on(CommandId::FullList, [this, browse, listNotWritten](CommandPlace) {
        bool written = false;
        {
            WalkProgressDialog progress(QStringLiteral("全部清单"), this);
            written = listAllCustomers(session_, progress.callback());
        }
        listNotWritten(written);
        nextPage_->hide();
        browse(WindowMode::FullList);
    });
    on(CommandId::ArrearsList, [this, browse, listNotWritten](CommandPlace) {
        ArrearsListResult result;
        {
            WalkProgressDialog progress(QStringLiteral("欠费清单"), this);
            result = listArrears(session_, dialogs_, progress.callback());
        }
        // After a refusal this handler opens no browser and leaves the page and its button alone.
        if (result == ArrearsListResult::Refused)
            return;
        listNotWritten(result == ArrearsListResult::Written);
        nextPage_->hide();
        browse(WindowMode::ArrearsList);
    });
    on(CommandId::AddressList, [this, browse, listNotWritten](CommandPlace) {
        listNotWritten(listByAddress(session_));
        nextPage_->hide();
        browse(WindowMode::AddressList);
    });

    // ---- arrears notices ----
    on(CommandId::NoticeOne, [this](CommandPlace) {
        ledger_.select();
        showReport(QStringLiteral(" "));
        if (const std::optional<QString> text =
                noticeForCustomer(session_, ledger_.current(), clock_.now().date()))
            report_->setReportText(*text);
        else
            dialogs_.inform(kNoCustomerSelected);
    });
    // The record number of the last customer on the notice page shown.
    auto lastShown = std::make_shared<int>(0);
    // Shows the page that follows *lastShown and moves the mark on. The number sits in a
    // shared_ptr because the command resets it and the button advances it, both after this method
    // has returned. If a full page ends with record 40, 40 is kept and the next click starts from
    // there.
    const auto showNoticePage = [this, lastShown] {
        NoticePage page;
        {
            WalkProgressDialog progress(QStringLiteral("催收通知"), this);
            page = noticePage(session_, clock_.now().date(), *lastShown, progress.callback());
        }
        report_->setReportText(page.text);
        // A page that is not full ends the run: the button goes and the mark stays unchanged.
        if (page.full) {
            *lastShown = page.lastShown;
            nextPage_->show();
            nextPage_->raise();
        } else {
            nextPage_->hide();
        }
    };
    on(CommandId::NoticeMany, [this, lastShown, showNoticePage](CommandPlace) {
        // The button's slot checks this mode before it builds a page.
        session_.windowMode = WindowMode::NoticePage;
        showReport(QString());
        *lastShown = 0;
        showNoticePage();
    });
    connect(nextPage_, &QPushButton::clicked, this, [this, showNoticePage] {
        // Emptied before the walk, so the old page is gone while the next one is gathered. In
        // another mode this slot does no more than clear.
        report_->clearReport();
        if (session_.windowMode == WindowMode::NoticePage)
            showNoticePage();
    });
}

} // namespace vt
