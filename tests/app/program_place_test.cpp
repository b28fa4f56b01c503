#include "app/program_place.h"
#include "platform/files.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace vt {
namespace {

using test::TempFolder;

const QString guide = QStringLiteral("使用说明.txt");
const QString cursor = QStringLiteral("123.ani");

// The decision: where scripts/run.sh puts the program, the data stays beside the executable
// whatever the environment; installed, it goes to the user's XDG data folder.
TEST(ProgramPlace, RunLayoutKeepsTheExecutableFolderInstalledUsesTheXdgDataFolder) {
    const QString home = QStringLiteral("/home/clerk");
    const QString shared = QStringLiteral("/usr/share/veltrane");
    struct Case {
        const char* layout;
        QString executableFolder;
        QString sharedFolder;
        QString xdgDataHome;
        ProgramPlace expected;
    };
    const Case cases[] = {
        {"run.sh",
         home + QStringLiteral("/Veltrane"),
         {},
         {},
         {home + QStringLiteral("/Veltrane"), {}}},
        {"run.sh, XDG_DATA_HOME set",
         QStringLiteral("/srv/gas-office"),
         {},
         QStringLiteral("/data/xdg"),
         {QStringLiteral("/srv/gas-office"), {}}},
        {"installed, XDG_DATA_HOME unset",
         QStringLiteral("/usr/bin"),
         shared,
         {},
         {home + QStringLiteral("/.local/share/veltrane"), shared}},
        {"installed, XDG_DATA_HOME set",
         QStringLiteral("/usr/bin"),
         shared,
         QStringLiteral("/data/xdg"),
         {QStringLiteral("/data/xdg/veltrane"), shared}},
        {"installed, XDG_DATA_HOME with a trailing slash",
         QStringLiteral("/usr/local/bin"),
         QStringLiteral("/usr/local/share/veltrane"),
         QStringLiteral("/data/xdg/"),
         {QStringLiteral("/data/xdg/veltrane"), QStringLiteral("/usr/local/share/veltrane")}},
        {"installed, relative XDG_DATA_HOME ignored",
         QStringLiteral("/usr/bin"),
         shared,
         QStringLiteral("xdg"),
         {home + QStringLiteral("/.local/share/veltrane"), shared}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(programPlace(c.executableFolder, c.sharedFolder, c.xdgDataHome, home), c.expected)
            << c.layout;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

// Installed is told by the marker file in ../share/veltrane alone: a run.sh folder (the guide
// and the cursor beside the executable), a share/veltrane without the marker and the marker as a
// folder are not installed.
TEST(ProgramPlace, OnlyTheMarkerInTheSharedFolderMakesAProgramInstalled) {
    TempFolder root;
    const QString prefix = root.path();
    ASSERT_TRUE(writeFile(prefix + QStringLiteral("/run/veltrane"), "exe"));
    ASSERT_TRUE(writeFile(prefix + QStringLiteral("/run/") + guide, "guide"));
    ASSERT_TRUE(writeFile(prefix + QStringLiteral("/usr/share/veltrane/installed"), "marker"));
    ASSERT_TRUE(writeFile(prefix + QStringLiteral("/unmarked/share/veltrane/") + guide, "guide"));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/dirmark/share/veltrane/installed")));
    for (const char* bin : {"/unmarked/bin", "/dirmark/bin"})
        ASSERT_TRUE(QDir().mkpath(prefix + QLatin1StringView(bin)));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/usr/bin")));

    EXPECT_EQ(installedSharedFolder(prefix + QStringLiteral("/run")), QString());
    EXPECT_EQ(installedSharedFolder(prefix + QStringLiteral("/unmarked/bin")), QString());
    EXPECT_EQ(installedSharedFolder(prefix + QStringLiteral("/dirmark/bin")), QString());
    EXPECT_EQ(installedSharedFolder(prefix + QStringLiteral("/usr/bin")),
              prefix + QStringLiteral("/usr/share/veltrane"));
}

// The installed program's folder is made, gets the guide and the cursor, gets them again when
// the package brings others, and keeps every data file; a run.sh folder is left as it is.
TEST(ProgramPlace, PreparingCopiesTheSharedFilesAndLeavesTheDataAlone) {
    TempFolder root;
    const QString shared = root.file(QStringLiteral("share/veltrane"));
    ASSERT_TRUE(writeFile(shared + QLatin1Char('/') + guide, "guide 1"));
    ASSERT_TRUE(writeFile(shared + QLatin1Char('/') + cursor, "cursor 1"));
    const ProgramPlace installed{root.file(QStringLiteral("data/veltrane")), shared};

    ASSERT_TRUE(prepareProgramFolder(installed));
    const QDir folder(installed.programFolder);
    EXPECT_EQ(readWholeFile(folder.filePath(guide)), QByteArray("guide 1"));
    EXPECT_EQ(readWholeFile(folder.filePath(cursor)), QByteArray("cursor 1"));

    ASSERT_TRUE(writeFile(folder.filePath(QStringLiteral("xdgj.kvr")), "ledger"));
    ASSERT_TRUE(writeFile(shared + QLatin1Char('/') + guide, "guide 2"));
    ASSERT_TRUE(prepareProgramFolder(installed));
    EXPECT_EQ(readWholeFile(folder.filePath(guide)), QByteArray("guide 2"));
    EXPECT_EQ(readWholeFile(folder.filePath(cursor)), QByteArray("cursor 1"));
    EXPECT_EQ(readWholeFile(folder.filePath(QStringLiteral("xdgj.kvr"))), QByteArray("ledger"));

    const QString runFolder = root.file(QStringLiteral("run"));
    ASSERT_TRUE(prepareProgramFolder({runFolder, {}}));
    EXPECT_FALSE(QDir(runFolder).exists());

    ASSERT_TRUE(writeFile(root.file(QStringLiteral("plain")), "a file"));
    EXPECT_FALSE(prepareProgramFolder({root.file(QStringLiteral("plain/veltrane")), shared}));
}

} // namespace
} // namespace vt
