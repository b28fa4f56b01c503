#include "customers/customer_test_support.h"
#include "customers/id_reorder.h"
#include "customers/position_caches.h"
#include "platform/files.h"
#include "sheet/sheet_source.h"
#include "store/search_index.h"
#include "store/tree_cache.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"

namespace vt::test {
namespace {

// True as soon as one of the three files exists. A case that expects dropped caches therefore
// passes only when all three are gone.
bool anyCacheLeft(const CustomerFolder& folder) {
    return fileExists(folder.file(kNameIndexFile)) || fileExists(folder.file(kNumberIndexFile)) ||
           fileExists(folder.file(kTreeCacheFile));
}

// The caches name customers by record number. Every change that adds, removes or moves records
// has dropped them by the time it returns: the process may die right after it (before any window
// rebuilds its lists), and the next start must then not find a cache pointing at the wrong
// customer. Changes that move nothing keep them.
TEST(PositionCaches, GoneOnceRecordsMoveKeptOtherwise) {
    struct Case {
        const char* name;
        std::function<bool(CustomerFolder&, ScriptedDialogs&, const Clock&)> change;
        bool dropped;
    };
    const auto boxes = [] {
        return addBoxes(QStringLiteral("新户"), QStringLiteral("东风村9号"), QStringLiteral("9"));
    };
    const QList<Case> cases = {
        {"add",
         [&](CustomerFolder& f, ScriptedDialogs& d, const Clock& c) {
             return addCustomer(f.session, boxes(), std::nullopt, d, c).changed;
         },
         true},
        {"insert",
         [&](CustomerFolder& f, ScriptedDialogs& d, const Clock& c) {
             return addCustomer(f.session, boxes(), f.ledgerRecord(2), d, c).changed;
         },
         true},
        {"delete",
         [](CustomerFolder& f, ScriptedDialogs& d, const Clock& c) {
             d.answerYes();
             return deleteCustomer(f.session, f.ledgerRecord(2), d, c).changed;
         },
         true},
        {"reorder",
         [](CustomerFolder& f, ScriptedDialogs& d, const Clock&) {
             MemorySheetSource grid(2, {QStringLiteral("用户编号"), QStringLiteral("用户名称"),
                                        QStringLiteral("用户地址"), QStringLiteral("id")});
             grid.setText(1, 4, QStringLiteral("2"));
             grid.setText(2, 4, QStringLiteral("1"));
             return updateLedgerIds(f.session, d, grid);
         },
         true},
        {"delete answered No",
         [](CustomerFolder& f, ScriptedDialogs& d, const Clock& c) {
             d.answerNo();
             return !deleteCustomer(f.session, f.ledgerRecord(2), d, c).changed;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomerFolder folder;
        folder.addRows(customerRows(2));
        for (const QString& name : {kNameIndexFile, kNumberIndexFile, kTreeCacheFile})
            ASSERT_TRUE(writeFileAtomic(folder.file(name), "cache"));
        ScriptedDialogs dialogs;
        FixedClock clock(kNow);
        ASSERT_TRUE(c.change(folder, dialogs, clock));
        EXPECT_EQ(anyCacheLeft(folder), !c.dropped);
    }
}

} // namespace
} // namespace vt::test
