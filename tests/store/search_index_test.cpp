/*
 * Checks that a list of text and number pairs survives being written to a cache file and read
 * back. One hand-written fixture pins the byte layout from both sides: the writer must produce
 * exactly its bytes, and the reader must turn them into the same three entries. The other tests
 * round-trip unusual lists, give the reader damaged variants of that fixture, and make sure a
 * refused write leaves the earlier file readable.
 */
#include "platform/files.h"
#include "store/search_index.h"
#include "support/temp_folder.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vt {
namespace {

using test::TempFolder;

// Uses EXPECT_TRUE because GoogleTest's ASSERT macros need a function returning void.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(VELTRANE_FIXTURES "/store/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

const QList<SearchEntry> kThreeEntries = {
    {QStringLiteral("张三"), 1}, {QString(), 2}, {QStringLiteral("ab"), 3}};

TEST(SearchIndex, WritesTheByteLayoutOfTheHandWrittenFixture) {
    // count 3; "张三" (4 bytes), "" and "ab"; ten zero bytes; the numbers 1, 2, 3
    const QByteArray expected = fixture("zhk_three_entries");
    // 42 = 2 count bytes + three 4-byte lengths + 6 text bytes + 10 zero bytes + three 4-byte
    // numbers.
    ASSERT_EQ(expected.size(), 42);
    TempFolder folder;
    ASSERT_TRUE(writeSearchIndex(folder.file(QStringLiteral("zhk1")), kThreeEntries));
    EXPECT_EQ(readWholeFile(folder.file(QStringLiteral("zhk1"))), expected);
}

TEST(SearchIndex, ReadsTheHandWrittenFixture) {
    const auto entries =
        readSearchIndex(QStringLiteral(VELTRANE_FIXTURES "/store/zhk_three_entries"));
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(*entries, kThreeEntries);
}

TEST(SearchIndex, EmptyListIsTwoCountBytesAndTenZeroBytes) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("zhk2"));
    ASSERT_TRUE(writeSearchIndex(path, {}));
    EXPECT_EQ(readWholeFile(path), QByteArray(12, '\0'));
    // An empty list is a valid result, distinct from the missing value that a damaged file gives.
    const auto entries = readSearchIndex(path);
    ASSERT_TRUE(entries.has_value());
    EXPECT_TRUE(entries->isEmpty());
}

TEST(SearchIndex, RoundTripsEmptyTextsInARowAndLargeNumbers) {
    const QList<QList<SearchEntry>> lists = {
        {{QString(), 1}, {QString(), 2}, {QString(), 3}},
        {{QStringLiteral("A001"), 1},
         {QString(), 2},
         {QString(), 3},
         {QString(), 4},
         {QString(), 5},
         {QStringLiteral("李四"), 6}},
        {{QStringLiteral("王"), 2147483647}, {QStringLiteral("甲\tB"), 7}},
    };
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("zhk2"));
    for (const auto& list : lists) {
        // The lists share one path, so a shorter list must fully replace a longer one; leftover
        // bytes would make the reader refuse the file.
        ASSERT_TRUE(writeSearchIndex(path, list));
        const auto entries = readSearchIndex(path);
        ASSERT_TRUE(entries.has_value());
        EXPECT_EQ(*entries, list);
    }
}

TEST(SearchIndex, DamagedFilesAreTreatedAsMissing) {
    const QByteArray good = fixture("zhk_three_entries");
    struct Case {
        const char* label;
        QByteArray bytes;
    };
    // With count 4 the reader takes a fourth, empty text from the gap, and the gap it then expects
    // runs into the numbers.
    QByteArray countTooHigh = good;
    countTooHigh[0] = 4;
    QByteArray countTooLow = good;
    countTooLow[0] = 2;
    QByteArray lengthPastEnd = good;
    lengthPastEnd[2] = 0x7f; // first text claims 127 bytes
    QByteArray hugeLength = good;
    // Byte 5 is the high byte of the first little-endian length (bytes 2 to 5), so the value is
    // negative if taken as signed and about 4 billion if not.
    hugeLength[5] = char(0xff);
    QByteArray gapNotZero = good;
    // The gap covers bytes 20 to 29.
    gapNotZero[22] = 1;
    // Apart from its count this equals a valid empty file, so a reader that merely looped zero
    // times for -1 would accept it.
    QByteArray negativeCount = QByteArray("\xff\xff", 2) + QByteArray(10, '\0');
    const Case cases[] = {
        {"empty", QByteArray()},
        {"oneByte", QByteArray(1, '\0')},
        {"countOnly", QByteArray(2, '\0')},
        {"shortGap", QByteArray(11, '\0')},
        {"truncated", good.left(good.size() - 1)},
        {"trailingByte", good + '\0'},
        {"countTooHigh", countTooHigh},
        {"countTooLow", countTooLow},
        {"lengthPastEnd", lengthPastEnd},
        {"hugeLength", hugeLength},
        {"gapNotZero", gapNotZero},
        {"negativeCount", negativeCount},
    };
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("zhk1"));
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFileAtomic(path, c.bytes));
        EXPECT_FALSE(readSearchIndex(path).has_value()) << c.label;
    }
    EXPECT_FALSE(readSearchIndex(folder.file(QStringLiteral("missing"))).has_value());
}

TEST(SearchIndex, ListBeyondTheCountLimitIsNotWritten) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("zhk1"));
    ASSERT_TRUE(writeSearchIndex(path, kThreeEntries));

    QList<SearchEntry> full;
    for (int i = 1; i <= kMaxSearchEntries; ++i)
        full.append({QStringLiteral("户%1").arg(i), i});
    full.append({QStringLiteral("one too many"), kMaxSearchEntries + 1});
    EXPECT_FALSE(writeSearchIndex(path, full));
    EXPECT_EQ(readSearchIndex(path), kThreeEntries); // the old cache is untouched

    // With the extra entry gone the list holds exactly kMaxSearchEntries, which shows that the
    // limit itself is allowed.
    full.removeLast();
    ASSERT_TRUE(writeSearchIndex(path, full));
    EXPECT_EQ(readSearchIndex(path), full);
}

} // namespace
} // namespace vt
