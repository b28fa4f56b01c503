#include "app/session.h"
#include "app/startup.h"
#include "app_test_support.h"
#include "backup/backup_archive.h"
#include "backup/restore_swap.h"
#include "platform/ini_file.h"
#include "support/lock_probe.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::ProgramFolder;
using test::TempFolder;
using test::UsersValues;
using Kind = ScriptedDialogs::Kind;

TEST(Startup, ASecondCopyIsRefused) {
    ProgramFolder program;
    program.writeUsersTable({});
    TempFolder lockFolder;
    InstanceLock first(lockFolder.file(QStringLiteral("veltrane.lock")));
    ASSERT_TRUE(first.acquire());
    InstanceLock second(lockFolder.file(QStringLiteral("veltrane.lock")));
    ScriptedDialogs dialogs;

    EXPECT_EQ(startProgram(program.session, second, dialogs), StartupResult::End);
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls().at(0).kind, Kind::Inform);
    EXPECT_EQ(dialogs.calls().at(0).text, QStringLiteral("该程序已经在运行"));
    EXPECT_TRUE(dialogs.calls().at(0).title.isEmpty());
    EXPECT_FALSE(program.session.engine.isOpen(kUsersAlias));
    EXPECT_TRUE(program.usersTableSealed()); // untouched
}

TEST(Startup, OneCopyPerProgramFolderWhateverItsMachineWideLock) {
    ProgramFolder program;
    program.writeUsersTable({});
    TempFolder lockFolder;
    const QString otherUsersLock = lockFolder.file(QStringLiteral("other user.lock"));
    // Another process, started afresh with a machine-wide lock of its own (as another user's
    // copy would be), on this program folder.
    const auto otherCopy = [&] {
        return test::runLockProbe({QStringLiteral("start"), program.path(), otherUsersLock});
    };
    ASSERT_EQ(otherCopy(), test::kProbeGotThrough);

    InstanceLock lock(lockFolder.file(QStringLiteral("veltrane.lock")));
    ScriptedDialogs dialogs;
    ASSERT_EQ(startProgram(program.session, lock, dialogs), StartupResult::ShowLogin);
    EXPECT_TRUE(fileExists(program.file(QStringLiteral("veltrane.lock"))));
    EXPECT_EQ(otherCopy(), test::kProbeLockedOut); // refused with "该程序已经在运行"

    // In this process too: a second session on the same folder with a free machine-wide lock.
    Session second;
    second.programFolder = program.path();
    InstanceLock secondLock(otherUsersLock);
    ScriptedDialogs secondDialogs;
    EXPECT_EQ(startProgram(second, secondLock, secondDialogs), StartupResult::End);
    ASSERT_EQ(secondDialogs.calls().size(), 1);
    EXPECT_EQ(secondDialogs.calls().at(0).text, QStringLiteral("该程序已经在运行"));
    EXPECT_FALSE(second.engine.isOpen(kUsersAlias));

    secondLock.release();
    program.session.folderLock.reset(); // the end of the run
    EXPECT_EQ(otherCopy(), test::kProbeGotThrough);
}

TEST(Startup, FinishesAnInterruptedRestoreBeforeOpeningTheUsersTable) {
    ProgramFolder backedUp;
    UsersValues values;
    values.unitName = QStringLiteral("恢复后的站");
    backedUp.writeUsersTable(values);
    const QString archive = backedUp.file(QStringLiteral("a.bf"));
    ASSERT_TRUE(writeBackupArchive(backedUp.path(), archive));

    ProgramFolder program;
    values.unitName = QStringLiteral("恢复前的站");
    program.writeUsersTable(values);
    // The restore dies after its intent is written and the first member renamed.
    setRestoreStepHook([](int step) { return step != 4; });
    readBackupArchive(archive, program.path(), {});
    setRestoreStepHook({});
    ASSERT_TRUE(fileExists(program.file(kRestoreIntentFile)));

    TempFolder lockFolder;
    InstanceLock lock(lockFolder.file(QStringLiteral("veltrane.lock")));
    ScriptedDialogs dialogs;
    ASSERT_EQ(startProgram(program.session, lock, dialogs), StartupResult::ShowLogin);
    EXPECT_FALSE(fileExists(program.file(kRestoreIntentFile)));
    EXPECT_EQ(loginCaption(program.session), QStringLiteral("恢复后的站Veltrane"));
}

TEST(Startup, ALockThatCannotBeMadeLeavesTheRunUnguarded) {
    ProgramFolder program;
    program.writeUsersTable({});
    InstanceLock lock(program.file(QStringLiteral("no such folder/veltrane.lock")));
    ScriptedDialogs dialogs;

    EXPECT_EQ(startProgram(program.session, lock, dialogs), StartupResult::ShowLogin);
    EXPECT_FALSE(lock.guarded());
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST(Startup, FirstRunAsksTheTermsOfUse) {
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        ProgramFolder program;
        TempFolder lockFolder;
        InstanceLock lock(lockFolder.file(QStringLiteral("veltrane.lock")));
        ScriptedDialogs dialogs;
        agree ? dialogs.answerYes() : dialogs.answerNo();

        EXPECT_EQ(startProgram(program.session, lock, dialogs),
                  agree ? StartupResult::ShowLogin : StartupResult::End);
        ASSERT_GE(dialogs.calls().size(), 1);
        EXPECT_EQ(dialogs.calls().at(0).kind, Kind::AskYesNoWarning);
        EXPECT_EQ(dialogs.calls().at(0).title, QStringLiteral("严正申明："));
        EXPECT_EQ(dialogs.calls().at(0).text, kTermsText);
        if (agree) {
            ASSERT_EQ(dialogs.calls().size(), 2);
            EXPECT_EQ(dialogs.calls().at(1).kind, Kind::Inform);
            EXPECT_EQ(dialogs.calls().at(1).text, QStringLiteral("第一次使用密码为空直接回车即可"));
            EXPECT_EQ(dialogs.calls().at(1).title, QStringLiteral("温馨提示："));
        } else {
            EXPECT_EQ(dialogs.calls().size(), 1);
        }
        EXPECT_TRUE(dialogs.unexpected().isEmpty());
        // The first login makes the users table, not the start.
        EXPECT_FALSE(fileExists(program.file(kUsersFile)));
        EXPECT_EQ(loginCaption(program.session), QStringLiteral("Veltrane2008.9.8"));
    }
}

