/*
 * Makes the customer lists by copying or sorting ledger records into one shared list file, so a
 * new list takes the place of the one before. The lists in stored order go through
 * copyLedgerToList and differ in condition and fields; listByAddress has the engine sort instead.
 * listCustomerInfo works in two stages: it copies the whole ledger, then opens the copy to rename
 * its fields.
 */
#include "reports/customer_lists.h"

#include "platform/numbers.h"
#include "reports/ledger_list.h"
#include "reports/list_table_source.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/engine_step.h"
#include "store/program_files.h"
#include "store/stored_money.h"

namespace vt {

namespace {

// Other code counts on this order: listByAddress inserts at a fixed index, and
// ListTableSource::appendTotalsRow adds up columns 3 and 4 by number, here 用户欠费 and 本年已交.
const QStringList& fullListFields() {
    static const QStringList fields =
        ledger::names({ledger::用户编号, ledger::用户名称, ledger::用户欠费, ledger::本年已交,
                       ledger::上次交费日, ledger::上次数, ledger::本次表数, ledger::管户员});
    return fields;
}

// Reads a whole number as typed: blanks around it allowed, an optional sign, digits only.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    // "100" and " -5 " pass; "12.5", an empty text and a number beyond an int leave `ok` false.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

const QList<std::pair<QString, QString>>& customerInfoDisplayNames() {
    static const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("上次数"), QStringLiteral("上次表数.")},
        {QStringLiteral("本次日"), QStringLiteral("本次抄表日")},
        {QStringLiteral("营占比"), QStringLiteral("民用气比")},
        {QStringLiteral("生价"), QStringLiteral("民用气价")},
        {QStringLiteral("营价"), QStringLiteral("商用气价")},
        {QStringLiteral("本费计"), QStringLiteral("本次气费")},
        {QStringLiteral("上欠"), QStringLiteral("上次结欠")},
        {QStringLiteral("用户欠费"), QStringLiteral("当前欠费")},
        {QStringLiteral("备"), QStringLiteral("缴费记录")},
        {QStringLiteral("备2"), QStringLiteral("备    注")},
        {QStringLiteral("照度"), QStringLiteral("生活用气方")},
        {QStringLiteral("营度"), QStringLiteral("生产用气方")},
        {QStringLiteral("分月止码"), QStringLiteral("抄表记录")},
        {QStringLiteral("费起月"), QStringLiteral("气费起始日")},
    };
    return names;
}

bool listCustomerInfo(Session& session, const WalkProgress& progress) {
    if (!copyLedgerToList(session, {}, {}, {}, progress))
        return false;
    // The display names go into the copy only; the ledger stays open and keeps its names.
    TableEngine& engine = session.engine;
    // Taken before the open, which makes the list the current table, so that the caller's table is
    // current again at the end.
    const CurrentTableKeeper keeper(engine);
    if (!engine.open(session.file(kListFile), kListRenameAlias))
        return false;
    bool renamed = false;
    {
        // All renames form one step, committed only when each of them succeeded. The inner block
        // ends the step before the table is closed.
        EngineStep step(engine);
        renamed = step.begun();
        for (const auto& [name, shown] : customerInfoDisplayNames()) {
            const int position = engine.fieldPosition(name);
            // Position 0 means the list has no such field, which is no failure. After a failed
            // rename the remaining ones are passed over.
            if (renamed && position != 0)
                renamed = engine.renameField(position, shown);
        }
        if (renamed)
            renamed = step.commit();
    }
    engine.close(kListRenameAlias);
    return renamed;
}

bool listAllCustomers(Session& session, const WalkProgress& progress) {
    return copyLedgerToList(session, {}, {}, fullListFields(), progress);
}

bool listArrearsAbove(Session& session, Fen threshold, const WalkProgress& progress) {
    // Strictly above: a balance equal to the threshold stays out, so a threshold of 0 leaves out
    // settled and prepaid customers.
    const auto owing = [threshold](const RecordView& record) {
        return readFen(record, ledger::用户欠费) > threshold;
    };
    return copyLedgerToList(session, owing, ledger::names({ledger::用户欠费}), fullListFields(),
                            progress);
}

ArrearsListResult listArrears(Session& session, Dialogs& dialogs, const WalkProgress& progress) {
    const std::optional<QString> typed =
        dialogs.inputText(kArrearsThresholdPrompt, kArrearsThresholdTitle, QStringLiteral("0"));
    Fen threshold;
    // Cancel skips this block and goes on with a threshold of zero; only a typed text can be
    // refused, and that happens before the old list is touched.
    if (typed) {
        const std::optional<int> number = wholeNumber(*typed);
        if (!number) {
            dialogs.warn(kArrearsThresholdNotWhole);
            return ArrearsListResult::Refused;
        }
        // Whole yuan to fen: 100 becomes 10000, widened first so that a large number cannot
        // overflow an int.
        threshold = Fen::fromFen(qint64(*number) * 100);
    }
    return listArrearsAbove(session, threshold, progress) ? ArrearsListResult::Written
                                                          : ArrearsListResult::NotWritten;
}

bool listByAddress(Session& session) {
    TableEngine& engine = session.engine;
    if (!engine.setCurrent(kLedgerAlias))
        return false;
    const CurrentTableKeeper keeper(engine);
    // A copy, because fullListFields returns a reference to the list that the other functions
    // share.
    QStringList fields = fullListFields();
    // Index 7 puts the address after 本次表数 and before 管户员, so the columns ahead of it keep their
    // numbers.
    fields.insert(7, ledger::name(ledger::用户地址));
    const bool written = engine.sortTo(session.file(kListFile), ledger::names({ledger::用户地址}),
                                       fields, CopyUse::Scratch);
    return written;
}

} // namespace vt
