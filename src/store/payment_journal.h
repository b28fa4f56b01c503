#pragma once

#include "platform/fen.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace vt {

// An entry of a customer's payment journal (备): the day and the amounts of one payment.
struct JournalPayment {
    QDate date;
    Fen gasFee;
    Fen lateFee;
};

// The first line of a journal entry read as a payment. The counter's entry is
// "<long date>交气费:X元 滞纳金:Y 气表数 a-b 本次交费后尚结欠Z元 经办人:R" (or 尚预存), the batch
// settlement's the same after six blanks and without the balance part. X and Y are plain amounts
// (Fen::parse). nullopt for every other line: the rule under an entry, a line cut short, a date
// or an amount that does not read. A pure function.
std::optional<JournalPayment> journalPayment(QStringView line);

// Every payment of `journal`, in the order of its entries. A pure function.
QList<JournalPayment> journalPayments(const QString& journal);

} // namespace vt
