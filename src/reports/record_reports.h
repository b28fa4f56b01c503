#pragma once

#include "sheet/walk_progress.h"
#include "store/ledger_record.h"
#include "store/record_table.h"

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace vt {

struct Session;

// The payment and reading records of the menu 其他功能: the two histories of the selected
// customer, the payments of the report day or month with their subtotals per role, and the list
// of this year's payers. The lists go into "qd.kvr" for the table browser.

inline const QString kNoCustomerSelected = QStringLiteral("您没有选中用户");
// Window modes of the table browser for the lists made here (plain lists with a totals row).

// The payment journal (备) of ledger record `record` under its heading line, or the no-payments
// text; nullopt when the handle stands on no customer (standOn). The ledger is current at the
// record's number afterwards, as for the reading record.
std::optional<QString> customerPaymentsText(TableEngine& engine, const LedgerRecord& record);
// The reading record (分月止码) of ledger record `record`, or the no-readings text; nullopt when
// the handle stands on no customer.
std::optional<QString> customerReadingsText(TableEngine& engine, const LedgerRecord& record);

// The day the payment reports look at: `today`, or while a backup is viewed the date that
// starts the viewed archive's name ("2008年9月8日.bf"). `today` when that name starts with no date.
QDate reportDay(const Session& session, const QDate& today);

struct PaymentReport {
    QString text;
    // False when "qd.kvr" could not be written (the text is complete all the same).
    bool listWritten = false;
};

// The payments of the report day: one line per customer whose latest payment falls on it, the
// subtotals of the three roles and the grand total; "qd.kvr" gets the same customers with the
// day's fields. Reads the ledger only; the ledger is current afterwards, at its end.
PaymentReport dailyPaymentReport(Session& session, const QDate& today,
                                 const WalkProgress& progress = {});
// The same for the report month, with the month's amounts.
PaymentReport monthlyPaymentReport(Session& session, const QDate& today,
                                   const WalkProgress& progress = {});
// "qd.kvr" with every customer who has paid anything this year (本年已交 above zero). The
// ledger's current record stays where it was. False when the list could not be written.
bool yearPayersList(Session& session, const WalkProgress& progress = {});

} // namespace vt