TEST(Startup, OpensTheEncipheredUsersTableAndNamesTheUnitInTheCaption) {
    ProgramFolder program;
    UsersValues values;
    values.unitName = QStringLiteral("城关燃气站");
    program.writeUsersTable(values);
    TempFolder lockFolder;
    InstanceLock lock(lockFolder.file(QStringLiteral("veltrane.lock")));
    ScriptedDialogs dialogs;

    EXPECT_EQ(startProgram(program.session, lock, dialogs), StartupResult::ShowLogin);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_TRUE(program.session.engine.isOpen(kUsersAlias));
    EXPECT_EQ(loginCaption(program.session), QStringLiteral("城关燃气站Veltrane"));
}

TEST(Startup, AnEmptyUnitNameKeepsTheStoredCaption) {
    ProgramFolder program;
    program.writeUsersTable({});
    program.start();
    EXPECT_EQ(loginCaption(program.session), QStringLiteral("Veltrane2008.9.8"));
}

TEST(Startup, ColoursComeFromTheConfigurationWithDefaults) {
    struct Case {
        QString ys1, ys2; // empty = not written
        int background, text;
    };
    const Case cases[] = {
        {{}, {}, 0, 16777215},
        {QStringLiteral("255"), QStringLiteral("65280"), 255, 65280},
    };
    for (const Case& test : cases) {
        ProgramFolder program;
        program.writeUsersTable({});
        const QString ini = program.file(QStringLiteral("peizi.ini"));
        if (!test.ys1.isEmpty()) {
            ASSERT_TRUE(iniWrite(ini, QStringLiteral("ys1"), QStringLiteral("ys1"), test.ys1));
            ASSERT_TRUE(iniWrite(ini, QStringLiteral("ys2"), QStringLiteral("ys2"), test.ys2));
        }
        TempFolder lockFolder;
        InstanceLock lock(lockFolder.file(QStringLiteral("veltrane.lock")));
        ScriptedDialogs dialogs;
        ASSERT_EQ(startProgram(program.session, lock, dialogs), StartupResult::ShowLogin);
        EXPECT_EQ(program.session.backgroundColour, test.background);
        EXPECT_EQ(program.session.textColour, test.text);
    }
}

TEST(WindowGeometry, LoginWindowDefaultsAndRememberedPlace) {
    TempFolder folder;
    const QString ini = folder.file(QStringLiteral("peizi.ini"));
    WindowGeometry g = loginGeometry(folder.path());
    EXPECT_EQ(g.left, 100);
    EXPECT_EQ(g.top, 100);
    EXPECT_EQ(g.width, 454);
    EXPECT_EQ(g.height, 404);

    saveLoginGeometry(folder.path(), {12, 34, 500, 420});
    EXPECT_EQ(iniRead(ini, QStringLiteral("q窗口k"), QStringLiteral("q窗口.k"), {}),
              QStringLiteral("500"));
    EXPECT_EQ(iniRead(ini, QStringLiteral("q窗口g"), QStringLiteral("q窗口.g"), {}),
              QStringLiteral("420"));
    EXPECT_EQ(iniSections(ini), (QStringList{QStringLiteral("q窗口k"), QStringLiteral("q窗口g"),
                                             QStringLiteral("q窗口z"), QStringLiteral("q窗口d")}));

    saveLoginPosition(folder.path(), -8, 7);
    g = loginGeometry(folder.path());
    EXPECT_EQ(g.left, -8);
    EXPECT_EQ(g.top, 7);
    EXPECT_EQ(g.width, 500);
    EXPECT_EQ(g.height, 420);
    EXPECT_EQ(iniRead(ini, QStringLiteral("q窗口z"), QStringLiteral("q窗口.z"), {}),
              QStringLiteral("-8"));
}

TEST(WindowGeometry, MainWindowPositionDefaultsToZero) {
    TempFolder folder;
    WindowGeometry g = mainWindowPosition(folder.path());
    EXPECT_EQ(g.left, 0);
    EXPECT_EQ(g.top, 0);

    saveMainWindowPosition(folder.path(), 150, 60);
    g = mainWindowPosition(folder.path());
    EXPECT_EQ(g.left, 150);
    EXPECT_EQ(g.top, 60);
    EXPECT_EQ(iniRead(folder.file(QStringLiteral("peizi.ini")), QStringLiteral("窗口d"),
                      QStringLiteral("窗口.d"), {}),
              QStringLiteral("60"));
}

} // namespace
} // namespace vt
