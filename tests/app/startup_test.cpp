/*
 * Checks startProgram, which brings a program folder to the point where the login can be shown, or
 * ends the run. The order matters: the locks are taken before anything is read, and an interrupted
 * restore is finished before the users table is opened, so a refused start leaves that table
 * sealed. There are two locks, a machine-wide one passed in by the caller and one in the program
 * folder that the session holds until the end of the run. ScriptedDialogs records what the user
 * was told, and the tests judge a start by that record, the StartupResult and the session.
 */
#include "app/login.h"
#include "app/startup.h"
#include "app_test_support.h"
#include "backup/backup_archive.h"
#include "backup/restore_swap.h"
#include "platform/codec.h"
#include "platform/ini_file.h"
#include "session/program_settings.h"
#include "session/session.h"
#include "support/fixed_clock.h"
#include "support/lock_probe.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // Kept apart from the program folder, which gets a folder lock with the same file name.
    TempFolder lockFolder;
    InstanceLock first(lockFolder.file(QStringLiteral("veltrane.lock")));
    ASSERT_TRUE(first.acquire());
    // Not acquired here: startProgram makes the attempt itself and finds the file held by the
    // first.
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
    // Getting through now shows that the probe's own setup works, so its later refusal comes from
    // the lock this process holds. The probe has also ended by then and holds nothing itself.
    ASSERT_EQ(otherCopy(), test::kProbeGotThrough);

    InstanceLock lock(lockFolder.file(QStringLiteral("veltrane.lock")));
    ScriptedDialogs dialogs;
    ASSERT_EQ(startProgram(program.session, lock, dialogs), StartupResult::ShowLogin);
    EXPECT_TRUE(fileExists(program.file(QStringLiteral("veltrane.lock"))));
    EXPECT_EQ(otherCopy(), test::kProbeLockedOut); // refused with "该程序已经在运行"

    // In this process too: a second session on the same folder with a free machine-wide lock.
    Session second;
    // The probe that used otherUsersLock has ended, so that lock is free again; what refuses this
    // session is the lock in the shared program folder.
    second.programFolder = program.path();
    InstanceLock secondLock(otherUsersLock);
    ScriptedDialogs secondDialogs;
    EXPECT_EQ(startProgram(second, secondLock, secondDialogs), StartupResult::End);
    ASSERT_EQ(secondDialogs.calls().size(), 1);
    EXPECT_EQ(secondDialogs.calls().at(0).text, QStringLiteral("该程序已经在运行"));
    EXPECT_FALSE(second.engine.isOpen(kUsersAlias));

    // The probe uses the same lock file, so a lock still held here would keep it out for another
    // reason than the one tested.
    secondLock.release();
    program.session.engine.closeAll(); // the end of the run: the tables closed, the lock given up
    program.session.folderLock.reset();
    EXPECT_EQ(otherCopy(), test::kProbeGotThrough);
}

TEST(Startup, AFolderLockThatCannotBeTakenRefusesTheStartBeforeAnythingIsRead) {
    // Two things that can sit in the way of the lock file. Neither means that another copy is
    // running, so the probe must report an unavailable lock and not a held one.
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder" : "a link to nothing");
        ProgramFolder program;
        program.writeUsersTable({});
        const QString lockFile = program.file(QStringLiteral("veltrane.lock"));
        if (folder)
            ASSERT_TRUE(QDir().mkdir(lockFile));
        else
            ASSERT_TRUE(QFile::link(program.file(QStringLiteral("gone")), lockFile));
        TempFolder lockFolder;
        EXPECT_EQ(test::runLockProbe({QStringLiteral("start"), program.path(),
                                      lockFolder.file(QStringLiteral("machine.lock"))}),
                  test::kProbeLockUnavailable);
        EXPECT_TRUE(program.usersTableSealed()); // nothing deciphered
        // The obstacle stays as it was: it is neither removed nor replaced by a lock file.
        EXPECT_EQ(QFileInfo(lockFile).isDir(), folder);
        EXPECT_EQ(QFileInfo(lockFile).isSymLink(), !folder);
        // Creating a file through the link would have made its target.
        EXPECT_FALSE(fileExists(program.file(QStringLiteral("gone"))));
    }
}

