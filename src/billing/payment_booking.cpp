#include "billing/payment_booking.h"

#include "platform/dates.h"
#include "platform/numbers.h"
#include "store/customer_ledger.h"

namespace vt {

bool bookPayment(TableEngine& engine, const QString& role, double fee, double newBalance,
                 float lateFee, const QDateTime& now) {
    const QDateTime lastPaid = engine.read(ledger::上次交费日).toDateTime();
    const double lateFee2 = round2(lateFee);
    const QDateTime today = now.date().startOfDay();
    const bool sameMonth = yearOf(lastPaid) == yearOf(now) && monthOf(lastPaid) == monthOf(now);
    const bool sameDay = sameMonth && dayOf(lastPaid) == dayOf(now);
    auto plus = [&](ledger::Field field, double amount) {
        return engine.read(field).toDouble() + amount;
    };
    return engine.modify({
        {ledger::上欠, newBalance},
        {ledger::用户欠费, newBalance},
        {ledger::本年已交, plus(ledger::本年已交, fee)},
        {ledger::已缴气费, sameMonth ? plus(ledger::已缴气费, fee) : fee},
        {ledger::上次交费日, today},
        {ledger::经办员, role},
        {ledger::缴滞纳金, sameMonth ? plus(ledger::缴滞纳金, lateFee2) : lateFee2},
        {ledger::已交气费, sameDay ? plus(ledger::已交气费, fee) : fee},
        {ledger::交滞纳金, sameDay ? plus(ledger::交滞纳金, lateFee) : double(lateFee)},
    });
}

bool clearCharges(TableEngine& engine, float lateFee, bool separatorAlways) {
    const QString none;
    if (!engine.modify({
            {ledger::累交滞纳金, engine.read(ledger::累交滞纳金).toDouble() + round2(lateFee)},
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
    const bool separate = separatorAlways || !engine.readMemo(ledger::分月止码).isEmpty();
    return !separate ||
           engine.appendMemo(ledger::分月止码, {kPaymentRule + QStringLiteral("\r\n")});
}

} // namespace vt
