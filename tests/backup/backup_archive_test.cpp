/*
 * Checks the backup archive, both as bytes in memory and as files in a folder. An archive holds
 * nine members in a fixed order, each compressed and followed by kvrrvk; a missing or empty file
 * adds only its separator. sampleContents supplies distinct contents, writeMembers puts them in a
 * folder, and the tests pack, unpack and compare byte for byte. A malformed archive has to be
 * refused before any member is written, so the files already in the folder stay as they are.
 * Unpacking in order and side by side must give the same answer.
 */
#include "backup/backup_archive.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>
#include <zlib.h>

namespace vt {
namespace {

using test::TempFolder;

// Both ways go through the malformed archives and the crafted one below, since a fault could show
// in only one of them.
constexpr UnpackWay kBothWays[] = {UnpackWay::InOrder, UnpackWay::SideBySide};

// Distinct contents for the nine members, in member order.
QList<QByteArray> sampleContents() {
    QList<QByteArray> contents;
    for (qsizetype i = 0; i < kArchiveMembers.size(); ++i) {
        // The length of 3 is given because the literal starts with a NUL, where a plain C string
        // would end. The NUL and the line break would expose any handling of the members as text.
        QByteArray bytes = kArchiveMembers[i].toUtf8() + QByteArray("\0\r\n", 3);
        // Members differ in length as well as in bytes: member 0 gets 200 pattern bytes and member
        // 8 gets 1800. For i = 2 the pattern starts 14, 45, 76.
        for (int k = 0; k < 200 * (i + 1); ++k)
            bytes += char((k * 31 + i * 7) % 256);
        contents.append(bytes);
    }
    return contents;
}

void writeMembers(const QString& folder, const QList<QByteArray>& contents) {
    ASSERT_TRUE(QDir().mkpath(folder));
    // contents needs an entry for each member, since it is indexed by member number.
    for (qsizetype i = 0; i < kArchiveMembers.size(); ++i)
        ASSERT_TRUE(writeFileAtomic(QDir(folder).filePath(kArchiveMembers[i]), contents[i]));
}

QByteArray fileBytes(const QString& path) {
    // The marker keeps a missing file from passing as an empty one.
    return readWholeFile(path).value_or(QByteArray("<missing>"));
}

// A zlib stream at the given level (0 stores the bytes as they are, uncompressed).
QByteArray zlibStream(const QByteArray& plain, int level) {
    // compressBound gives the largest size the stream can take; compress2 then sets size to the
    // bytes it used, and the rest is cut off.
    uLongf size = compressBound(uLong(plain.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(plain.constData()), uLong(plain.size()),
                        level),
              Z_OK);
    out.truncate(qsizetype(size));
    return out;
}

TEST(BackupArchive, MembersInOrderEachFollowedByTheSeparator) {
    TempFolder folder;
    QList<QByteArray> contents = sampleContents();
    // Clearing the expected content and deleting the file go together: in the archive, missing and
    // empty look the same.
    contents[3].clear(); // xdgj.edt missing
    contents[8].clear(); // sxk missing
    writeMembers(folder.path(), contents);
    removeFile(folder.file(QStringLiteral("xdgj.edt")));
    removeFile(folder.file(QStringLiteral("sxk")));

    // A name without a path is taken to lie in the folder being backed up.
    ASSERT_TRUE(writeBackupArchive(folder.path(), QStringLiteral("临时备份.bf")));

    QByteArray expected;
    for (const QByteArray& content : contents)
        expected += compressBytes(content) + "kvrrvk";
    const QByteArray archive = fileBytes(folder.file(QStringLiteral("临时备份.bf")));
    EXPECT_EQ(archive, expected);
    EXPECT_EQ(archive.count("kvrrvk"), 9);
    EXPECT_TRUE(archive.endsWith("kvrrvk"));

    // Nine empty files: nine separators and nothing else.
    EXPECT_EQ(packArchive({}), QByteArray("kvrrvk").repeated(9));
    EXPECT_EQ(unpackArchive(QByteArray("kvrrvk").repeated(9)), QList<QByteArray>(9));
}

TEST(BackupArchive, RoundTripIsByteIdenticalAndMissingMembersComeBackEmpty) {
    TempFolder source;
    QList<QByteArray> contents = sampleContents();
    writeMembers(source.path(), contents);
    removeFile(source.file(QStringLiteral("编号.txt")));
    // The expected content of the deleted 编号.txt, which must come back as an empty file.
    contents[6].clear();
    const QString archive = source.file(QStringLiteral("a.bf"));
    ASSERT_TRUE(writeBackupArchive(source.path(), archive));

    struct Case {
        const char* name;
        QString subfolder;
    };
    // An empty subfolder name means the target folder itself.
    for (const Case& c :
         {Case{"program folder", QString()}, Case{"subfolder", QStringLiteral("temp")}}) {
        SCOPED_TRACE(c.name);
        TempFolder target;
        // Older files of the same names are replaced, also by an empty member.
        writeMembers(QDir(target.path()).filePath(c.subfolder), QList<QByteArray>(9, "old"));
        ASSERT_TRUE(readBackupArchive(archive, target.path(), c.subfolder));
        const QDir dir(QDir(target.path()).filePath(c.subfolder));
        for (qsizetype i = 0; i < kArchiveMembers.size(); ++i) {
            SCOPED_TRACE(kArchiveMembers[i].toStdString());
            // An empty member still has to be written as a file; if it were skipped, the old
            // contents would stay in place.
            EXPECT_TRUE(QFileInfo(dir.filePath(kArchiveMembers[i])).isFile());
            EXPECT_EQ(fileBytes(dir.filePath(kArchiveMembers[i])), contents[i]);
        }
        // Only the members are left: no staging files.
        EXPECT_EQ(dir.entryList(QDir::Files).size(), 9);
    }
}

TEST(BackupArchive, SubfolderIsCreatedWhenMissing) {
    TempFolder folder;
    writeMembers(folder.path(), sampleContents());
    ASSERT_TRUE(writeBackupArchive(folder.path(), QStringLiteral("x.bf")));
    ASSERT_TRUE(readBackupArchive(folder.file(QStringLiteral("x.bf")), folder.path(),
                                  QStringLiteral("temp")));
    EXPECT_EQ(fileBytes(folder.file(QStringLiteral("temp/sxk"))), sampleContents()[8]);
}

TEST(BackupArchive, WritingReplacesTheTargetAndRefusesAnUnreadableMember) {
    TempFolder folder;
    writeMembers(folder.path(), sampleContents());
    const QString target = folder.file(QStringLiteral("x.bf"));
    ASSERT_TRUE(writeFileAtomic(target, "older archive"));
    ASSERT_TRUE(writeBackupArchive(folder.path(), QStringLiteral("x.bf")));
    EXPECT_EQ(unpackArchive(fileBytes(target)), sampleContents());

    // A member that exists but cannot be read: no archive that silently lacks it.
    removeFile(folder.file(QStringLiteral("pz.ini")));
    // A folder under the member's name exists but cannot be read as a file, which must not be
    // mistaken for a missing member and packed as empty.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("pz.ini")));
    EXPECT_FALSE(writeBackupArchive(folder.path(), QStringLiteral("y.bf")));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("y.bf"))));
}

