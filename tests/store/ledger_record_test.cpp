/*
 * Checks that a handle, a record number paired with an identity, finds its ledger record again or
 * is refused. ledgerRecordAt takes a handle without changing the current table or the ledger's
 * position. standOn makes an open ledger current and moves it to the number, and does so even when
 * it then answers false because the identity differs. The fixture leaves another table current, so
 * a call that switches tables shows up in currentAlias.
 */
#include "store/customer_ledger.h"
#include "store/ledger_record.h"
#include "store/table_test_support.h"
#include "support/must.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

const QString kOtherAlias = QStringLiteral("qd");

// A ledger of 甲, 乙 and 丙, each with its identity, and another table open beside it; the
// other table is current and the ledger stands at 乙.
class LedgerRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(createLedger(ledgerPath));
        ASSERT_TRUE(engine.open(ledgerPath, kLedgerAlias));
        for (const QString& name : test::names({"甲", "乙", "丙"})) {
            ASSERT_TRUE(engine.append({{ledger::用户名称, name}}));
            ASSERT_NE(engine.giveIdentity(), 0);
        }
        // Moves the ledger while it is still the current table; once the other one is opened
        // below, goTo would act on that instead.
        engine.goTo(2);
        ASSERT_TRUE(createLedger(otherPath));
        ASSERT_TRUE(engine.open(otherPath, kOtherAlias));
    }
    qint64 identityOf(int number) {
        // The ledger stays current afterwards and only its position is put back, so a test that
        // needs the other table current must choose it again.
        must(engine.setCurrent(kLedgerAlias));
        const int keep = engine.recordNumber();
        engine.goTo(number);
        const qint64 identity = engine.identity();
        engine.goTo(keep);
        return identity;
    }
    // Reads whichever table is current, so it holds a ledger name only after standOn, identityOf
    // or setCurrent has chosen the ledger.
    QString ledgerName() { return engine.read(ledger::用户名称).toString(); }

    test::TempFolder folder;
    QString ledgerPath = folder.file(QStringLiteral("xdgj.kvr"));
    QString otherPath = folder.file(QStringLiteral("qd.kvr"));
    TableEngine engine;
};

TEST_F(LedgerRecordTest, AHandleNamesTheRecordAndTakingItChangesNothing) {
    const LedgerRecord third = ledgerRecordAt(engine, 3);
    EXPECT_EQ(engine.currentAlias(), kOtherAlias);
    EXPECT_EQ(third.number, 3);
    EXPECT_EQ(third.identity, identityOf(3));
    EXPECT_NE(third.identity, identityOf(2));
    EXPECT_EQ(engine.recordNumber(), 2); // identityOf left the ledger current, where it stood

    // With three records, 4 is the first number past the end. The handle keeps the number asked
    // for, and identity 0 marks that no record was there.
    for (const int outside : {0, 4, -1}) {
        const LedgerRecord none = ledgerRecordAt(engine, outside);
        EXPECT_EQ(none.number, outside);
        EXPECT_EQ(none.identity, 0) << outside;
    }
    engine.close(kLedgerAlias);
    EXPECT_EQ(ledgerRecordAt(engine, 1).identity, 0);
}

TEST_F(LedgerRecordTest, StandingOnAHandleGoesToItsRecordInTheLedger) {
    ASSERT_TRUE(standOn(engine, ledgerRecordAt(engine, 3)));
    EXPECT_EQ(engine.currentAlias(), kLedgerAlias);
    EXPECT_EQ(ledgerName(), QStringLiteral("丙"));
    // A handle without identity (a record of an earlier build) stands on whatever is there.
    ASSERT_TRUE(standOn(engine, LedgerRecord{1, 0}));
    EXPECT_EQ(ledgerName(), QStringLiteral("甲"));
}

struct StaleCase {
    const char* what;
    LedgerRecord record;
    int standsAt; // where the ledger is left
};

TEST_F(LedgerRecordTest, AHandleOfNoRecordOrOfAnotherIdentityStandsOnNone) {
    const qint64 second = identityOf(2);
    // Numbers outside the table end up just beside it: -5 stands at 0 and 99 at 4, one past the
    // three records. In the last case record 3 exists but carries another identity, so the ledger
    // stays on it while the answer is false.
    const StaleCase cases[] = {
        {"before the first", {0, 0}, 0},
        {"past the last", {4, 0}, 4},
        {"far past the last", {99, second}, 4},
        {"negative", {-5, 0}, 0},
        {"another identity at the number", {3, second}, 3},
    };
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, so that finding the ledger current afterwards is the work of
        // this standOn and not of the previous one.
        must(engine.setCurrent(kOtherAlias));
        EXPECT_FALSE(standOn(engine, c.record));
        EXPECT_EQ(engine.currentAlias(), kLedgerAlias);
        EXPECT_EQ(engine.recordNumber(), c.standsAt);
    }
}

TEST_F(LedgerRecordTest, AHandleGoesStaleWhenAnotherRecordTakesItsNumber) {
    const LedgerRecord second = ledgerRecordAt(engine, 2);
    must(engine.setCurrent(kLedgerAlias));
    // The order becomes 丁, 甲, 乙, 丙, so 乙 moves from 2 to 3 while the handle taken before still
    // says 2.
    ASSERT_TRUE(engine.insertBefore(1, {{ledger::用户名称, QStringLiteral("丁")}}));
    EXPECT_FALSE(standOn(engine, second)); // 甲 is at 2 now
    EXPECT_EQ(ledgerName(), QStringLiteral("甲"));
    const LedgerRecord moved = ledgerRecordAt(engine, 3);
    ASSERT_TRUE(standOn(engine, moved));
    EXPECT_EQ(ledgerName(), QStringLiteral("乙"));

    // 丁 deleted again: 乙 is back at 2 and the handle taken at 3 names 丙's place.
    engine.goTo(1);
    ASSERT_TRUE(engine.markDeleted());
    // Packing closes the gap: 甲, 乙, 丙 are 1, 2, 3 again, which makes the older handle valid once
    // more.
    ASSERT_TRUE(engine.pack());
    EXPECT_FALSE(standOn(engine, moved));
    EXPECT_EQ(ledgerName(), QStringLiteral("丙"));
    EXPECT_TRUE(standOn(engine, second));
}

TEST_F(LedgerRecordTest, NothingStandsOnAClosedLedger) {
    const LedgerRecord second = ledgerRecordAt(engine, 2);
    engine.close(kLedgerAlias);
    EXPECT_FALSE(standOn(engine, second));
    EXPECT_EQ(engine.currentAlias(), kOtherAlias);
}

} // namespace
} // namespace vt
