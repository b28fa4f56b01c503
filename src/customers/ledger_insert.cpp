#include "customers/ledger_insert.h"

#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/engine_step.h"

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

// The values an added customer gets once its place is known: `id` (its record number),
// 月最低消费, 费起月 and 月气损.
FieldValues followUpValues(const CustomerInput& input, int recordNumber) {
    return {
        {ledger::id, float(recordNumber)},
        {ledger::月最低消费, input.monthlyMinimum},
        {ledger::费起月, input.readingDate},
        {ledger::月气损, input.monthlyGasLoss},
    };
}

// The steps of an insert, all in the engine's open step: records marked for deletion leave the
// ledger (as they always left it when an insert rebuilt the ledger), then the new record takes
// place `newPlace` with all its values.
bool insertInStep(TableEngine& engine, int newPlace, const CustomerInput& input) {
    return engine.pack() && engine.insertBefore(newPlace, addedRecordValues(input) +
                                                              followUpValues(input, newPlace));
}

} // namespace

bool appendCustomerRecord(TableEngine& engine, const CustomerInput& input) {
    EngineStep step(engine);
    return step.begun() && engine.append(addedRecordValues(input)) &&
           engine.modify(followUpValues(input, engine.recordNumber())) && step.commit();
}

std::optional<int> insertCustomerBefore(Session& session, int place, const CustomerInput& input) {
    TableEngine& engine = session.engine;
    if (!engine.setCurrent(kLedgerAlias) || place < 1 || place > engine.recordCount())
        return std::nullopt;
    // The first place cannot be taken: before the first customer the new one goes second.
    const int keptAhead = place == 1 ? 1 : place - 1;
    int ahead = 0; // live records ahead of the new one
    for (int i = 1; i <= keptAhead; ++i) {
        engine.goTo(i);
        ahead += engine.isDeleted() ? 0 : 1;
    }
    const bool ok = [&] {
        EngineStep step(engine);
        return step.begun() && insertInStep(engine, ahead + 1, input) && step.commit();
    }();
    engine.goTo(ok ? place + 1 : place);
    return ok ? std::optional(place + 1) : std::nullopt;
}

} // namespace vt