TEST(BackupArchive, ProgressIsToldAndAStopWritesNothing) {
    TempFolder folder;
    QList<QByteArray> contents = sampleContents();
    contents[3] = QByteArray(8 * 1024 * 1024, 'm'); // a large memo file, several pieces
    writeMembers(folder.path(), contents);

    QList<std::pair<int, int>> told;
    ASSERT_TRUE(writeBackupArchive(folder.path(), QStringLiteral("x.bf"), [&](int done, int total) {
        told.append({done, total});
        return true;
    }));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last().first, told.last().second); // the last word is "all done"
    // Writing counts the members' own bytes in kilobytes: the memo alone has 8 * 1024 * 1024
    // bytes, which makes 8192. One repeated letter packs to far less, so the size of the archive
    // could not reach this.
    EXPECT_GE(told.last().second, 8 * 1024);
    EXPECT_EQ(unpackArchive(fileBytes(folder.file(QStringLiteral("x.bf")))), contents);

    ASSERT_TRUE(writeFileAtomic(folder.file(QStringLiteral("y.bf")), "older archive"));
    // The very first report is answered with false. The target is replaced only by a finished
    // archive, so the older one survives.
    EXPECT_FALSE(
        writeBackupArchive(folder.path(), QStringLiteral("y.bf"), [](int, int) { return false; }));
    EXPECT_EQ(fileBytes(folder.file(QStringLiteral("y.bf"))), QByteArray("older archive"));
}

