#include "customers/ledger_insert.h"

#include "app/session.h"
#include "store/customer_ledger.h"

namespace vt {

namespace {

// The fields an added customer starts with; every other field stays empty.
FieldValues addedRecordValues(const CustomerInput& input) {
    return {
        {ledger::用户名称, input.name},
        {ledger::用户编号, input.number},
        {ledger::上次数, input.previousReading},
        {ledger::上次抄表日, input.readingDate},
        {ledger::本次表数, input.previousReading},
        {ledger::本次日, input.readingDate},
        {ledger::营占比, input.share},
        {ledger::生价, input.residentialPrice},
        {ledger::营价, input.commercialPrice},
        {ledger::上欠, input.previousArrears},
        {ledger::用户欠费, input.previousArrears},
        {ledger::管户员, input.reader},
        {ledger::备2, input.remark},
        {ledger::上次交费日, input.readingDate},
        {ledger::上次表数, input.previousReading},
        {ledger::用户地址, input.address},
    };
}

bool appendInStep(TableEngine& engine, const CustomerInput& input, const QString& restAlias) {
    const bool ok = engine.append(addedRecordValues(input)) &&
                    engine.modify({
                        {ledger::id, float(engine.recordNumber())},
                        {ledger::月最低消费, input.monthlyMinimum},
                        {ledger::费起月, input.readingDate},
                        {ledger::月气损, input.monthlyGasLoss},
                    }) &&
                    (restAlias.isEmpty() || engine.appendAllFrom(restAlias));
    return ok;
}

// Live (not marked) records of the current table: all of them, and those up to record `last`.
std::pair<int, int> liveRecords(TableEngine& engine, int last) {
    int total = 0, upTo = 0;
    for (engine.first(); !engine.atEnd(); engine.skip()) {
        if (engine.isDeleted())
            continue;
        ++total;
        if (engine.recordNumber() <= last)
            ++upTo;
    }
    return {total, upTo};
}

// Builds the new ledger in the work table: the records ahead of the new one, the new one (with
// its follow-up values) and the rest, committed as one step. The ledger itself is not changed.
bool buildInsertedLedger(Session& session, int keptAhead, const CustomerInput& input) {
    TableEngine& engine = session.engine;
    const QString build = session.file(kInsertBuildFile);
    const QString rest = session.file(kInsertRestFile);
    const auto live = liveRecords(engine, keptAhead);
    const int total = live.first;
    const int ahead = live.second;

    // copyMatching visits the live records once each, in stored order.
    int seen = 0;
    bool ok = engine.copyMatching(build, [&](const RecordView&) { return ++seen <= ahead; });
    seen = 0;
    ok = ok && engine.copyMatching(rest, [&](const RecordView&) { return ++seen > ahead; });
    ok = ok && engine.open(rest, kInsertRestAlias) && engine.open(build, kInsertBuildAlias);
    if (ok && engine.beginStep()) {
        if (appendInStep(engine, input, kInsertRestAlias) && engine.recordCount() == total + 1)
            ok = engine.commitStep();
        else {
            engine.rollbackStep();
            ok = false;
        }
    } else {
        ok = false;
    }
    engine.close(kInsertBuildAlias);
    engine.close(kInsertRestAlias);
    TableEngine::removePair(rest);
    engine.setCurrent(kLedgerAlias);
    return ok;
}

} // namespace

bool appendCustomerRecord(TableEngine& engine, const CustomerInput& input) {
    if (!engine.beginStep())
        return false;
    if (!appendInStep(engine, input, QString())) {
        engine.rollbackStep();
        return false;
    }
    return engine.commitStep();
}

std::optional<int> insertCustomerBefore(Session& session, int place, const CustomerInput& input) {
    TableEngine& engine = session.engine;
    if (!engine.setCurrent(kLedgerAlias) || place < 1 || place > engine.recordCount())
        return std::nullopt;
    const QString build = session.file(kInsertBuildFile);
    // The first place cannot be taken: before the first customer the new one goes second.
    const int keptAhead = place == 1 ? 1 : place - 1;
    if (!buildInsertedLedger(session, keptAhead, input)) {
        TableEngine::removePair(build);
        engine.goTo(place);
        return std::nullopt;
    }

    engine.close(kLedgerAlias);
    const bool replaced = TableEngine::replacePair(session.file(kLedgerFile), build);
    // Opening finishes a replacement that stopped after its intent was written.
    if (!openLedger(engine, session.programFolder))
        return std::nullopt;
    if (!replaced && TableEngine::exists(build)) {
        TableEngine::removePair(build);
        engine.goTo(place);
        return std::nullopt;
    }
    engine.goTo(place + 1);
    return place + 1;
}

} // namespace vt
