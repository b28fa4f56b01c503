/*
 * Runs the removable-drive backup once per list of drives and checks where the archive ends up.
 * With a usable drive it must be on the last one listed and no longer in the program folder;
 * otherwise it stays in the program folder and the other message is shown. In each case the ledger
 * must be open again at the record it was on.
 */
#include "backup/backup_archive.h"
#include "backup/backup_test_support.h"
#include "backup/drive_backup.h"
#include "billing/billing_test_support.h"
#include "platform/files.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <QDir>

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

TEST(DriveBackup, TheArchiveGoesToTheLastDriveOrStaysWithItsMessage) {
    TempFolder first;
    TempFolder last;
    // Names a path that is not created, so this drive is listed but cannot be written to.
    const QString missing = last.file(QStringLiteral("unplugged"));
    const struct {
        const char* name;
        QStringList drives;
        bool moved;
    } cases[] = {
        {"two drives", {first.path(), last.path()}, true},
        {"no drive", {}, false},
        {"drive gone", {missing}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerFolder folder;
        FixedClock clock(at(2008, 9, 8, 14, 5));
        addNumberedCustomers(folder, 2);
        folder.goTo(1);
        ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("随时备份/x"))));
        ScriptedDialogs dialogs;

        EXPECT_EQ(removableDriveBackup(folder.session, QByteArray("tree"), dialogs, clock,
                                       [&] { return c.drives; }),
                  c.moved);
        EXPECT_EQ(dialogs.texts(Kind::Inform),
                  QStringList{c.moved ? kDriveBackupMovedMessage : kDriveBackupNotMovedMessage});
        // The name comes from the fixed clock without zero padding: 14:05 gives 14时5分0秒.
        const QString onDrive = last.file(QStringLiteral("U盘备份2008年9月8日14时5分0秒.bf"));
        const QString kept = folder.file(kDriveBackupFile);
        EXPECT_EQ(fileExists(onDrive), c.moved);
        EXPECT_EQ(fileExists(kept), !c.moved);
        const auto archive = readWholeFile(c.moved ? onDrive : kept);
        ASSERT_TRUE(archive);
        const auto members = unpackArchive(*archive);
        ASSERT_TRUE(members);
        // Index 8 is the last of the nine members and must hold the bytes passed in as the second
        // argument.
        EXPECT_EQ((*members)[8], QByteArray("tree"));
        EXPECT_TRUE(QDir(first.path()).entryList(QDir::Files).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder.file(kAnyTimeBackupFolder)));
        EXPECT_EQ(folder.session.engine.currentAlias(), kLedgerAlias);
        EXPECT_EQ(folder.session.engine.recordNumber(), 1);
        // The drive folders and the clock time are shared by the cases, so a file left by the
        // first would make the later ones fail their check that nothing is there.
        removeFile(onDrive);
    }
}

} // namespace
} // namespace vt::test