TEST(BackupArchive, MalformedArchiveIsRefusedWithNothingWritten) {
    const QByteArray good = packArchive(sampleContents());
    QByteArray flipped = good;
    // Flips one bit a third of the way in. Even if the damaged stream still inflates, its zlib
    // checksum no longer matches.
    flipped[good.size() / 3] = char(flipped[good.size() / 3] ^ 0x20);
    // For eight members the search for the last separator starts 7 bytes before the end, just
    // ahead of the ninth. In an archive of 1000 bytes the ninth starts at 994 and the search at
    // 993; if that finds the eighth at 900, 906 bytes are kept. The last case has nine members but
    // only eight separators, because its first two streams touch.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty file", QByteArray()},
        {"not an archive", QByteArray("plain text, never an archive")},
        {"eight empty members", QByteArray("kvrrvk").repeated(8)},
        {"eight members",
         packArchive(sampleContents()).left(good.lastIndexOf("kvrrvk", good.size() - 7) + 6)},
        {"cut inside a member", good.left(good.size() / 2)},
        {"last separator cut", good.chopped(1)},
        {"last separator missing", good.chopped(6)},
        {"bytes after the last separator", good + "x"},
        {"ten members", good + compressBytes("more") + "kvrrvk"},
        {"damaged member", flipped},
        {"member without its separator",
         compressBytes("a") + compressBytes("b") + QByteArray("kvrrvk").repeated(8)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        for (const UnpackWay way : kBothWays)
            EXPECT_FALSE(unpackArchive(bytes, {}, way).has_value());

        TempFolder folder;
        writeMembers(folder.path(), QList<QByteArray>(9, "current"));
        ASSERT_TRUE(writeFileAtomic(folder.file(QStringLiteral("bad.bf")), bytes));
        // Tried for the folder itself and for a subfolder; the checks below show that no member
        // was overwritten and that temp was not even created.
        EXPECT_FALSE(readBackupArchive(folder.file(QStringLiteral("bad.bf")), folder.path(), {}));
        EXPECT_FALSE(readBackupArchive(folder.file(QStringLiteral("bad.bf")), folder.path(),
                                       QStringLiteral("temp")));
        for (const QString& member : kArchiveMembers)
            EXPECT_EQ(fileBytes(folder.file(member)), "current");
        EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("temp"))));
    }
}

TEST(BackupArchive, InflateLimitGrowsWithTheArchiveBetweenItsBounds) {
    constexpr qsizetype MiB = 1024 * 1024;
    // The limit is 64 times the archive's size, held between 256 MiB and 2048 MiB: 4 MiB gives
    // just 256, 5 MiB gives 320, 32 MiB reaches the upper bound and 4096 MiB stays there. Values
    // from 2048 MiB up need a 64-bit qsizetype.
    const std::pair<qsizetype, qsizetype> cases[] = {
        {0, 256 * MiB},       {1, 256 * MiB},         {4 * MiB, 256 * MiB},
        {5 * MiB, 320 * MiB}, {32 * MiB, 2048 * MiB}, {4096 * MiB, 2048 * MiB},
    };
    for (const auto& [size, limit] : cases) {
        SCOPED_TRACE(size);
        EXPECT_EQ(archiveInflateLimit(size), limit);
    }
}

TEST(BackupArchive, MissingArchiveOrUnsafeSubfolderIsRefused) {
    TempFolder folder;
    writeMembers(folder.path(), sampleContents());
    ASSERT_TRUE(writeBackupArchive(folder.path(), QStringLiteral("x.bf")));
    EXPECT_FALSE(readBackupArchive(folder.file(QStringLiteral("none.bf")), folder.path(), {}));
    // The archive is a good one, so only the name can be the reason for the refusal. A subfolder
    // has to be one plain name: dot names and both kinds of slash could point to something other
    // than a direct subfolder.
    for (const char* subfolder : {"..", ".", "../escape", "a/b", "a\\b"}) {
        SCOPED_TRACE(subfolder);
        EXPECT_FALSE(readBackupArchive(folder.file(QStringLiteral("x.bf")), folder.path(),
                                       QString::fromUtf8(subfolder)));
    }
}

