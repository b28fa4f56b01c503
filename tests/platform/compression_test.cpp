/*
 * Exercises zlib compression of whole buffers, the variant that reports progress and can be
 * stopped, and the reading of single streams out of a larger archive. Whole-buffer decompression
 * must use up its input exactly, whereas the member reader stops at the end of one stream and
 * reports how many bytes it took, so a caller can step over a separator to the next. Output limits
 * and a shared budget bound how much a small stream may inflate to. Failure shows as an empty
 * optional.
 */
#include "platform/compression.h"

#include <QRandomGenerator>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace vt {
namespace {

QByteArray randomBytes(qsizetype size) {
    // The buffer starts with indeterminate bytes, so the loop must fill all of it before anything
    // reads it. The values differ between runs, which is why tests compare results with this input
    // and not with fixed output.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

const QByteArray kSeparator("kvrrvk");

TEST(Compression, RoundTripsExactly) {
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("a"),
        QStringLiteral("张三 村组 100.50元").toUtf8(),
        randomBytes(300 * 1024),
        QByteArray(5 * 1024 * 1024, 'z'), // shrinks a lot, output grows a lot
    };
    for (const QByteArray& plain : cases) {
        SCOPED_TRACE(plain.size());
        const QByteArray packed = compressBytes(plain);
        // Empty input packs to no bytes at all, not to a zlib stream with an empty body. Unpacking
        // that must still give a present but empty value, distinct from the empty optional that
        // means failure.
        if (plain.isEmpty()) {
            EXPECT_TRUE(packed.isEmpty());
        } else {
            EXPECT_TRUE(packed.startsWith("\x78\x9C")); // zlib stream, default level
        }
        const std::optional<QByteArray> unpacked = decompressBytes(packed);
        ASSERT_TRUE(unpacked.has_value());
        EXPECT_EQ(*unpacked, plain);
    }
}

TEST(Compression, CheckedCompressionGivesTheSameStreamAndCanBeStopped) {
    const QByteArray cases[] = {QByteArray(), QByteArray("a"), randomBytes(300 * 1024),
                                QByteArray(5 * 1024 * 1024 + 17, 'z')}; // several pieces
    for (const QByteArray& plain : cases) {
        SCOPED_TRACE(plain.size());
        // The counter ends at the number of input bytes, not of compressed ones. A false flag lets
        // the work run to its end.
        std::atomic<qint64> taken{0};
        const std::atomic<bool> go{false};
        EXPECT_EQ(compressChecked(plain, taken, go), compressBytes(plain));
        EXPECT_EQ(taken, plain.size());
    }
    std::atomic<qint64> taken{0};
    // With the flag set before the call, even 1000 bytes must yield no result.
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(compressChecked(QByteArray(1000, 'x'), taken, stop).has_value());
}

TEST(Compression, DamagedInputGivesNothing) {
    const QByteArray good = compressBytes(randomBytes(10000));
    // A zlib stream ends in an Adler-32 checksum of the plain data, so the last byte belongs to
    // the checksum. The trailing cases fix that decompressBytes refuses extra bytes even after a
    // complete, valid stream.
    const std::pair<const char*, QByteArray> cases[] = {
        {"byte flipped",
         [&] {
             QByteArray b = good;
             b[b.size() / 2] = char(b[b.size() / 2] ^ 0x40);
             return b;
         }()},
        {"checksum flipped",
         [&] {
             QByteArray b = good;
             b[b.size() - 1] = char(b[b.size() - 1] ^ 0x01);
             return b;
         }()},
        {"cut short", good.left(good.size() - 1)},
        {"only the header", good.left(2)},
        {"trailing bytes", good + kSeparator},
        {"separator", kSeparator},
        {"not compressed", QByteArray("plain text that was never compressed")},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(decompressBytes(bytes).has_value());
    }
}

TEST(Compression, MembersBackToBackAreReadInTurn) {
    const QByteArray first = randomBytes(70000);
    const QByteArray second("second member");
    const QByteArray archive =
        compressBytes(first) + kSeparator + compressBytes(second) + kSeparator;

    const std::optional<CompressedMember> a = readCompressedMember(archive, 0);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->data, first);
    // consumed counts compressed bytes from the start offset, not the size of the output, so here
    // it lands on the separator.
    EXPECT_EQ(archive.mid(a->consumed, kSeparator.size()), kSeparator);

    const qsizetype next = a->consumed + kSeparator.size();
    const std::optional<CompressedMember> b = readCompressedMember(archive, next);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->data, second);
    // For the second member the count is again relative to its own start; next has to be added to
    // get a position in the archive.
    EXPECT_EQ(next + b->consumed + kSeparator.size(), archive.size());

    EXPECT_FALSE(readCompressedMember(archive, archive.size()).has_value());
    EXPECT_FALSE(readCompressedMember(archive, -1).has_value());
    EXPECT_FALSE(readCompressedMember(archive.left(next + 5), next).has_value()); // cut short
}

TEST(Compression, AMemberIsReadOnlyUpToTheSizeLimit) {
    // Zeros inflate about a thousandfold: a small stream that would fill memory is refused.
    const QByteArray zeros(4 * 1024 * 1024, '\0');
    const QByteArray stream = compressBytes(zeros);
    // The limit applies to the inflated size and is inclusive: exactly 4 MiB passes, one byte less
    // is refused. A limit of 0 means no output is allowed, not that there is no limit.
    const struct {
        qsizetype limit;
        bool read;
    } cases[] = {{zeros.size(), true},
                 {zeros.size() + 1, true},
                 {zeros.size() - 1, false},
                 {64 * 1024, false},
                 {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const std::optional<CompressedMember> member = readCompressedMember(stream, 0, c.limit);
        EXPECT_EQ(member.has_value(), c.read);
        if (member)
            EXPECT_EQ(member->data, zeros);
    }
}

TEST(Compression, StreamsSharingABudgetTakeNoMoreThanItTogether) {
    const QByteArray zeros(4 * 1024 * 1024, '\0');
    const QByteArray stream = compressBytes(zeros);

    // The first read takes 4 of the 6 MiB. The second also needs 4 but finds 2, so it fails and
    // must give back whatever it had taken.
    std::atomic<qsizetype> budget{6 * 1024 * 1024};
    EXPECT_TRUE(readCompressedMember(stream, 0, zeros.size(), {}, &budget).has_value());
    EXPECT_EQ(budget.load(), 2 * 1024 * 1024); // its output stays taken
    EXPECT_FALSE(readCompressedMember(stream, 0, zeros.size(), {}, &budget).has_value());
    EXPECT_EQ(budget.load(), 2 * 1024 * 1024); // a refused stream keeps nothing

    // A budget equal to the output is enough, and ends at exactly zero.
    std::atomic<qsizetype> enough{zeros.size()};
    const std::optional<CompressedMember> member =
        readCompressedMember(stream, 0, zeros.size(), {}, &enough);
    ASSERT_TRUE(member.has_value());
    EXPECT_EQ(member->data, zeros);
    EXPECT_EQ(enough.load(), 0);
}

} // namespace
} // namespace vt
