/*
 * Reduces the filled search boxes to a single one, then copies the ledger records whose matching
 * field contains its text into the list file.
 */
#include "customers/customer_records.h"
#include "session/session.h"
#include "store/customer_ledger.h"

#include <array>

namespace vt {

namespace {

struct SearchBox {
    // Points into the caller's boxes, so an entry must not outlive the search call.
    const QString* text;
    int field;         // the ledger field searched
    QString lastField; // the list's last field
};

} // namespace

bool searchCustomers(Session& session, const CustomerBoxes& boxes, Dialogs& dialogs) {
    const QString handler = ledger::name(ledger::经办员);
    // Text in a box outside these five neither starts a search nor blocks one.
    const std::array<SearchBox, 5> searchBoxes = {{
        {&boxes.name, ledger::用户名称, handler},
        {&boxes.number, ledger::用户编号, handler},
        {&boxes.reader, ledger::管户员, handler},
        {&boxes.remark, ledger::备2, ledger::name(ledger::备2)},
        {&boxes.address, ledger::用户地址, ledger::name(ledger::用户地址)},
    }};
    const SearchBox* chosen = nullptr;
    for (const SearchBox& box : searchBoxes) {
        // Blanks are not trimmed, so a box holding one space counts as filled.
        if (box.text->isEmpty())
            continue;
        if (chosen) {
            dialogs.inform(QStringLiteral("一次只能查一项"));
            return false;
        }
        chosen = &box;
    }
    if (!chosen)
        return false;

    TableEngine& engine = session.engine;
    if (!engine.setCurrent(kLedgerAlias))
        return false;
    const QString text = *chosen->text;
    const int field = chosen->field;
    // The match is case-sensitive and may start anywhere: "12" finds number "0125" as well as
    // "12".
    return engine.copyMatching(
        session.file(kListFile),
        [&](const RecordView& record) { return record.value(field).toString().contains(text); },
        {QStringLiteral("用户编号"), QStringLiteral("用户名称"), QStringLiteral("已缴气费"),
         QStringLiteral("缴滞纳金"), QStringLiteral("上次交费日"), QStringLiteral("上次数"),
         QStringLiteral("本次表数"), chosen->lastField});
}

} // namespace vt
