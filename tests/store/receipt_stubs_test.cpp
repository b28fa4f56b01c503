#include "platform/files.h"
#include "store/receipt_stubs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vt::test {
namespace {

const QString kEntryA = QStringLiteral("2008年11月3日交气费:60元 …\r\n");
const QString kEntryB = QStringLiteral("2008年12月3日交气费:40元 …\r\n");

TEST(ReceiptStubs, TheNewestStubOfTheRecordWhoseEntryEndsTheJournal) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("票据存根.db"));
    ReceiptStubs stubs;
    ASSERT_TRUE(stubs.keep(path, {{7, kEntryA, QStringLiteral("a")},
                                  {8, kEntryA, QStringLiteral("other record")},
                                  {0, kEntryA, QStringLiteral("no identity: left out")}}));
    ASSERT_TRUE(stubs.keep(path, {{7, kEntryB, QStringLiteral("b")}}));

    struct Case {
        qint64 identity;
        QString journal;
        std::optional<QString> receipt;
    };
    const auto check = [&](const QList<Case>& cases) {
        // Read back as kept, and again after the file was closed and opened anew.
        for (int pass = 0; pass < 2; ++pass) {
            for (const Case& c : cases) {
                const std::optional<ReceiptStub> stub = stubs.stubOf(path, c.identity, c.journal);
                ASSERT_EQ(stub.has_value(), c.receipt.has_value()) << c.identity;
                if (stub) {
                    EXPECT_EQ(stub->receipt, *c.receipt);
                    EXPECT_TRUE(c.journal.endsWith(stub->journalEntry));
                }
            }
            stubs.close();
        }
    };
    check({
        {7, kEntryA + kEntryB, QStringLiteral("b")},
        {7, kEntryA, QStringLiteral("a")}, // the later payment cancelled
        {8, kEntryA, QStringLiteral("other record")},
        {8, kEntryA + kEntryB, std::nullopt}, // its last entry has no stub
        {7, QString(), std::nullopt},
        {0, kEntryA, std::nullopt},
    });
    // A newer stub of the same entry answers first; the oldest of the record is let go.
    ASSERT_TRUE(stubs.keep(path, {{7, kEntryB, QStringLiteral("b again")}}));
    check({
        {7, kEntryA + kEntryB, QStringLiteral("b again")},
        {7, kEntryA, std::nullopt},
        {8, kEntryA, QStringLiteral("other record")},
    });
}

TEST(ReceiptStubs, KeepsTheNewestOfEachRecord) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("票据存根.db"));
    ReceiptStubs stubs;
    QString journal;
    for (int month = 1; month <= 5; ++month) {
        const QString entry = QStringLiteral("%1月交气费\r\n").arg(month);
        journal += entry;
        ASSERT_TRUE(stubs.keep(path, {{7, entry, QString::number(month)}}));
    }
    // The newest stubs are left (months 4 and 5): each still answers for its journal.
    for (int month = 1; month <= 5; ++month) {
        const QString upTo = journal.left(journal.indexOf(QStringLiteral("%1月").arg(month + 1)));
        const std::optional<ReceiptStub> stub = stubs.stubOf(path, 7, month == 5 ? journal : upTo);
        EXPECT_EQ(stub.has_value(), month >= 6 - kStubsKept) << month;
    }
}

TEST(ReceiptStubs, AMissingOrDamagedFileKeepsAndFindsNothing) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("票据存根.db"));
    ReceiptStubs stubs;
    EXPECT_FALSE(stubs.stubOf(path, 7, kEntryA));
    EXPECT_FALSE(fileExists(path)); // looking makes no file

    ASSERT_TRUE(writeFileAtomic(path, QByteArray(4096, 'x')));
    EXPECT_FALSE(stubs.keep(path, {{7, kEntryA, QStringLiteral("a")}}));
    EXPECT_FALSE(stubs.stubOf(path, 7, kEntryA));
    EXPECT_EQ(readWholeFile(path), QByteArray(4096, 'x')); // left as it was
}

} // namespace
} // namespace vt::test
