/*
 * Checks the handles a LedgerCursor gives out for the ledger's place. Each test moves the cursor
 * of a fresh CursorFolder and reads the handle it returns. One test does so while another table is
 * current, the other where no customer stands, and there the handle goes to standOn.
 */
#include "app/ledger_cursor.h"
#include "store/customer_ledger.h"
#include "support/must.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>

namespace vt::test {
namespace {

const QString kListAlias = QStringLiteral("qd");

// The session's ledger with 甲 and 乙, 乙 with an identity, and a list open beside it.
struct CursorFolder : ProgramFolder {
    CursorFolder() {
        TableEngine& engine = session.engine;
        must(createLedger(file(kLedgerFile)) && engine.open(file(kLedgerFile), kLedgerAlias));
        must(engine.append({{ledger::用户名称, QStringLiteral("甲")}}));
        must(engine.append({{ledger::用户名称, QStringLiteral("乙")}}));
        // Called right after 乙 is appended, so the identity lands on record 2 and 甲 keeps none.
        secondIdentity = engine.giveIdentity();
        must(secondIdentity != 0);
        must(createLedger(file(QStringLiteral("qd.kvr"))) &&
             engine.open(file(QStringLiteral("qd.kvr")), kListAlias));
    }
    qint64 secondIdentity = 0;
    LedgerCursor cursor{session};
};

TEST(LedgerCursor, TheHandleIsWhereTheLedgerStandsWhicheverTableIsCurrent) {
    CursorFolder f;
    f.cursor.moveTo(2);
    must(f.session.engine.setCurrent(kListAlias));
    const LedgerRecord current = f.cursor.current();
    EXPECT_EQ(f.session.engine.currentAlias(), kListAlias);
    EXPECT_EQ(current.number, 2);
    EXPECT_EQ(current.identity, f.secondIdentity);

    f.cursor.moveTo(1);
    EXPECT_EQ(f.cursor.current().number, 1);
    EXPECT_EQ(f.cursor.current().identity, 0); // 甲 has none
}

TEST(LedgerCursor, NoCustomerGivesAHandleThatStandsOnNone) {
    CursorFolder f;
    // With two customers, 0 lies just before the first place and 3 just past the last.
    for (const int place : {0, 3}) {
        f.cursor.moveTo(place);
        EXPECT_FALSE(standOn(f.session.engine, f.cursor.current())) << place;
    }
    // A closed ledger must count as no customer too.
    f.session.engine.close(kLedgerAlias);
    EXPECT_FALSE(standOn(f.session.engine, f.cursor.current()));
}

} // namespace
} // namespace vt::test
