/*
 * Tests the stored form of a tree: serializeTree and deserializeTree in memory, writeTreeCache and
 * readTreeCache through a file. The bytes end in a CRC-32 of all that comes before, which catches
 * accidental damage. To reach the checks behind it, the tests alter a body and seal it again with
 * a matching checksum.
 */
#include "platform/files.h"
#include "store/tree_cache.h"
#include "support/temp_folder.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace vt {
namespace {

using test::TempFolder;

TreeCacheItem item(const QString& text, int picture, qint32 value,
                   QList<TreeCacheItem> children = {}) {
    return {text, picture, picture + 1, value, std::move(children)};
}

// Gathers the edge values: an empty text, the largest 32-bit value, a negative value and picture,
// a group without children, and a character that takes two UTF-16 units.
QList<TreeCacheItem> villageTree() {
    return {
        item(QStringLiteral("全部用户"), 1, 0,
             {item(QStringLiteral("东关村"), 2, 0,
                   {item(QStringLiteral("张三"), 3, 1), item(QString(), 3, 2),
                    item(QStringLiteral("李四 A-07"), 3, 2147483647)}),
              item(QStringLiteral("西关村"), 2, 0, {item(QStringLiteral("王五"), 3, -1)}),
              item(QStringLiteral("空组"), 2, 0)}),
        item(QStringLiteral("𠀀 surrogate"), -5, 9),
    };
}

// An arbitrary body with the CRC-32 trailer the format puts after it.
QByteArray sealed(const QByteArray& body) {
    const auto crc = quint32(crc32(
        crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    char trailer[4];
    qToLittleEndian(crc, trailer);
    return body + QByteArray(trailer, 4);
}

TEST(TreeCache, RoundTripsNestedChineseTrees) {
    const QList<QList<TreeCacheItem>> trees = {villageTree(), {}, {item(QString(), 0, 0)}};
    for (const auto& tree : trees) {
        const auto back = deserializeTree(serializeTree(tree));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, tree);
    }
}

TEST(TreeCache, FileRoundTripAndMissingOrTinyFiles) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("sxk"));
    EXPECT_FALSE(readTreeCache(path).has_value());
    ASSERT_TRUE(writeFileAtomic(path, QByteArray(1, 'V')));
    EXPECT_FALSE(readTreeCache(path).has_value());

    ASSERT_TRUE(writeTreeCache(path, villageTree()));
    EXPECT_EQ(readTreeCache(path), villageTree());

    // A whole, well-sealed file of version 1 (an older build's village-names-only tree).
    const QByteArray current = serializeTree(villageTree());
    QByteArray older = current.left(current.size() - 4);
    // Byte 4 holds the version, right after the four bytes of the magic. The old checksum was cut
    // off above and sealed() adds a fitting one, so only the version can cause the refusal.
    older[4] = 1;
    ASSERT_TRUE(writeFileAtomic(path, sealed(older)));
    EXPECT_FALSE(readTreeCache(path).has_value());
}

TEST(TreeCache, AnyDamageIsRejected) {
    const QByteArray good = serializeTree(villageTree());
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray flipped = good;
        // One bit changes per round, in the body as well as in the checksum, and a CRC-32 detects
        // every single-bit error.
        flipped[i] = char(flipped[i] ^ 0x10);
        EXPECT_FALSE(deserializeTree(flipped).has_value()) << "flipped byte " << i;
    }
    for (qsizetype size = 0; size < good.size(); ++size)
        EXPECT_FALSE(deserializeTree(good.left(size)).has_value()) << "cut to " << size;
    EXPECT_FALSE(deserializeTree(good + '\0').has_value());
}

TEST(TreeCache, WellSealedButWrongContentIsRejected) {
    const QByteArray empty = serializeTree({});
    const QByteArray body = empty.left(empty.size() - 4);
    ASSERT_EQ(sealed(body), empty); // the test's checksum agrees with the format

    ASSERT_EQ(body[4], 2); // the current version
    // Version 1 (village names only, from older builds) is a stale tree: it must be rebuilt.
    QByteArray version1 = body;
    version1[4] = 1;
    QByteArray version3 = body;
    version3[4] = 3;
    // The count of top-level items starts at byte 6. The body comes from an empty tree, so a count
    // of 255 promises items for which no bytes follow.
    QByteArray hugeCount = body;
    hugeCount[6] = char(0xff);
    QByteArray badUtf8 = body;
    badUtf8[6] = 1; // one item whose text is a lone continuation byte
    // The text length 1 in four little-endian bytes, then the bad byte, then zeros for the rest of
    // the item, which leave the text as the thing to refuse.
    badUtf8 += QByteArray("\x01\x00\x00\x00\x80", 5) + QByteArray(16, '\0');
    const std::pair<const char*, QByteArray> cases[] = {
        {"version 1", version1},
        {"version 3", version3},
        {"count beyond the bytes", hugeCount},
        {"invalid UTF-8", badUtf8},
        {"wrong magic", QByteArray("XTSX") + body.mid(4)},
    };
    for (const auto& [label, bytes] : cases)
        EXPECT_FALSE(deserializeTree(sealed(bytes)).has_value()) << label;
}

TEST(TreeCache, NestingIsBounded) {
    auto nested = [](int depth) {
        QList<TreeCacheItem> tree = {item(QStringLiteral("叶"), 0, 1)};
        // The leaf is level 1 and each round wraps one more around it: nested(3) is 层, 层, 叶. Depth
        // kMaxTreeDepth is still allowed, one more is not.
        for (int level = 1; level < depth; ++level)
            tree = {item(QStringLiteral("层"), 0, 0, tree)};
        return tree;
    };
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("sxk"));
    ASSERT_TRUE(writeTreeCache(path, nested(kMaxTreeDepth)));
    EXPECT_EQ(readTreeCache(path), nested(kMaxTreeDepth));

    EXPECT_FALSE(writeTreeCache(path, nested(kMaxTreeDepth + 1)));
    EXPECT_EQ(readTreeCache(path), nested(kMaxTreeDepth)); // file untouched
    // The limit holds on the reading side too, and not only where a file is written.
    EXPECT_FALSE(deserializeTree(serializeTree(nested(kMaxTreeDepth + 1))).has_value());
}

} // namespace
} // namespace vt
