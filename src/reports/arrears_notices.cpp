/*
 * Lays out arrears notices as plain text and fills them from the ledger. currentValues reads
 * whatever record is current, so both entry points place the ledger first and then hand plain
 * values to arrearsNotice, which touches no table. noticeForCustomer makes a single notice with
 * the late fee. noticePage walks on from a record number until the page is full or the ledger
 * ends, and its lastShown serves as `after` for the next page.
 */
#include "reports/arrears_notices.h"

#include "platform/dates.h"
#include "platform/numbers.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/stored_money.h"

namespace vt {

namespace {

const QString NL = QStringLiteral("\r\n");

QString blanks(int count) {
    return QString(count, u' ');
}

NoticeValues currentValues(const TableEngine& engine) {
    return {engine.read(ledger::用户名称).toString(), engine.read(ledger::用户编号).toString(),
            readFen(engine, ledger::用户欠费)};
}

} // namespace

QString arrearsNotice(const NoticeValues& values, const QString& unitName, const QDate& today,
                      Fen lateFee, bool many) {
    const QString date = longDate(today);
    QString ending = QStringLiteral("元.");
    // A late fee of zero or less leaves the ending at "元." alone, which is how the notices of a
    // page come out, since noticePage passes an empty Fen.
    if (lateFee.isPositive())
        ending += QStringLiteral("滞纳金") + lateFee.text() + QStringLiteral("元");
    QString text = NL + NL + blanks(23) + QStringLiteral("欠 费 通 知") + NL + NL + blanks(40) +
                   QStringLiteral("催字(     )号") + NL + NL + NL + QStringLiteral("     用户:") +
                   values.name + QStringLiteral("  (编号:") + values.number + QStringLiteral(")") +
                   NL + NL + QStringLiteral("     截止") + date + QStringLiteral("您已积欠气费") +
                   values.balance.text() + ending + NL + NL +
                   QStringLiteral("     请抓紧时间前来交费。") + NL + NL + NL +
                   QStringLiteral("       谢谢合作") + NL + NL + NL + blanks(35) + unitName + NL +
                   NL + blanks(34) + date;
    if (many)
        text += NL + NL;
    return text;
}

std::optional<QString> noticeForCustomer(Session& session, const LedgerRecord& record,
                                         const QDate& today) {
    TableEngine& engine = session.engine;
    if (!standOn(engine, record))
        return std::nullopt;
    return QStringLiteral(" ") + arrearsNotice(currentValues(engine), session.unitName, today,
                                               session.currentLateFee, false);
}

NoticePage noticePage(Session& session, const QDate& today, int after,
                      const WalkProgress& progress) {
    TableEngine& engine = session.engine;
    NoticePage page;
    if (!engine.setCurrent(kLedgerAlias))
        return page;
    // The reminder amount is in whole yuan: 50 becomes 5000 fen. Widening to qint64 first keeps
    // the product from overflowing an int.
    const Fen reminder = Fen::fromFen(qint64(session.reminderAmount) * 100);
    const int total = engine.recordCount();
    // Record numbers start at 1: `after` 0 or below starts at record 1, 40 starts at 41.
    for (engine.goTo(qMax(after, 0) + 1); !engine.atEnd(); engine.skip()) {
        reportWalk(progress, engine.recordNumber(), total);
        if (readFen(engine, ledger::用户欠费) < reminder)
            continue;
        page.text += arrearsNotice(currentValues(engine), session.unitName, today, Fen(), true);
        page.lastShown = engine.recordNumber();
        // The page counts as full at its last notice without looking further, so the page after it
        // may turn out to have none.
        if (++page.count == kNoticesPerPage) {
            page.full = true;
            break;
        }
    }
    if (progress)
        progress(total, total);
    engine.goTo(session.returnPosition);
    return page;
}

} // namespace vt
