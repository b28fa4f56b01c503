/*
 * Checks the customer ledger from its field list to its upgrade: creating, opening, enciphering
 * and deciphering the pair xdgj.kvr and xdgj.edt, and prepareLedger(), which creates, opens or
 * upgrades a ledger as needed. Tests with records fill a table with appendSamples() and check it
 * with expectSamples(); both compute their values with sampleValue(), so no expected data has to
 * be passed along. An engine must have let go of the ledger before another one opens it or its
 * files are enciphered.
 */
#include "platform/cipher.h"
#include "platform/codec.h"
#include "platform/dates.h"
#include "platform/files.h"
#include "store/customer_ledger.h"
#include "support/lock_probe.h"
#include "support/temp_folder.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace vt {
namespace {

using test::TempFolder;

// One row of the expected layout. position comes from the ledger:: constants, so the table checks
// those as well as the field list.
struct Expected {
    int position;
    const char16_t* name;
    FieldType type;
    int width; // Text and Bytes only
};

// The ledger layout, written out independently of ledgerFields().
const Expected kLayout[] = {
    {ledger::用户名称, u"用户名称", FieldType::Text, 20},
    {ledger::用户编号, u"用户编号", FieldType::Text, 20},
    {ledger::上次数, u"上次数", FieldType::Double, 0},
    {ledger::上次抄表日, u"上次抄表日", FieldType::DateTime, 0},
    {ledger::本次表数, u"本次表数", FieldType::Double, 0},
    {ledger::本次日, u"本次日", FieldType::DateTime, 0},
    {ledger::营占比, u"营占比", FieldType::Float, 0},
    {ledger::生价, u"生价", FieldType::Float, 0},
    {ledger::营价, u"营价", FieldType::Float, 0},
    {ledger::本费计, u"本费计", FieldType::Double, 0},
    {ledger::上欠, u"上欠", FieldType::Double, 0},
    {ledger::用户欠费, u"用户欠费", FieldType::Double, 0},
    {ledger::备, u"备", FieldType::Memo, 0},
    {ledger::管户员, u"管户员", FieldType::Text, 20},
    {ledger::备2, u"备2", FieldType::Text, 50},
    {ledger::本年已交, u"本年已交", FieldType::Double, 0},
    {ledger::照度, u"照度", FieldType::Double, 0},
    {ledger::营度, u"营度", FieldType::Double, 0},
    {ledger::已缴气费, u"已缴气费", FieldType::Float, 0},
    {ledger::上次交费日, u"上次交费日", FieldType::DateTime, 0},
    {ledger::经办员, u"经办员", FieldType::Text, 20},
    {ledger::上次表数, u"上次表数", FieldType::Double, 0},
    {ledger::缴滞纳金, u"缴滞纳金", FieldType::Float, 0},
    {ledger::最后交款日, u"最后交款日", FieldType::Text, 20},
    {ledger::累交滞纳金, u"累交滞纳金", FieldType::Float, 0},
    {ledger::上一气费, u"上一气费", FieldType::Double, 0},
    {ledger::上二气费, u"上二气费", FieldType::Double, 0},
    {ledger::气损, u"气损", FieldType::Int16, 0},
    {ledger::最后交款日一, u"最后交款日一", FieldType::Text, 20},
    {ledger::最后交款日二, u"最后交款日二", FieldType::Text, 20},
    {ledger::用户地址, u"用户地址", FieldType::Text, 30},
    {ledger::上三气费, u"上三气费", FieldType::Double, 0},
    {ledger::上四气费, u"上四气费", FieldType::Double, 0},
    {ledger::上五气费, u"上五气费", FieldType::Double, 0},
    {ledger::最后交款日三, u"最后交款日三", FieldType::Text, 20},
    {ledger::最后交款日四, u"最后交款日四", FieldType::Text, 20},
    {ledger::最后交款日五, u"最后交款日五", FieldType::Text, 20},
    {ledger::分月止码, u"分月止码", FieldType::Memo, 0},
    {ledger::已交气费, u"已交气费", FieldType::Double, 0},
    {ledger::交滞纳金, u"交滞纳金", FieldType::Float, 0},
    {ledger::hd, u"hd", FieldType::Bytes, 128},
    {ledger::id, u"id", FieldType::Float, 0},
    {ledger::月最低消费, u"月最低消费", FieldType::Float, 0},
    {ledger::费起月, u"费起月", FieldType::DateTime, 0},
    {ledger::月气损, u"月气损", FieldType::Float, 0},
};

void expectLedgerLayout(const FieldList& fields) {
    // The size comes first because fields.at() below needs each position to exist. A failed ASSERT
    // leaves only this helper, not the test that called it.
    ASSERT_EQ(fields.size(), ledger::kFieldCount);
    int position = 0;
    for (const Expected& field : kLayout) {
        ++position;
        SCOPED_TRACE(QString::fromUtf16(field.name).toStdString());
        // Positions count from 1, list indexes from 0. Comparing with the running count ties each
        // constant to its place, so two swapped constants are noticed.
        EXPECT_EQ(field.position, position);
        const FieldDef& actual = fields.at(position - 1);
        EXPECT_EQ(actual.name, QString::fromUtf16(field.name));
        EXPECT_EQ(actual.type, field.type);
        if (field.type == FieldType::Text || field.type == FieldType::Bytes) {
            EXPECT_EQ(actual.width, field.width);
        }
    }
}

TEST(CustomerLedger, SchemaHasTheFortyFiveFieldsInOrder) {
    expectLedgerLayout(ledgerFields());
    EXPECT_EQ(kLedgerFile, QStringLiteral("xdgj.kvr"));
    EXPECT_EQ(kLedgerAlias, QStringLiteral("xdgj"));
    EXPECT_EQ(kLedgerCreateFailedMessage, QStringLiteral("创建数据库失败，请重试"));
}

// --- sample records -------------------------------------------------------------------------

bool isMemo(const FieldDef& field) {
    return field.type == FieldType::Memo;
}

// A distinct value for every field of every record, within the field's width.
QVariant sampleValue(const FieldDef& field, int record) {
    // The seed depends on the field's name and the record, not on the field's position. That is
    // what lets an upgraded table, whose fields may have moved, be checked by the same formula.
    const int seed = gbkWidth(field.name) + record * 7;
    switch (field.type) {
    case FieldType::Text:
        if (field.width >= 30)
            return QStringLiteral("东关村三组%1号").arg(record);
        return QStringLiteral("张%1").arg(seed);
    case FieldType::Int16:
        return seed;
    case FieldType::Float:
        // Quarters and eighths are exact in binary, so no rounding comes from the sample itself: a
        // seed of 15 gives 15.25 here and 1500.125 as a Double.
        return QVariant::fromValue(float(seed) + 0.25f);
    case FieldType::Double:
        return double(seed) * 100.0 + 0.125;
    case FieldType::DateTime:
        // The month stays within 1 to 12 and the day within 1 to 28, so the date exists in every
        // month: record 1 with a seed of 15 gives 16 February.
        return QDateTime(QDate(2008, 1 + record % 12, 1 + seed % 28), QTime(9, 30, 15));
    case FieldType::Bytes:
        return QByteArray("bytes") + QByteArray::number(seed);
    case FieldType::Memo:
        // arg() fills the lowest number first, so %1 takes the seed and %2 the record. The line
        // ends belong to the value and must come back too.
        return QStringLiteral("2008年9月8日 交费%1元\r\n抄表 %2 方\r\n").arg(seed).arg(record);
    }
    return {};
}

// Appends `count` sample records to the current table of `engine`.
void appendSamples(TableEngine& engine, int count) {
    // Positions come from the open table and not from the ledger:: constants, so old layouts can
    // be filled as well.
    const FieldList fields = engine.fields();
    for (int record = 1; record <= count; ++record) {
        FieldValues values;
        // Memo fields are left out here and written once the record exists, since appendMemo() is
        // given only a field and works on the current record, the one just appended.
        for (int position = 1; position <= fields.size(); ++position)
            if (!isMemo(fields.at(position - 1)))
                values.append({position, sampleValue(fields.at(position - 1), record)});
        ASSERT_TRUE(engine.append(values));
        for (int position = 1; position <= fields.size(); ++position) {
            if (isMemo(fields.at(position - 1))) {
                ASSERT_TRUE(engine.appendMemo(
                    position, {sampleValue(fields.at(position - 1), record).toString()}));
            }
        }
    }
}

void expectValue(const TableEngine& engine, const FieldDef& field, const QVariant& expected) {
    SCOPED_TRACE(field.name.toStdString());
    // Looked up by name, since the table may have its fields in another order. A position that
    // isn't above 0 means the field is missing.
    const int position = engine.fieldPosition(field.name);
    ASSERT_GT(position, 0);
    const QVariant actual = engine.read(position);
    switch (field.type) {
    case FieldType::Text:
        EXPECT_EQ(actual.toString(), expected.toString());
        break;
    case FieldType::Int16:
        EXPECT_EQ(actual.toInt(), expected.toInt());
        break;
    case FieldType::Float:
        EXPECT_FLOAT_EQ(actual.toFloat(), expected.toFloat());
        break;
    case FieldType::Double:
        EXPECT_DOUBLE_EQ(actual.toDouble(), expected.toDouble());
        break;
    case FieldType::DateTime:
        EXPECT_EQ(actual.toDateTime(), expected.toDateTime());
        break;
    case FieldType::Bytes:
        EXPECT_EQ(actual.toByteArray(), expected.toByteArray());
        break;
    case FieldType::Memo:
        EXPECT_EQ(engine.readMemo(position), expected.toString());
        break;
    }
}

// Every record of the current table holds the sample values of `written` (by name).
void expectSamples(TableEngine& engine, const FieldList& written, int count) {
    // Checked first so that goTo() isn't sent past the last record. written may name only some of
    // the table's fields, as after an upgrade.
    ASSERT_EQ(engine.recordCount(), count);
    for (int record = 1; record <= count; ++record) {
        SCOPED_TRACE(record);
        engine.goTo(record);
        for (const FieldDef& field : written)
            expectValue(engine, field, sampleValue(field, record));
    }
}

void makeLedgerWithSamples(const QString& folder, int count) {
    ASSERT_TRUE(createLedger(QDir(folder).filePath(kLedgerFile)));
    TableEngine engine;
    // Opened directly and not through openLedger(), so that the samples don't depend on a function
    // the tests are about.
    ASSERT_TRUE(engine.open(QDir(folder).filePath(kLedgerFile), kLedgerAlias));
    appendSamples(engine, count);
    // Callers go on to encipher or open the files, which is refused while an engine has the ledger
    // open.
    engine.closeAll();
}

// --- opening --------------------------------------------------------------------------------

TEST(CustomerLedger, CreatedLedgerIsEmptyAndHasTheLayout) {
    TempFolder folder;
    ASSERT_TRUE(createLedger(folder.file(kLedgerFile)));
    EXPECT_TRUE(TableEngine::exists(folder.file(kLedgerFile)));

    TableEngine engine;
    ASSERT_TRUE(openLedger(engine, folder.path()));
    expectLedgerLayout(engine.fields());
    EXPECT_EQ(engine.recordCount(), 0);
    engine.first();
    EXPECT_TRUE(engine.atEnd());
}

TEST(CustomerLedger, PlainLedgerOpensWithItsRecords) {
    TempFolder folder;
    makeLedgerWithSamples(folder.path(), 3);

    TableEngine engine;
    ASSERT_TRUE(openLedger(engine, folder.path()));
    EXPECT_EQ(engine.currentAlias(), kLedgerAlias);
    EXPECT_EQ(engine.recordNumber(), 1);
    expectSamples(engine, ledgerFields(), 3);
    EXPECT_FALSE(isEnciphered(folder.file(kLedgerFile)));
}

TEST(CustomerLedger, EncipheredLedgerIsDecipheredOnceAndOpens) {
    TempFolder folder;
    makeLedgerWithSamples(folder.path(), 3);
    ASSERT_TRUE(encipherLedgerFiles(folder.path()));
    ASSERT_TRUE(isEnciphered(folder.file(QStringLiteral("xdgj.kvr"))));
    ASSERT_TRUE(isEnciphered(folder.file(QStringLiteral("xdgj.edt"))));
    // enciphering twice changes nothing
    ASSERT_TRUE(encipherLedgerFiles(folder.path()));

    TableEngine engine;
    // openLedger() has to decipher the pair by itself, and both files then stay plain on disk.
    ASSERT_TRUE(openLedger(engine, folder.path()));
    expectSamples(engine, ledgerFields(), 3);
    EXPECT_FALSE(isEnciphered(folder.file(QStringLiteral("xdgj.kvr"))));
    EXPECT_FALSE(isEnciphered(folder.file(QStringLiteral("xdgj.edt"))));
}

TEST(CustomerLedger, DecipherLedgerFilesRestoresPlainFiles) {
    TempFolder folder;
    makeLedgerWithSamples(folder.path(), 2);
    ASSERT_TRUE(encipherLedgerFiles(folder.path()));
    ASSERT_TRUE(decipherLedgerFiles(folder.path()));
    ASSERT_TRUE(decipherLedgerFiles(folder.path())); // a plain pair stays as it is

    TableEngine engine;
    // Opened without openLedger(), which would decipher the files itself and so hide a failure of
    // the calls above.
    ASSERT_TRUE(engine.open(folder.file(kLedgerFile), kLedgerAlias));
    expectSamples(engine, ledgerFields(), 2);
}

TEST(CustomerLedger, RefusedReopenKeepsOtherProcessesOut) {
    TempFolder folder;
    makeLedgerWithSamples(folder.path(), 2);
    const QString kvr = folder.file(kLedgerFile);
    // Runs the probe anew on each call. Asked before and after the refused attempts, it shows that
    // the first engine's locks have outlasted them.
    const auto lockedOut = [&] {
        return test::runLockProbe(
                   {QStringLiteral("read"), kvr, folder.file(QStringLiteral("xdgj.edt"))}) ==
               test::kProbeLockedOut;
    };
    TableEngine engine;
    ASSERT_TRUE(openLedger(engine, folder.path()));
    ASSERT_TRUE(lockedOut());

    // A second open, and with it the decipher attempt that follows a failed open, and the cipher
    // operations themselves must not reach the open ledger's files through another descriptor.
    TableEngine other;
    EXPECT_FALSE(openLedger(other, folder.path()));
    EXPECT_FALSE(encipherLedgerFiles(folder.path()));
    EXPECT_FALSE(decipherLedgerFiles(folder.path()));
    EXPECT_TRUE(lockedOut());
    expectSamples(engine, ledgerFields(), 2);

    engine.closeAll();
    EXPECT_FALSE(isEnciphered(kvr));
    ASSERT_TRUE(openLedger(other, folder.path()));
    EXPECT_TRUE(lockedOut());
}

TEST(CustomerLedger, DamagedLedgerIsNeitherOpenedNorReplaced) {
    TempFolder folder;
    const QByteArray junk = QByteArrayLiteral("not a table at all");
    ASSERT_TRUE(writeFileAtomic(folder.file(QStringLiteral("xdgj.kvr")), junk));
    ASSERT_TRUE(writeFileAtomic(folder.file(QStringLiteral("xdgj.edt")), junk));

    TableEngine engine;
    EXPECT_FALSE(openLedger(engine, folder.path()));
    // A damaged ledger must not be taken for a missing one, which prepareLedger() would create
    // anew. Hence OpenFailed, and both files unchanged to the byte.
    EXPECT_EQ(prepareLedger(engine, folder.path()), PrepareLedgerResult::OpenFailed);
    EXPECT_FALSE(engine.isOpen(kLedgerAlias));
    EXPECT_EQ(readWholeFile(folder.file(QStringLiteral("xdgj.kvr"))), junk);
    EXPECT_EQ(readWholeFile(folder.file(QStringLiteral("xdgj.edt"))), junk);
}

// --- prepareLedger --------------------------------------------------------------------------

QStringList workFilesLeft(const QString& folder) {
    // QDir::Hidden is included so that hidden leftovers are listed too.
    return QDir(folder).entryList({QStringLiteral("xdgj2*")}, QDir::Files | QDir::Hidden);
}

TEST(CustomerLedger, PrepareCreatesAMissingLedger) {
    TempFolder folder;
    TableEngine engine;
    ASSERT_EQ(prepareLedger(engine, folder.path()), PrepareLedgerResult::Ready);
    EXPECT_TRUE(TableEngine::exists(folder.file(kLedgerFile)));
    EXPECT_TRUE(engine.isOpen(kLedgerAlias));
    EXPECT_EQ(engine.currentAlias(), kLedgerAlias);
    expectLedgerLayout(engine.fields());
    EXPECT_EQ(engine.recordCount(), 0);
    EXPECT_TRUE(engine.atEnd());
}

TEST(CustomerLedger, PrepareOpensACurrentEncipheredLedgerUnchanged) {
    TempFolder folder;
    makeLedgerWithSamples(folder.path(), 4);
    ASSERT_TRUE(encipherLedgerFiles(folder.path()));

    TableEngine engine;
    ASSERT_EQ(prepareLedger(engine, folder.path()), PrepareLedgerResult::Ready);
    EXPECT_EQ(engine.recordNumber(), 1);
    expectSamples(engine, ledgerFields(), 4);
    EXPECT_TRUE(workFilesLeft(folder.path()).isEmpty());
}

// Older layouts: a leading part of the fields, or a subset in another order.
struct OldLayoutCase {
    // Becomes the end of the test's name as well, where gtest takes only letters, digits and
    // underscores.
    const char* label;
    QList<int> positions; // ledger positions the old table has, in its order
    int records;
};

// gtest finds this function through the namespace of the type and prints the label in place of the
// struct's raw bytes.
void PrintTo(const OldLayoutCase& layout, std::ostream* out) {
    *out << layout.label;
}

class LedgerUpgrade : public ::testing::TestWithParam<OldLayoutCase> {};

// An old ledger is built, filled and enciphered, and prepareLedger() must bring it to the current
// layout. The checks then fall into two parts: the old fields still hold their samples, and the
// added ones are empty.
TEST_P(LedgerUpgrade, KeepsEveryValueByNameAndLeavesNewFieldsEmpty) {
    const OldLayoutCase& layout = GetParam();
    const FieldList current = ledgerFields();
    FieldList old;
    for (int position : layout.positions)
        old.append(current.at(position - 1));

    TempFolder folder;
    // createLedger() would give the current layout, so the table is created from the old field
    // list.
    ASSERT_TRUE(TableEngine::create(folder.file(kLedgerFile), old));
    {
        TableEngine engine;
        ASSERT_TRUE(engine.open(folder.file(kLedgerFile), kLedgerAlias));
        appendSamples(engine, layout.records);
        engine.closeAll();
    }
    ASSERT_TRUE(encipherLedgerFiles(folder.path()));

    TableEngine engine;
    ASSERT_EQ(prepareLedger(engine, folder.path()), PrepareLedgerResult::Ready);
    ASSERT_TRUE(engine.isOpen(kLedgerAlias));
    EXPECT_EQ(engine.currentAlias(), kLedgerAlias);
    EXPECT_FALSE(engine.isOpen(kLedgerWorkAlias));
    if (layout.records > 0) {
        EXPECT_EQ(engine.recordNumber(), 1);
    } else {
        EXPECT_TRUE(engine.atEnd());
    }
    expectLedgerLayout(engine.fields());
    expectSamples(engine, old, layout.records);

    FieldList added;
    // The engine has the current layout by now, so fieldPosition() gives the ledger position. For
    // first40 the added fields are positions 41 to 45: hd, id, 月最低消费, 费起月 and 月气损.
    for (const FieldDef& field : current)
        if (!layout.positions.contains(engine.fieldPosition(field.name)))
            added.append(field);
    for (int record = 1; record <= layout.records; ++record) {
        engine.goTo(record);
        for (const FieldDef& field : added) {
            SCOPED_TRACE(field.name.toStdString());
            const QVariant value = engine.read(field.name);
            switch (field.type) {
            case FieldType::Text:
                EXPECT_TRUE(value.toString().isEmpty());
                break;
            case FieldType::Bytes:
                EXPECT_TRUE(value.toByteArray().isEmpty());
                break;
            case FieldType::Memo:
                EXPECT_TRUE(engine.readMemo(engine.fieldPosition(field.name)).isEmpty());
                break;
            case FieldType::DateTime:
                EXPECT_TRUE(isDayZero(value.toDateTime()));
                break;
            default:
                EXPECT_EQ(value.toDouble(), 0.0);
            }
        }
    }
    EXPECT_TRUE(workFilesLeft(folder.path()).isEmpty());

    // The upgraded ledger is a current one: the next start leaves it as it is.
    engine.closeAll();
    TableEngine again;
    ASSERT_EQ(prepareLedger(again, folder.path()), PrepareLedgerResult::Ready);
    expectSamples(again, old, layout.records);
}

QList<int> firstPositions(int count) {
    QList<int> positions;
    for (int position = 1; position <= count; ++position)
        positions.append(position);
    return positions;
}

// first40 lacks the last five fields. shuffledSubset has twelve fields in another order, with each
// field type of the layout among them. emptyOldLedger shows that the upgrade also works without
// records, where the engine ends up at the end of the table instead of on record 1.
INSTANTIATE_TEST_SUITE_P(
    CustomerLedger, LedgerUpgrade,
    ::testing::Values(OldLayoutCase{"first40", firstPositions(40), 3},
                      OldLayoutCase{"shuffledSubset",
                                    {ledger::用户地址, ledger::分月止码, ledger::用户名称,
                                     ledger::气损, ledger::上次抄表日, ledger::备, ledger::营占比,
                                     ledger::备2, ledger::用户欠费, ledger::hd, ledger::用户编号,
                                     ledger::id},
                                    4},
                      OldLayoutCase{"emptyOldLedger", firstPositions(38), 0}),
    [](const ::testing::TestParamInfo<OldLayoutCase>& info) { return info.param.label; });

TEST(CustomerLedger, UpgradeLeavesOutRecordsMarkedForDeletion) {
    const FieldList old = ledgerFields().mid(0, 40);
    TempFolder folder;
    ASSERT_TRUE(TableEngine::create(folder.file(kLedgerFile), old));
    {
        TableEngine engine;
        ASSERT_TRUE(engine.open(folder.file(kLedgerFile), kLedgerAlias));
        appendSamples(engine, 3);
        // The last record is the one marked, so records 1 and 2 keep their numbers and
        // expectSamples() finds the right values. Were record 1 left out, the others would move up
        // and no longer match their samples.
        engine.goTo(3);
        ASSERT_TRUE(engine.markDeleted()); // deleted, not yet packed
    }
    TableEngine engine;
    ASSERT_EQ(prepareLedger(engine, folder.path()), PrepareLedgerResult::Ready);
    expectLedgerLayout(engine.fields());
    expectSamples(engine, old, 2);
}

// Stops every table replacement after a given step, as if the program died there.
class ReplacementStoppedAfter {
public:
    explicit ReplacementStoppedAfter(int stop) {
        // With a stop of 3 the hook returns true for steps 1 and 2 and false from step 3 on. stop
        // is captured by value because the hook outlives the constructor.
        TableEngine::setReplaceStepHook([stop](int step) { return step < stop; });
    }
    ~ReplacementStoppedAfter() { TableEngine::setReplaceStepHook({}); }
};

TEST(CustomerLedger, UpgradeInterruptedAtAnyStepIsCompletedByTheNextStart) {
    const FieldList old = ledgerFields().mid(0, 40);
    // Each stop starts from a new folder with an old ledger. Whatever files the stop leaves
    // behind, the next prepareLedger() must arrive at the same complete result.
    for (int stop = 1; stop <= 6; ++stop) {
        SCOPED_TRACE(stop);
        TempFolder folder;
        ASSERT_TRUE(TableEngine::create(folder.file(kLedgerFile), old));
        {
            TableEngine engine;
            ASSERT_TRUE(engine.open(folder.file(kLedgerFile), kLedgerAlias));
            appendSamples(engine, 2);
        }
        {
            // Declared before the engine and so destroyed after it, which keeps the hook in place
            // until the engine is gone. The end of the scope removes the hook, and the next start
            // can run through.
            const ReplacementStoppedAfter crash(stop);
            TableEngine engine;
            EXPECT_EQ(prepareLedger(engine, folder.path()), PrepareLedgerResult::CreateFailed);
        }
        TableEngine engine;
        ASSERT_EQ(prepareLedger(engine, folder.path()), PrepareLedgerResult::Ready);
        expectLedgerLayout(engine.fields());
        expectSamples(engine, old, 2);
        EXPECT_TRUE(workFilesLeft(folder.path()).isEmpty());
    }
}

} // namespace
} // namespace vt
