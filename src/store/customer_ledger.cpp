#include "store/customer_ledger.h"

#include "platform/files.h"
#include "store/table_cipher.h"

#include <QDir>

namespace vt {

namespace {

QString inFolder(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

// Records of the current table not marked for deletion (the ones appendAllFrom copies).
int liveRecordCount(TableEngine& engine) {
    int count = 0;
    for (engine.first(); !engine.atEnd(); engine.skip())
        count += engine.isDeleted() ? 0 : 1;
    engine.first();
    return count;
}

// Builds the ledger of the current layout in the work table from the open, older ledger and
// swaps it in. The old pair stays untouched until the new one is complete.
PrepareLedgerResult upgradeLedger(TableEngine& engine, const QString& programFolder) {
    const QString ledger = inFolder(programFolder, kLedgerFile);
    const QString work = inFolder(programFolder, kLedgerWorkFile);

    if (!engine.setCurrent(kLedgerAlias))
        return PrepareLedgerResult::OpenFailed;
    const int recordCount = liveRecordCount(engine);

    // A half-made work pair is removed as far as it goes; the next create replaces any rest.
    if (!createLedger(work) || !engine.open(work, kLedgerWorkAlias)) {
        engine.close(kLedgerAlias);
        std::ignore = TableEngine::removePair(work);
        return PrepareLedgerResult::CreateFailed;
    }
    const bool copied = engine.setCurrent(kLedgerWorkAlias) && engine.appendAllFrom(kLedgerAlias) &&
                        engine.recordCount() == recordCount;
    engine.close(kLedgerWorkAlias);
    engine.close(kLedgerAlias);
    if (!copied) {
        std::ignore = TableEngine::removePair(work);
        return PrepareLedgerResult::CreateFailed;
    }
    // A failed replacement leaves the old or the new pair whole, and the next open finishes it.
    if (!TableEngine::replacePair(ledger, work))
        return PrepareLedgerResult::CreateFailed;

    if (!engine.open(ledger, kLedgerAlias))
        return PrepareLedgerResult::OpenFailed;
    engine.first();
    return PrepareLedgerResult::Ready;
}

} // namespace

FieldList ledgerFields() {
    const auto text = [](const char16_t* name, int width = 20) {
        return FieldDef{QString::fromUtf16(name), FieldType::Text, width};
    };
    const auto typed = [](const char16_t* name, FieldType type) {
        return FieldDef{QString::fromUtf16(name), type};
    };
    return {
        text(u"用户名称"),
        text(u"用户编号"),
        typed(u"上次数", FieldType::Double),
        typed(u"上次抄表日", FieldType::DateTime),
        typed(u"本次表数", FieldType::Double),
        typed(u"本次日", FieldType::DateTime),
        typed(u"营占比", FieldType::Float),
        typed(u"生价", FieldType::Float),
        typed(u"营价", FieldType::Float),
        typed(u"本费计", FieldType::Double),
        typed(u"上欠", FieldType::Double),
        typed(u"用户欠费", FieldType::Double),
        typed(u"备", FieldType::Memo),
        text(u"管户员"),
        text(u"备2", 50),
        typed(u"本年已交", FieldType::Double),
        typed(u"照度", FieldType::Double),
        typed(u"营度", FieldType::Double),
        typed(u"已缴气费", FieldType::Float),
        typed(u"上次交费日", FieldType::DateTime),
        text(u"经办员"),
        typed(u"上次表数", FieldType::Double),
        typed(u"缴滞纳金", FieldType::Float),
        text(u"最后交款日"),
        typed(u"累交滞纳金", FieldType::Float),
        typed(u"上一气费", FieldType::Double),
        typed(u"上二气费", FieldType::Double),
        typed(u"气损", FieldType::Int16),
        text(u"最后交款日一"),
        text(u"最后交款日二"),
        text(u"用户地址", 30),
        typed(u"上三气费", FieldType::Double),
        typed(u"上四气费", FieldType::Double),
        typed(u"上五气费", FieldType::Double),
        text(u"最后交款日三"),
        text(u"最后交款日四"),
        text(u"最后交款日五"),
        typed(u"分月止码", FieldType::Memo),
        typed(u"已交气费", FieldType::Double),
        typed(u"交滞纳金", FieldType::Float),
        FieldDef{QStringLiteral("hd"), FieldType::Bytes, 128},
        typed(u"id", FieldType::Float),
        typed(u"月最低消费", FieldType::Float),
        typed(u"费起月", FieldType::DateTime),
        typed(u"月气损", FieldType::Float),
    };
}

QString ledger::name(Field field) {
    static const FieldList fields = ledgerFields();
    return fields.at(field - 1).name;
}

QStringList ledger::names(std::initializer_list<Field> fields) {
    QStringList list;
    for (const Field field : fields)
        list << name(field);
    return list;
}

bool createLedger(const QString& kvrPath) {
    return TableEngine::create(kvrPath, ledgerFields());
}

TableAccess openLedgerChecked(TableEngine& engine, const QString& programFolder) {
    const QString ledger = inFolder(programFolder, kLedgerFile);
    if (engine.open(ledger, kLedgerAlias))
        return TableAccess::Done;
    // Open already (here or by another engine of this process): the files are plain and locked,
    // and a decipher attempt would open them through a second handle and drop those locks
    // (unsealTableFiles leaves them alone).
    const TableAccess unsealed = unsealTableFiles(ledger, programFolder);
    if (unsealed != TableAccess::Done)
        return unsealed;
    return engine.open(ledger, kLedgerAlias) ? TableAccess::Done : TableAccess::NotATable;
}

bool openLedger(TableEngine& engine, const QString& programFolder) {
    return openLedgerChecked(engine, programFolder) == TableAccess::Done;
}

PrepareLedgerResult prepareLedger(TableEngine& engine, const QString& programFolder) {
    const QString ledger = inFolder(programFolder, kLedgerFile);
    // An upgrade or another replacement that a crash interrupted is finished first, so that a
    // ledger in the middle of being swapped is never taken for a missing one.
    if (!TableEngine::finishPendingReplace(ledger))
        return PrepareLedgerResult::OpenFailed;

    if (!fileExists(ledger)) {
        if (!createLedger(ledger))
            return PrepareLedgerResult::CreateFailed;
        if (!engine.open(ledger, kLedgerAlias))
            return PrepareLedgerResult::OpenFailed;
    } else if (!openLedger(engine, programFolder)) {
        return PrepareLedgerResult::OpenFailed;
    }

    if (!engine.setCurrent(kLedgerAlias))
        return PrepareLedgerResult::OpenFailed;
    engine.first();
    if (engine.fieldCount() >= ledger::kFieldCount)
        return PrepareLedgerResult::Ready;
    return upgradeLedger(engine, programFolder);
}

bool encipherLedgerFiles(const QString& programFolder) {
    return sealTableFiles(inFolder(programFolder, kLedgerFile), programFolder) == TableAccess::Done;
}

bool decipherLedgerFiles(const QString& programFolder) {
    return unsealTableFiles(inFolder(programFolder, kLedgerFile), programFolder) ==
           TableAccess::Done;
}

} // namespace vt
