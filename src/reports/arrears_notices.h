#pragma once

#include "platform/fen.h"
#include "sheet/walk_progress.h"
#include "store/ledger_record.h"

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace vt {

struct Session;

// Arrears notices (催收通知): plain-text pages laid out with blanks for the office printer, shown
// in the main window's report text box.

// The window mode that makes "下 一 页" page on through the notices.
inline constexpr int kNoticesPerPage = 20;

struct NoticeValues {
    QString name;
    QString number;
    Fen balance;
};

// One notice. `lateFee` above zero ends the amount with the late fee (the single-customer
// notice); `many` adds the two line ends that part the notices of a page.
QString arrearsNotice(const NoticeValues& values, const QString& unitName, const QDate& today,
                      Fen lateFee, bool many);

// The notice of ledger record `record`, with the session's current late fee, after the one blank
// the text box starts with; nullopt when the handle stands on no customer (standOn). The ledger
// is current at the record's number afterwards.
std::optional<QString> noticeForCustomer(Session& session, const LedgerRecord& record,
                                         const QDate& today);

struct NoticePage {
    QString text;
    int count = 0;
    // The record number of the last customer on the page; 0 when there is none.
    int lastShown = 0;
    // True when the page was filled: a further page may follow after lastShown.
    bool full = false;
};

// The next page of notices for the customers whose balance is not below the reminder amount,
// walking the ledger in stored order from the record after `after` (0 = from the first). The
// ledger's current record goes back to the session's return position afterwards.
NoticePage noticePage(Session& session, const QDate& today, int after,
                      const WalkProgress& progress = {});

} // namespace vt