TEST(BackupArchive, SeparatorInsideCompressedBytesDoesNotCutTheMember) {
    // A stored (level 0) zlib stream keeps its bytes as they are, so the separator shows inside
    // the compressed member; a reader that cut at separators would find ten pieces.
    const QByteArray ledger = QByteArray("ledger kvrrvk bytes kvrrvk");
    const QByteArray stored = zlibStream(ledger, 0);
    // Guards the premise: if the separator did not show in the stream, the test would prove
    // nothing.
    ASSERT_TRUE(stored.contains("kvrrvk"));
    // The zlib form of an empty file (not zero bytes) is accepted as an empty member too.
    const QByteArray emptyStream = zlibStream(QByteArray(), 6);
    ASSERT_FALSE(emptyStream.isEmpty());

    QList<QByteArray> contents = sampleContents();
    contents[2] = ledger;
    contents[8].clear();
    QByteArray archive;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        // Built by hand, because packArchive would compress member 2 and leave member 8 without
        // any bytes.
        const QByteArray member = i == 2   ? stored
                                  : i == 8 ? emptyStream
                                           : compressBytes(contents[i]);
        archive += member + "kvrrvk";
    }
    // Nine separators end the members and two more lie inside the ledger, so there are at least
    // eleven.
    ASSERT_GT(archive.count("kvrrvk"), 9);

    // Read side by side, the pieces after the separators inside the stored member are tried as
    // member starts too, and dropped.
    for (const UnpackWay way : kBothWays)
        EXPECT_EQ(unpackArchive(archive, {}, way), contents);
    TempFolder folder;
    ASSERT_TRUE(writeFileAtomic(folder.file(QStringLiteral("crafted.bf")), archive));
    ASSERT_TRUE(readBackupArchive(folder.file(QStringLiteral("crafted.bf")), folder.path(),
                                  QStringLiteral("temp")));
    EXPECT_EQ(fileBytes(folder.file(QStringLiteral("temp/xdgj.kvr"))), ledger);
    EXPECT_EQ(fileBytes(folder.file(QStringLiteral("temp/sxk"))), QByteArray());
}

// Reading tells its progress in kilobytes of the archive, also inside a member of several MiB,
// never backwards and ending at the whole; a false answer stops it.
TEST(BackupArchive, ReadingTellsItsProgressAndStopsWhenAsked) {
    QList<QByteArray> contents = sampleContents();
    QByteArray large;
    // A fixed number sequence that starts from 1 and wraps at 32 bits. Its top bytes hardly
    // compress, so the member stays near 3 MiB in the archive and gives the progress something to
    // report. The first byte is 60.
    quint32 x = 1;
    for (int k = 0; k < 3 * 1024 * 1024; ++k) {
        x = x * 1664525u + 1013904223u;
        large += char(x >> 24);
    }
    contents[2] = large;
    const QByteArray archive = packArchive(contents);
    // Unlike in writing, the total counts the kilobytes of the packed archive, rounded down.
    const int total = int(archive.size() / 1024);

    QList<int> told;
    const auto members = unpackArchive(archive, [&](int done, int all) {
        EXPECT_EQ(all, total);
        told << done;
        return true;
    });
    // Equal only if a value came back: an empty optional differs from any list.
    EXPECT_EQ(members, contents);
    // At the start, every 50 ms while the members inflate side by side, and at the end.
    ASSERT_GE(told.size(), 2);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.first(), 0);
    EXPECT_EQ(told.last(), total);

    // Stops at the first report and then at the second. The count shows that no further report
    // follows a false answer.
    for (const int stopAt : {1, 2}) {
        int calls = 0;
        EXPECT_FALSE(unpackArchive(archive, [&](int, int) { return ++calls < stopAt; }));
        EXPECT_EQ(calls, stopAt);
    }
    // Even a stop at the very end gives nothing.
    EXPECT_FALSE(unpackArchive(archive, [&](int done, int all) { return done < all; }));
}

} // namespace
} // namespace vt
