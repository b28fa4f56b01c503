/*
 * Checks how one ledger record is saved to an undo folder and found again. makeUndoCopy writes the
 * record under a file name built from its identity, and findUndoCopy takes a record handle, looks
 * for the matching copy and returns its path, identity, note and field values. A copy without an
 * identity, named after the customer, is accepted only under stricter conditions. The tests share
 * one engine per LedgerFolder, and its current record matters: calls such as modify and identity
 * name no record and work on the current one.
 */
#include "billing/billing_test_support.h"
#include "billing/undo_copy.h"

#include <QDir>
#include <QSet>

namespace vt::test {
namespace {

TEST(UndoCopy, ACopyIsNamedAfterTheRecordsIdentity) {
    // The identity is written as 16 lowercase hex digits, padded with zeros on the left: 0x1a2b
    // gives 0000000000001a2b. The largest qint64 fills all 16 digits, so both names have the same
    // length.
    EXPECT_EQ(undoCopyFileName(0x1a2b), QStringLiteral("~0000000000001a2bxdgj.kvr"));
    EXPECT_EQ(undoCopyFileName(0x7fffffffffffffff), QStringLiteral("~7fffffffffffffffxdgj.kvr"));
}

TEST(UndoCopy, EarlierNamesOfPlainNamesAreTheNameItself) {
    // Spaces, a dot inside the name and brackets do not count as unsafe. Such a name is kept
    // letter for letter, with only the suffix added.
    for (const QString& name : {QStringLiteral("张三"), QStringLiteral("李四 2组"),
                                QStringLiteral("a.b"), QStringLiteral("王五(东)")})
        EXPECT_EQ(namedUndoCopyFileName(name), name + QStringLiteral("xdgj.kvr"));
}

TEST(UndoCopy, EarlierNamesOfUnsafeNamesAreDistinctNamesInsideTheFolder) {
    // Each entry breaks a different rule for file names: path separators, leading dots, a control
    // character, wildcards, an empty name, excess length, a lone surrogate. The name ~x is here
    // because the replacement names start with a tilde too, so it could be mistaken for one of
    // them.
    const QString unsafe[] = {
        QStringLiteral("../x"),
        QStringLiteral("a/b"),
        QStringLiteral(".hidden"),
        QStringLiteral(".."),
        QStringLiteral("a\\b"),
        QStringLiteral("a:b"),
        QStringLiteral("a\tb"),
        QStringLiteral("a*?"),
        QStringLiteral(""),
        QStringLiteral("~x"),
        QStringLiteral("尾 "),
        QString(300, u'长'),
        QString(QChar(0xD800)) + QStringLiteral("x"),
    };
    // Collects the results, so that the size check at the end fails if two names share one file
    // and one customer's copy could overwrite another's.
    QSet<QString> seen;
    for (const QString& name : unsafe) {
        SCOPED_TRACE(name.toStdString());
        const QString file = namedUndoCopyFileName(name);
        EXPECT_TRUE(file.startsWith(u'~'));
        EXPECT_TRUE(file.endsWith(QStringLiteral("xdgj.kvr")));
        EXPECT_FALSE(file.contains(u'/') || file.contains(u'\\') ||
                     file.contains(QStringLiteral("..")));
        // Common file systems allow 255 bytes for a name. 300 times 长 takes 900 bytes in UTF-8, so
        // a long name has to be shortened and still stay distinct.
        EXPECT_LE(file.toUtf8().size(), 255);
        EXPECT_EQ(namedUndoCopyFileName(name), file);       // the same for writing and reading
        // Names made from an identity are all 25 characters long: the tilde, 16 digits and the 8
        // characters of xdgj.kvr. A different length is therefore enough to rule out a clash.
        EXPECT_NE(file.size(), undoCopyFileName(1).size()); // never an identity's name
        seen.insert(file);
    }
    EXPECT_EQ(seen.size(), qsizetype(std::size(unsafe)));
}

TEST(UndoCopy, EachRecordHasItsOwnCopyThatAReplacementKeepsCurrent) {
    // Runs with a plain and an unsafe name, since a copy named by identity must not depend on the
    // customer's name.
    for (const QString& name : {QStringLiteral("张三"), QStringLiteral("../x")}) {
        SCOPED_TRACE(name.toStdString());
        LedgerFolder folder;
        TableEngine& engine = folder.session.engine;
        // Two records of one name and number: each gets a copy of its own.
        const int other = folder.addCustomer(name, QStringLiteral("1"), {{ledger::用户欠费, 5.0}});
        ASSERT_TRUE(makeUndoCopy(folder.session, folder.ledgerRecord(other), kPaymentUndoFolder));
        const int record =
            folder.addCustomer(name, QStringLiteral("1"),
                               {{ledger::用户欠费, 7.0}, {ledger::备, QStringLiteral("记录")}});
        ASSERT_TRUE(makeUndoCopy(folder.session, folder.ledgerRecord(record), kPaymentUndoFolder,
                                 QStringLiteral("说明")));
        // This writes to the current record, so it relies on makeUndoCopy having left the engine
        // on `record`. The 8.0 found in the copy further down confirms it.
        ASSERT_TRUE(engine.modify({{ledger::用户欠费, 8.0}}));
        // The second copy of the same record replaces the first. The search below must return 8.0
        // and 说明二, not 7.0 and 说明, and the folder must not gain another pair.
        ASSERT_TRUE(makeUndoCopy(folder.session, folder.ledgerRecord(record), kPaymentUndoFolder,
                                 QStringLiteral("说明二")));
        EXPECT_EQ(engine.recordNumber(), record);
        EXPECT_EQ(engine.currentAlias(), kLedgerAlias);
        const qint64 identity = engine.identity();
        folder.goTo(other);
        const qint64 otherIdentity = engine.identity();
        // Zero stands for no identity, so it would make the two comparisons with real identities
        // meaningless.
        ASSERT_NE(identity, 0);
        ASSERT_NE(otherIdentity, 0);
        EXPECT_NE(identity, otherIdentity);

        // Two copy pairs in the folder, nothing new beside the ledger.
        EXPECT_EQ(QDir(folder.file(kPaymentUndoFolder))
                      .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
                      .size(),
                  4);
        QStringList besideLedger =
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Entries ending in -journal are dropped, so the comparison holds whether or not one is
        // present at this moment.
        besideLedger.removeIf([](const QString& file) { return file.endsWith(u"-journal"); });
        besideLedger.sort();
        EXPECT_EQ(besideLedger, QStringList({QStringLiteral("xdgj.edt"), QStringLiteral("xdgj.kvr"),
                                             kPaymentUndoFolder}));

        // Puts the engine on the other record of the same name and number, so that the position
        // checked after the search is not simply left over.
        folder.goTo(other);
        const UndoCopySearch search =
            findUndoCopy(folder.session, folder.ledgerRecord(record), kPaymentUndoFolder);
        ASSERT_EQ(search.result, UndoCopySearch::Result::Found);
        EXPECT_EQ(search.copy.path, undoCopyPath(folder.session, kPaymentUndoFolder, identity));
        EXPECT_EQ(search.copy.identity, identity);
        EXPECT_EQ(search.copy.note, QStringLiteral("说明二"));
        // Field numbers count from 1 and the list of values from 0, hence the minus one.
        EXPECT_EQ(search.copy.values.at(ledger::用户欠费 - 1).second.toDouble(), 8.0);
        EXPECT_EQ(search.copy.values.at(ledger::备 - 1).second.toString(), QStringLiteral("记录"));
        EXPECT_EQ(engine.recordNumber(), record);
        EXPECT_FALSE(engine.isOpen(QStringLiteral("xdgja")));
        // A second engine opens the copy, so the session's ledger stays as it is. The copy must
        // have the full set of ledger fields but hold just the one record.
        TableEngine copy;
        ASSERT_TRUE(copy.open(search.copy.path, QStringLiteral("xdgja")));
        EXPECT_EQ(copy.fieldCount(), ledger::kFieldCount);
        EXPECT_EQ(copy.recordCount(), 1);
    }
}

TEST(UndoCopy, AHandleOfNoCustomerMakesNoCopyAndFindsNone) {
    LedgerFolder folder;
    EXPECT_FALSE(makeUndoCopy(folder.session, {}, kReadingUndoFolder)); // an empty ledger
    folder.addCustomer(QStringLiteral("张三"), QStringLiteral("1"));
    ASSERT_TRUE(makeUndoCopy(folder.session, folder.ledgerRecord(1), kReadingUndoFolder));
    folder.addCustomer(QStringLiteral("李四"), QStringLiteral("2"));
    // 李四's handle at 张三's place: 张三 has a copy, but it is no copy of this handle's record.
    const LedgerRecord stale{1, folder.ledgerRecord(2).identity};
    const auto before = folderSnapshot(folder.file(kReadingUndoFolder));
    // With two records in the ledger, number 0 lies before the first and 3 after the last. `stale`
    // has a valid number, so only its identity can give it away.
    for (const LedgerRecord& handle : {LedgerRecord{0, 0}, LedgerRecord{3, 0}, stale}) {
        SCOPED_TRACE(handle.number);
        EXPECT_FALSE(makeUndoCopy(folder.session, handle, kReadingUndoFolder));
        EXPECT_EQ(findUndoCopy(folder.session, handle, kReadingUndoFolder).result,
                  UndoCopySearch::Result::Missing);
        // Compares the folder after both calls, so a refused copy may neither touch 张三's files nor
        // leave new ones.
        EXPECT_EQ(folderSnapshot(folder.file(kReadingUndoFolder)), before);
    }
}

TEST(UndoCopy, AFileUnderARecordsNameThatHoldsAnotherRecordIsNoCopyOfIt) {
    LedgerFolder folder;
    TableEngine& engine = folder.session.engine;
    const int first = folder.addCustomer(QStringLiteral("张三"), QString());
    ASSERT_TRUE(makeUndoCopy(folder.session, folder.ledgerRecord(first), kReadingUndoFolder));
    // The path is built from the current record's identity, so it has to be taken before
    // addCustomer brings in the next record.
    const QString firstCopy = undoCopyPath(folder.session, kReadingUndoFolder, engine.identity());
    const int second = folder.addCustomer(QStringLiteral("李四"), QString());
    ASSERT_TRUE(makeUndoCopy(folder.session, folder.ledgerRecord(second), kReadingUndoFolder));
    const QString secondCopy = undoCopyPath(folder.session, kReadingUndoFolder, engine.identity());
    // QFile::rename does not overwrite an existing file, so the first pair must go before the
    // second can take its name. A copy is a table file with a companion, and both are moved.
    ASSERT_TRUE(TableEngine::removePair(firstCopy));
    ASSERT_TRUE(QFile::rename(secondCopy, firstCopy));
    ASSERT_TRUE(QFile::rename(TableEngine::companionPath(secondCopy),
                              TableEngine::companionPath(firstCopy)));
    // The file name fits 张三, but the identity held inside is 李四's. Going by the name alone would
    // bring back another customer's values.
    EXPECT_EQ(findUndoCopy(folder.session, folder.ledgerRecord(first), kReadingUndoFolder).result,
              UndoCopySearch::Result::Missing);
}

// Copies of earlier builds: named after the customer, without an identity. One is taken only
// when no other record can have made it.
TEST(UndoCopy, ACopyNamedAfterTheCustomerIsTakenOnlyWhereNoOtherRecordCanHaveMadeIt) {
    struct Case {
        const char* label;
        QString otherName, otherNumber; // a second record (empty name: none)
        QString number;                 // the number of the record and its copy
        FieldValues changedSince;       // written into the record after the copy was made
        bool taken;
    };
    const QString name = QStringLiteral("张三");
    // Where two records share the name, the number must tell them apart: 7 against 8 is taken, 7
    // against 7 or two empty numbers are not. Even a single 张三 is refused once its number has gone
    // from 7 to 9, or its id from 1 to 5, since the copy then no longer matches the record.
    const Case cases[] = {
        {"the only 张三", QStringLiteral("李四"), QString(), QString(), {}, true},
        {"two 张三 without numbers", name, QString(), QString(), {}, false},
        {"two 张三 of one number", name, QStringLiteral("7"), QStringLiteral("7"), {}, false},
        {"two 张三, the number its own", name, QStringLiteral("8"), QStringLiteral("7"), {}, true},
        {"its number changed since",
         QString(),
         QString(),
         QStringLiteral("7"),
         {{ledger::用户编号, QStringLiteral("9")}},
         false},
        {"its id changed since", QString(), QString(), QString(), {{ledger::id, 5.0f}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LedgerFolder folder;
        TableEngine& engine = folder.session.engine;
        const int record =
            folder.addCustomer(name, c.number, {{ledger::id, 1.0f}, {ledger::用户欠费, 3.0}});
        // What an earlier build left: a copy without identity, under the customer's name.
        const QString named =
            QDir(folder.file(kReadingUndoFolder)).filePath(namedUndoCopyFileName(name));
        ASSERT_TRUE(QDir().mkpath(folder.file(kReadingUndoFolder)));
        // Copies the current record, which is the one just added. It therefore has to run before
        // the second customer is added and before the balance changes.
        ASSERT_TRUE(engine.replaceWithCurrentRecord(
            named, folder.file(kReadingUndoFolder + QStringLiteral("/~work.kvr"))));
        if (!c.otherName.isEmpty())
            folder.addCustomer(c.otherName, c.otherNumber, {{ledger::id, 2.0f}});
        folder.goTo(record);
        // The balance changes in each case, which alone must not rule the copy out. It also proves
        // the source of the result: 3.0 can come only from the copy, as the ledger now holds 9.0.
        ASSERT_TRUE(engine.modify(c.changedSince + FieldValues{{ledger::用户欠费, 9.0}}));

        folder.goTo(0);
        const UndoCopySearch search =
            findUndoCopy(folder.session, folder.ledgerRecord(record), kReadingUndoFolder);
        EXPECT_EQ(search.result,
                  c.taken ? UndoCopySearch::Result::Found : UndoCopySearch::Result::Missing);
        if (c.taken) {
            EXPECT_EQ(search.copy.path, named);
            // The search reports identity 0 for a copy that carries none.
            EXPECT_EQ(search.copy.identity, 0);
            EXPECT_EQ(search.copy.values.at(ledger::用户欠费 - 1).second.toDouble(), 3.0);
        }
        EXPECT_EQ(engine.recordNumber(), record);
        EXPECT_EQ(engine.currentAlias(), kLedgerAlias);
    }
}

} // namespace
} // namespace vt::test
