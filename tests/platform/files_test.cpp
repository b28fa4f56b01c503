/*
 * Runs the file helpers against real files in a temporary folder made anew in each test. Writing,
 * copying and moving must replace an existing target as a whole, and a failed call must leave the
 * target as it was. Several tests list the folder afterwards to catch leftover temporary files.
 * Queries on a missing file report that through their result, and removing what isn't there counts
 * as success.
 */
#include "platform/files.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vt {
namespace {

QByteArray contentOf(const QString& path) {
    // The marker keeps a failed read apart from an empty file, which reads as zero bytes.
    return readWholeFile(path).value_or("<missing>");
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed ASSERT leaves just this helper, not the calling test, and needs a void function.
    // The file is flushed and closed when it goes out of scope, before the caller goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList entriesOf(const QString& folder) {
    // Hidden entries are included so that a temporary file with a leading dot would show up too.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

TEST(Files, AtomicWriteCreatesReplacesAndLeavesNoTemporaryFile) {
    test::TempFolder dir;
    const QString path = dir.file(QStringLiteral("村组 资料.ini"));
    // The order matters: the first round creates the file, the second replaces it with an empty
    // one, the third replaces that with 200000 bytes.
    for (const QByteArray& bytes : {QByteArray("first"), QByteArray(), QByteArray(200000, 'x')}) {
        ASSERT_TRUE(writeFileAtomic(path, bytes));
        EXPECT_EQ(contentOf(path), bytes);
        EXPECT_EQ(fileSize(path), bytes.size());
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("村组 资料.ini")});
    }
}

TEST(Files, AtomicWriteKeepsThePermissionsOfTheFileItReplaces) {
    test::TempFolder dir;
    const QString path = dir.file(QStringLiteral("a.txt"));
    put(path, "old");
    // A replacement put in place as a new file would bring its own mode, so an unusual one is set
    // to see that it is carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(writeFileAtomic(path, "new"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(Files, AtomicWriteIntoMissingFolderFailsAndCreatesNothing) {
    test::TempFolder dir;
    // The missing parent folder is not created on the way, as the empty listing below confirms.
    EXPECT_FALSE(writeFileAtomic(dir.file(QStringLiteral("none/a.txt")), "x"));
    EXPECT_FALSE(writeFileAtomic(QString(), "x"));
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty());
}

TEST(Files, QueriesOnMissingFiles) {
    test::TempFolder dir;
    const QString missing = dir.file(QStringLiteral("缺少.dat"));
    EXPECT_FALSE(readWholeFile(missing).has_value());
    EXPECT_FALSE(fileExists(missing));
    EXPECT_FALSE(fileExists(dir.path())); // a folder is not a file
    EXPECT_FALSE(readWholeFile(dir.path()).has_value());
    EXPECT_FALSE(readWholeFile(QString()).has_value());
    // -1 tells a missing file from an empty one, whose size is 0.
    EXPECT_EQ(fileSize(missing), -1);
    EXPECT_FALSE(fileModified(missing).isValid());
    EXPECT_TRUE(removeFile(missing));
}

TEST(Files, CopyReplacesTargetAndKeepsSource) {
    test::TempFolder dir;
    const QString from = dir.file(QStringLiteral("源.kvr"));
    const QString to = dir.file(QStringLiteral("目标.kvr"));
    const QByteArray big(300000, 'q');
    put(from, big);
    put(to, "old target");
    ASSERT_TRUE(copyFile(from, to));
    EXPECT_EQ(contentOf(to), big);
    EXPECT_EQ(contentOf(from), big);
    // Source and target are the sole entries, so the copy left no temporary file behind.
    EXPECT_EQ(entriesOf(dir.path()).size(), 2);
    // A missing source must be noticed before the target is touched; the old content is still
    // there afterwards.
    EXPECT_FALSE(copyFile(dir.file(QStringLiteral("missing")), to));
    EXPECT_EQ(contentOf(to), big);
}

TEST(Files, MoveReplacesTargetWithinAndAcrossFolders) {
    test::TempFolder dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("备份")));
    const QString from = dir.file(QStringLiteral("a.edt"));
    const QString to = dir.file(QStringLiteral("备份/b.edt"));
    put(from, "moved");
    put(to, "replaced");
    ASSERT_TRUE(moveReplacing(from, to));
    EXPECT_FALSE(fileExists(from));
    EXPECT_EQ(contentOf(to), "moved");
    // Repeating the move fails and must not remove the target that the first move put in place.
    EXPECT_FALSE(moveReplacing(from, to)); // the source is gone now
    EXPECT_EQ(contentOf(to), "moved");
}

TEST(Files, RemoveTreeRemovesNestedFoldersAndIsTrueWhenMissing) {
    test::TempFolder dir;
    const QString tree = dir.file(QStringLiteral("历史/2008"));
    // mkpath creates both levels, so removing the upper folder has to go through a subfolder and
    // the file in it.
    ASSERT_TRUE(QDir().mkpath(tree));
    put(tree + QStringLiteral("/x.kvr"), "x");
    EXPECT_TRUE(removeTree(dir.file(QStringLiteral("历史"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("历史"))));
    // The second call finds nothing and still succeeds, so callers needn't check first whether the
    // folder exists.
    EXPECT_TRUE(removeTree(dir.file(QStringLiteral("历史"))));
}

} // namespace
} // namespace vt
