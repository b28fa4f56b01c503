#include "billing/late_fee.h"

#include "platform/dates.h"
#include "platform/numbers.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/stored_money.h"

#include <array>

namespace vt {

namespace {

struct Term {
    ledger::Field amount;
    ledger::Field deadline; // the deadline text; 0 for the carried arrears
    const char16_t* label;
};

// In the order the terms are worked out; the explanation lists them the other way round.
constexpr std::array<Term, 7> kTerms = {{
    {ledger::上欠, ledger::Field(0), u"上  期欠费产生滞纳金 "},
    {ledger::本费计, ledger::最后交款日, u"本  次抄表产生滞纳金 "},
    {ledger::上一气费, ledger::最后交款日一, u"上一次抄表产生滞纳金 "},
    {ledger::上二气费, ledger::最后交款日二, u"上二次抄表产生滞纳金 "},
    {ledger::上三气费, ledger::最后交款日三, u"上三次抄表产生滞纳金 "},
    {ledger::上四气费, ledger::最后交款日四, u"上四次抄表产生滞纳金 "},
    {ledger::上五气费, ledger::最后交款日五, u"上五次抄表产生滞纳金 "},
}};

// Whole days from `from` to `now`; a clock set back before `from` counts as no day.
int overdueDays(const QDateTime& from, const QDateTime& now) {
    return qMax(0, wholeDaysBetween(from, now));
}

// The days a term is charged for; nullopt when it earns nothing.
std::optional<int> termDays(const TableEngine& engine, const Term& term, const QDateTime& now) {
    if (term.deadline == 0) {
        const QDateTime paid = engine.read(ledger::上次交费日).toDateTime();
        if (readFen(engine, ledger::上欠) < Fen::fromFen(100) || yearOf(paid) < 2007)
            return std::nullopt;
        return overdueDays(paid, now);
    }
    const QString text = engine.read(term.deadline).toString();
    if (text.isEmpty())
        return std::nullopt;
    const auto deadline = textToDate(text);
    if (!deadline || !amountGe(daysBetween(*deadline, now), 1))
        return std::nullopt;
    return overdueDays(*deadline, now);
}

} // namespace

LateFee readLateFee(const TableEngine& engine, const QDateTime& now) {
    LateFee result;
    if (!engine.atStart() && !engine.atEnd()) {
        // Each term is amount x days x 1 %, kept exactly in hundredths of a fen; only the sum
        // is rounded to the fen.
        qint64 hundredths = 0;
        for (const Term& term : kTerms) {
            const auto days = termDays(engine, term, now);
            if (!days)
                continue;
            const Fen amount = readFen(engine, term.amount);
            const qint64 value = amount.fen() * *days;
            hundredths += value;
            if (value > 0)
                result.explanation.prepend(
                    QString::fromUtf16(term.label) + amount.text() + QStringLiteral(" X 0.01 X ") +
                    numberToText(*days) + QStringLiteral(" = ") +
                    Fen::fromHundredthsOfFen(value).text() + QStringLiteral("\r\n"));
        }
        result.fee = Fen::fromHundredthsOfFen(hundredths);
    }
    if (!result.fee.isPositive())
        result.explanation.clear();
    return result;
}

LateFee computeLateFee(Session& session, const LedgerRecord& record, const QDateTime& now) {
    const LateFee result =
        standOn(session.engine, record) ? readLateFee(session.engine, now) : LateFee();
    session.currentLateFee = result.fee;
    return result;
}

} // namespace vt
