/*
 * Checks the labelled archives written into the folder of the current month while the ledger is in
 * use. Each test starts from a complete program folder and moves a fixed clock, which decides both
 * the month folder and the file name. The tests cover the contents, the reopening of the ledger,
 * the limit of twenty across months, name clashes and refused labels.
 */
#include "backup/backup_archive.h"
#include "backup/backup_test_support.h"
#include "backup/safety_archive.h"
#include "billing/billing_test_support.h"
#include "support/fixed_clock.h"

#include <QDir>
#include <QFileInfo>

namespace vt::test {
namespace {

// A ledger of three customers, the users table sealed, and the other members written.
struct ArchiveRun {
    LedgerFolder folder;
    FixedClock clock{at(2026, 12, 13, 15, 30)};

    ArchiveRun() {
        folder.writeUsersTable(withPasswords(QStringLiteral("1")));
        addNumberedCustomers(folder, 3, [](int i) {
            return FieldValues{{ledger::分月止码, QStringLiteral("抄表%1\r\n").arg(i)}};
        });
        // With the users and ledger pairs these five make up the nine members, each non-empty as
        // the contents test demands.
        for (const QString& name :
             {QStringLiteral("pz.ini"), QStringLiteral("peizi.ini"), QStringLiteral("编号.txt"),
              QStringLiteral("日志.txt"), QStringLiteral("sxk")})
            EXPECT_TRUE(writeFileAtomic(folder.file(name), name.toUtf8() + "\r\n"));
        // A middle record, so that reopening at the first or last of the three would be noticed.
        folder.goTo(2);
    }
    // Lists file names only, daily archives included; a month folder that does not exist gives an
    // empty list.
    QStringList archives(int month) const {
        return QDir(folder.file(QString::number(month)))
            .entryList({QStringLiteral("*.bf")}, QDir::Files, QDir::Name);
    }
};

TEST(SafetyArchive, HoldsTheNineFilesAndReopensTheLedgerAtItsRecord) {
    ArchiveRun run;
    const std::optional<QString> name =
        writeSafetyArchive(run.folder.session, QStringLiteral("价格调整"), run.clock);
    // Unpadded date, label, then the time as six digits: 15:30:00 becomes 153000. An empty result
    // also fails here, so the later dereference is sound.
    ASSERT_EQ(name, QStringLiteral("2026年12月13日-价格调整-153000.bf"));

    TableEngine& engine = run.folder.session.engine;
    EXPECT_EQ(engine.currentAlias(), kLedgerAlias);
    EXPECT_EQ(engine.recordNumber(), 2);
    EXPECT_EQ(engine.read(ledger::用户名称).toString(), QStringLiteral("用户2"));

    // Compare with the files once the ledger is closed again (its files are then as archived).
    engine.closeAll();
    const auto archive = readWholeFile(run.folder.file(QStringLiteral("12/") + *name));
    ASSERT_TRUE(archive);
    const auto members = unpackArchive(*archive);
    ASSERT_TRUE(members);
    for (qsizetype i = 0; i < kArchiveMembers.size(); ++i) {
        SCOPED_TRACE(kArchiveMembers[i].toStdString());
        const auto file = readWholeFile(run.folder.file(kArchiveMembers[i]));
        ASSERT_TRUE(file);
        EXPECT_FALSE(file->isEmpty());
        EXPECT_EQ((*members)[i], *file);
    }
}

TEST(SafetyArchive, KeepsTheNewestTwentyAndNeverADailyArchive) {
    ArchiveRun run;
    ASSERT_TRUE(QDir().mkpath(run.folder.file(QStringLiteral("11"))));
    ASSERT_TRUE(QDir().mkpath(run.folder.file(QStringLiteral("12"))));
    const QString daily11 = run.folder.file(QStringLiteral("11/2026年11月30日.bf"));
    const QString daily12 = run.folder.file(QStringLiteral("12/2026年12月1日.bf"));
    ASSERT_TRUE(writeFileAtomic(daily11, "daily"));
    ASSERT_TRUE(writeFileAtomic(daily12, "daily"));

    // The first archive in November, the rest in December, one a minute.
    run.clock.set(at(2026, 11, 30, 23, 59));
    QStringList written;
    // The clock moves after each write: archive 0 falls on 30 November, archive 1 at 8:00 and
    // archive 20 at 8:19. The twenty-first pushes out the November one, so the limit counts across
    // month folders.
    for (int i = 0; i < 21; ++i) {
        const auto name =
            writeSafetyArchive(run.folder.session, QStringLiteral("管户变更"), run.clock);
        ASSERT_TRUE(name);
        written << *name;
        run.clock.set(at(2026, 12, 1, 8, i));
    }
    EXPECT_EQ(run.archives(11), QStringList{QStringLiteral("2026年11月30日.bf")});
    EXPECT_EQ(run.archives(12).size(), 21); // twenty safety archives and the daily one
    EXPECT_TRUE(fileExists(daily12));
    EXPECT_FALSE(run.archives(12).contains(written.first()));
    EXPECT_TRUE(run.archives(12).contains(written.last()));

    // A second archive in the same second does not replace the first.
    run.clock.set(at(2026, 12, 1, 8, 19));
    const auto again =
        writeSafetyArchive(run.folder.session, QStringLiteral("管户变更"), run.clock);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, QStringLiteral("2026年12月1日-管户变更-081900(2).bf"));
    EXPECT_TRUE(run.archives(12).contains(written.last()));
    // The extra archive is again one over twenty, and the oldest left, index 1 from 8:00, makes
    // room.
    EXPECT_FALSE(run.archives(12).contains(written[1]));
}

TEST(SafetyArchive, RefusesAFolderNameAndLeavesTheLedgerOpen) {
    ArchiveRun run;
    // The label becomes part of the file name, so one holding a path, or an empty one, is refused.
    EXPECT_FALSE(writeSafetyArchive(run.folder.session, QStringLiteral("../x"), run.clock));
    EXPECT_FALSE(writeSafetyArchive(run.folder.session, QString(), run.clock));
    EXPECT_TRUE(run.folder.session.engine.isOpen(kLedgerAlias));
    EXPECT_TRUE(run.archives(12).isEmpty());
}

} // namespace
} // namespace vt::test
