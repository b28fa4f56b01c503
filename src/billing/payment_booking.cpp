/*
 * Writes a payment into the engine's current record: bookPayment raises the running totals and
 * sets the balance, clearCharges empties the charge slots and carries the current reading over as
 * the previous one. New totals are computed from what the record already holds, so running either
 * function twice would count amounts twice. Neither begins nor commits a step, so after a false
 * return earlier writes may stand and the caller must not commit.
 */
#include "billing/payment_booking.h"

#include "platform/dates.h"
#include "store/customer_ledger.h"
#include "store/stored_money.h"

namespace vt {

bool bookPayment(TableEngine& engine, const QString& role, Fen fee, Fen newBalance, Fen lateFee,
                 const QDateTime& now) {
    const QDateTime lastPaid = engine.read(ledger::上次交费日).toDateTime();
    const QDateTime today = now.date().startOfDay();
    const bool sameMonth = yearOf(lastPaid) == yearOf(now) && monthOf(lastPaid) == monthOf(now);
    // Requiring sameMonth keeps 5 March and 5 April apart. If the last payment was on 5 March and
    // 30 is paid on 20 March, a month total of 50 becomes 80 and the day total restarts at 30.
    const bool sameDay = sameMonth && dayOf(lastPaid) == dayOf(now);
    // A total of the month or the day goes on, or starts again with this amount.
    auto total = [&](ledger::Field field, Fen amount, bool goesOn) {
        return storedValue(goesOn ? readFen(engine, field) + amount : amount);
    };
    return engine.modify({
        {ledger::上欠, storedValue(newBalance)},
        {ledger::用户欠费, storedValue(newBalance)},
        {ledger::本年已交, total(ledger::本年已交, fee, true)},
        {ledger::已缴气费, total(ledger::已缴气费, fee, sameMonth)},
        {ledger::上次交费日, today},
        {ledger::经办员, role},
        {ledger::缴滞纳金, total(ledger::缴滞纳金, lateFee, sameMonth)},
        {ledger::已交气费, total(ledger::已交气费, fee, sameDay)},
        {ledger::交滞纳金, total(ledger::交滞纳金, lateFee, sameDay)},
    });
}

bool clearCharges(TableEngine& engine, Fen lateFee, bool separatorAlways) {
    const QString none;
    if (!engine.modify({
            {ledger::累交滞纳金, storedValue(readFen(engine, ledger::累交滞纳金) + lateFee)},
            {ledger::上一气费, 0.0},
            {ledger::上二气费, 0.0},
            {ledger::气损, 0},
            {ledger::最后交款日一, none},
            {ledger::最后交款日二, none},
            {ledger::上三气费, 0.0},
            {ledger::上四气费, 0.0},
            {ledger::上五气费, 0.0},
            {ledger::最后交款日三, none},
            {ledger::最后交款日四, none},
            {ledger::最后交款日五, none},
        }))
        return false;
    if (!engine.modify({{ledger::本费计, 0.0},
                        {ledger::上次表数, engine.read(ledger::本次表数)},
                        {ledger::最后交款日, none}}) ||
        !engine.write(ledger::费起月, engine.read(ledger::本次日)))
        return false;
    // Without separatorAlways an empty reading record stays empty, and skipping the rule still
    // counts as success.
    const bool separate = separatorAlways || !engine.readMemo(ledger::分月止码).isEmpty();
    return !separate ||
           engine.appendMemo(ledger::分月止码, {kPaymentRule + QStringLiteral("\r\n")});
}

} // namespace vt