TEST(Startup, SettingsThatCannotBeReadAreNamedAndNeverBlameThePassword) {
    // Chinese characters have different bytes in UTF-8 and GBK, so a file read in the wrong
    // encoding would yield another password.
    const QString password = QStringLiteral("燃气 7391");
    struct Case {
        const char* name;
        QByteArray peizi; // empty: peizi.ini is a folder
        bool starts;
        QString named; // the file the warning names
    };
    // Ends without a line break, so that a case can add an ending of its own.
    const QString peiziLines = QStringLiteral("[ys1]\r\nys1=255\r\n[jmkl]\r\njmkl=") + password;
    // The first two are unusual but readable: a byte order mark, and lines that end in a blank and
    // a bare LF. In the third the jmkl entry stands outside its section, so no password is found
    // and the warning names daik.kvr. In the last two peizi.ini itself cannot be used and is the
    // file named.
    const Case cases[] = {
        {"UTF-8 saved by Notepad",
         "\xEF\xBB\xBF" + (peiziLines + QStringLiteral("\r\n")).toUtf8(),
         true,
         {}},
        {"LF and blanks",
         toGbk(QString(peiziLines).replace(QStringLiteral("\r\n"), QStringLiteral(" \n"))),
         true,
         {}},
        {"no [jmkl] header", toGbk(QStringLiteral("jmkl=") + password), false,
         QStringLiteral("daik.kvr")},
        {"a NUL byte", toGbk(peiziLines) + QByteArray(4, '\0'), false, QStringLiteral("peizi.ini")},
        {"a folder", {}, false, QStringLiteral("peizi.ini")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder program;
        const QString ini = program.file(QStringLiteral("peizi.ini"));
        // The table is written while peizi.ini holds the good password; only then is the file
        // replaced by the case's form. So the cases differ in the reading of the settings alone.
        ASSERT_TRUE(iniWrite(ini, QStringLiteral("jmkl"), QStringLiteral("jmkl"), password));
        program.writeUsersTable(test::withPasswords(QStringLiteral("甲")));
        ASSERT_TRUE(removeFile(ini));
        if (c.peizi.isEmpty())
            ASSERT_TRUE(QDir().mkdir(ini));
        else
            ASSERT_TRUE(writeFileAtomic(ini, c.peizi));
        TempFolder lockFolder;
        InstanceLock lock(lockFolder.file(QStringLiteral("veltrane.lock")));
        ScriptedDialogs dialogs;

        ASSERT_EQ(startProgram(program.session, lock, dialogs),
                  c.starts ? StartupResult::ShowLogin : StartupResult::End);
        if (c.starts) {
            EXPECT_TRUE(dialogs.calls().isEmpty());
            // The colour comes from another section than the password, so more than the password
            // was understood.
            EXPECT_EQ(program.session.backgroundColour, 255);
            // The good password is taken.
            LoginBoxes boxes;
            boxes.password = QStringLiteral("甲");
            EXPECT_EQ(loginOk(program.session, boxes, dialogs, FixedClock()),
                      LoginOutcome::OpenMainWindow);
            EXPECT_TRUE(dialogs.texts(Kind::Warn).isEmpty());
            continue;
        }
        ASSERT_EQ(dialogs.calls().size(), 1);
        EXPECT_EQ(dialogs.calls().at(0).kind, Kind::Warn);
        // The message shows the path in the platform's form, so the expected path is converted
        // before the comparison.
        EXPECT_TRUE(
            dialogs.calls().at(0).text.contains(QDir::toNativeSeparators(program.file(c.named))))
            << dialogs.calls().at(0).text.toStdString();
        // A text about a wrong password would mislead the user when it is a file that failed.
        EXPECT_FALSE(dialogs.calls().at(0).text.contains(QStringLiteral("密码不对")));
        EXPECT_FALSE(program.session.engine.isOpen(kUsersAlias));
        EXPECT_TRUE(program.usersTableSealed()); // left as it was
    }
}

TEST(Startup, FinishesAnInterruptedRestoreBeforeOpeningTheUsersTable) {
    ProgramFolder backedUp;
    UsersValues values;
    // The two unit names tell the tables apart: the caption at the end shows which one was opened.
    values.unitName = QStringLiteral("恢复后的站");
    backedUp.writeUsersTable(values);
    const QString archive = backedUp.file(QStringLiteral("a.bf"));
    ASSERT_TRUE(writeBackupArchive(backedUp.path(), archive));

    ProgramFolder program;
    values.unitName = QStringLiteral("恢复前的站");
    program.writeUsersTable(values);
    // The restore dies after its intent is written and the first member renamed.
    setRestoreStepHook([](int step) { return step != 4; });
    // The result is not looked at: the hook stops the restore on purpose, and the intent file
    // checked below proves that it stopped halfway.
    readBackupArchive(archive, program.path(), {});
    // The hook is not tied to one restore, so left in place it would also stop the one that
    // startProgram has to finish.
    setRestoreStepHook({});
    ASSERT_TRUE(fileExists(program.file(kRestoreIntentFile)));

    TempFolder lockFolder;
    InstanceLock lock(lockFolder.file(QStringLiteral("veltrane.lock")));
    ScriptedDialogs dialogs;
    ASSERT_EQ(startProgram(program.session, lock, dialogs), StartupResult::ShowLogin);
    EXPECT_FALSE(fileExists(program.file(kRestoreIntentFile)));
    // The name from the archive and not the earlier one: the restore is carried forward, not
    // undone.
    EXPECT_EQ(loginCaption(program.session), QStringLiteral("恢复后的站Veltrane"));
}

TEST(Startup, ALockThatCannotBeMadeLeavesTheRunUnguarded) {
    ProgramFolder program;
    program.writeUsersTable({});
    // The folder does not exist, so the lock file cannot be created. Unlike the lock in the
    // program folder this one may fail: the start goes on without it and without a message.
    InstanceLock lock(program.file(QStringLiteral("no such folder/veltrane.lock")));
    ScriptedDialogs dialogs;

    EXPECT_EQ(startProgram(program.session, lock, dialogs), StartupResult::ShowLogin);
    EXPECT_FALSE(lock.guarded());
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST(Startup, FirstRunAsksTheTermsOfUse) {
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        // No users table is written, and that is what makes this a first run.
        ProgramFolder program;
        TempFolder lockFolder;
        InstanceLock lock(lockFolder.file(QStringLiteral("veltrane.lock")));
        ScriptedDialogs dialogs;
        // The answer is given in advance, because the question comes up inside startProgram.
        agree ? dialogs.answerYes() : dialogs.answerNo();

        EXPECT_EQ(startProgram(program.session, lock, dialogs),
                  agree ? StartupResult::ShowLogin : StartupResult::End);
        // At least one call must exist before at(0) is used; how many there are depends on the
        // answer.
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
    // With a users table in place neither the terms nor the first-use message may appear.
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_TRUE(program.session.engine.isOpen(kUsersAlias));
    EXPECT_EQ(loginCaption(program.session), QStringLiteral("城关燃气站Veltrane"));
}

TEST(Startup, AnEmptyUnitNameKeepsTheStoredCaption) {
    ProgramFolder program;
    // The default values have an empty unit name, which counts as none, so the caption is the same
    // as on a first run.
    program.writeUsersTable({});
    program.start();
    EXPECT_EQ(loginCaption(program.session), QStringLiteral("Veltrane2008.9.8"));
}

TEST(Startup, ColoursComeFromTheConfigurationWithDefaults) {
    struct Case {
        QString ys1, ys2; // empty = not written
        int background, text;
    };
    // Without a configuration the background is 0 and the text 16777215; with one, both numbers
    // are taken as written.
    const Case cases[] = {
        {{}, {}, 0, 16777215},
        {QStringLiteral("255"), QStringLiteral("65280"), 255, 65280},
    };
    for (const Case& test : cases) {
        ProgramFolder program;
        program.writeUsersTable({});
        const QString ini = program.file(QStringLiteral("peizi.ini"));
        // Both entries are written or neither. ys1 alone decides, so a case cannot set only ys2.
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

} // namespace
} // namespace vt
