/*
 * Runs the program's shutdown against a temporary program folder and checks what remains on disk,
 * in the session and in the record of scripted dialogs. The tests build a RunningProgram, queue
 * the clerk's answers where a question is expected, call closingProcedure with a fixed clock and
 * then inspect the result. Order matters in those checks: the close leaves the ledger enciphered,
 * and opening it again deciphers it in place, so whatever looks at the sealed files has to come
 * first.
 */
#include "backup/backup_archive.h"
#include "backup/closing_procedure.h"
#include "platform/cipher.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "store/customer_ledger.h"
#include "store/users_table.h"
#include "support/fixed_clock.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace vt {
namespace {

using test::TempFolder;
using Kind = ScriptedDialogs::Kind;

const QString kEarlierLog = QStringLiteral("管理员登录    2008年9月8日8时0分0秒\r\n");
// Differs from the "old sxk" already in the folder, so the content of sxk after a close tells
// whether the tree was written.
const QByteArray kTree("village tree content");

// A program folder in the middle of a run: the ledger open with three customers, the other
// member files, the list tables, a history scratch folder and the log text of the run.
struct RunningProgram {
    // Declared before session and therefore destroyed after it: the folder outlives the engine
    // that has files open in it.
    TempFolder folder;
    Session session;

    RunningProgram() {
        session.programFolder = folder.path();
        session.logText = kEarlierLog;
        EXPECT_TRUE(createLedger(folder.file(kLedgerFile)));
        EXPECT_TRUE(openLedger(session.engine, folder.path()));
        // The order fixes the record numbers the tests rely on: 张三 is 1, 李四 is 2 and 王五 is 3.
        for (const char* name : {"张三", "李四", "王五"})
            EXPECT_TRUE(session.engine.append({{ledger::用户名称, QString::fromUtf8(name)}}));
        // Each file holds "old " plus its own name, so a file that was swapped or rewritten is
        // noticed. 日志.txt is left out because the log so far exists only in session.logText.
        for (const char* name : {"daik.kvr", "daik.edt", "pz.ini", "peizi.ini", "编号.txt", "sxk"})
            EXPECT_TRUE(writeFileAtomic(file(name), QByteArray("old ") + name));
        for (const char* table : {"qd.kvr", "qd1.kvr", "qd2.kvr"})
            EXPECT_TRUE(TableEngine::create(file(table), {{QStringLiteral("用户名称")}}));
        // The nested folder means that temp can only disappear if it is removed with everything
        // below it.
        EXPECT_TRUE(QDir().mkpath(file("temp/sub")));
        EXPECT_TRUE(writeFileAtomic(file("temp/xdgj.kvr"), "viewed ledger"));
    }

    QString file(const char* name) const { return folder.file(QString::fromUtf8(name)); }
    bool exists(const char* name) const { return QFileInfo::exists(file(name)); }
    QByteArray bytes(const char* name) const {
        // The marker keeps an absent file from comparing equal to an empty one.
        return readWholeFile(file(name)).value_or(QByteArray("<missing>"));
    }
    QString logFile() const { return fromGbk(bytes("日志.txt")); }

    // The ledger as the next run sees it: deciphered and opened.
    TableEngine& reopen() {
        // This deciphers the files in the program folder itself, so call it after any isEnciphered
        // check.
        EXPECT_TRUE(openLedger(session.engine, folder.path()));
        return session.engine;
    }
};

// The end state shared by a normal close and one in history mode. The log must keep its earlier
// text and end with the exit line, and the session's copy must match the file.
void expectClosedDown(const RunningProgram& p, const QString& exitLine) {
    EXPECT_TRUE(p.logFile().startsWith(kEarlierLog));
    EXPECT_TRUE(p.logFile().endsWith(exitLine));
    EXPECT_EQ(p.session.logText, p.logFile());
    for (const char* gone :
         {"qd.kvr", "qd.edt", "qd1.kvr", "qd1.edt", "qd2.kvr", "qd2.edt", "temp"})
        EXPECT_FALSE(p.exists(gone)) << gone;
    EXPECT_TRUE(isEnciphered(p.file("xdgj.kvr")));
    EXPECT_TRUE(isEnciphered(p.file("xdgj.edt")));
    EXPECT_TRUE(p.session.closingDone);
}

TEST(ClosingProcedure, DailyArchiveIsOfferedInNormalModeOnly) {
    const QString archive = QStringLiteral("9/2008年9月8日.bf");
    struct Case {
        const char* name;
        bool yes;
        bool historyMode;
        // Without a value there is no tree to save, and sxk keeps its old content.
        std::optional<QByteArray> tree;
        bool asked;
        bool archived;
        QByteArray sxk; // after the close
    };
    // Declining the archive still saves the tree, whereas history mode saves neither. That last
    // case queues a yes which must stay unused, since no question is asked.
    const Case cases[] = {
        {"yes", true, false, kTree, true, true, kTree},
        {"yes, tree without items", true, false, std::nullopt, true, true, "old sxk"},
        {"no", false, false, kTree, true, false, kTree},
        {"history mode", true, true, kTree, false, false, "old sxk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningProgram p;
        // A viewed backup name is all that sets the history case apart from a normal run.
        if (c.historyMode)
            p.session.viewedBackupName = QStringLiteral("2008年9月7日.bf");
        ScriptedDialogs dialogs;
        c.yes ? dialogs.answerYes() : dialogs.answerNo();

        closingProcedure(p.session, false, c.tree, dialogs, FixedClock());

        // The default FixedClock stands at 14:05:09, and the parts are written without leading
        // zeros: 5分9秒.
        const QString exitLine = QStringLiteral("退出系统    2008年9月8日14时5分9秒\r\n");
        expectClosedDown(p, exitLine);
        EXPECT_EQ(p.bytes("sxk"), c.sxk);
        EXPECT_EQ(dialogs.texts(Kind::AskYesNo).size(), c.asked ? 1 : 0);
        // The farewell follows the question whether the answer was yes or no.
        EXPECT_EQ(dialogs.texts(Kind::Inform),
                  c.asked ? QStringList{QStringLiteral("为了数据安全请别忘了用U盘做好备份,再见")}
                          : QStringList());
        EXPECT_TRUE(dialogs.texts(Kind::Warn).isEmpty());
        EXPECT_EQ(QFileInfo::exists(p.folder.file(archive)), c.archived);
        EXPECT_EQ(p.exists("您最后一次备份数据时间.txt"), c.archived);
        if (c.asked) {
            EXPECT_EQ(dialogs.calls()[0].text,
                      QStringLiteral("系统将要为您的当前数据进行备份,并保存(如您今天已经备份将会被"
                                     "覆盖)在今天日期为名的压缩文件中,您确定要备份吗?"));
            EXPECT_EQ(dialogs.calls()[0].title, QStringLiteral("提醒询问："));
        }
        if (!c.archived)
            continue;

        // The archive holds the closing state: the plain ledger, the log with the exit line and
        // the tree. It is the only file of the month folder, and nothing is left beside it.
        EXPECT_EQ(QDir(p.file("9")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("2008年9月8日.bf")});
        EXPECT_FALSE(p.exists("2008年9月8日.bf"));
        const auto members = unpackArchive(readWholeFile(p.folder.file(archive)).value());
        ASSERT_TRUE(members.has_value());
        EXPECT_EQ((*members)[0], "old daik.kvr");
        EXPECT_EQ((*members)[6], "old 编号.txt");
        // Equality with the final log file means the exit line has to be logged before the archive
        // is packed.
        EXPECT_EQ((*members)[7], p.bytes("日志.txt"));
        EXPECT_EQ((*members)[8], c.sxk);
        // The archive carries the ledger plain while the folder's copy is sealed by now, so the
        // copy is deciphered before the bytes are compared.
        ASSERT_TRUE(decipherLedgerFiles(p.folder.path()));
        EXPECT_EQ((*members)[2], p.bytes("xdgj.kvr"));
        EXPECT_EQ((*members)[3], p.bytes("xdgj.edt"));
        EXPECT_EQ(fromGbk(p.bytes("您最后一次备份数据时间.txt")),
                  QStringLiteral("2008年9月8日14时5分9秒 已保存在以该日期为名称的压缩文件中请"
                                 "到名为9的文件夹中查找"));
    }
}

// The folder is named by the month number alone and the year appears only in the file name: 31
// December 2010 gives 12/2010年12月31日.bf.
TEST(ClosingProcedure, ArchiveGoesIntoTheFolderOfItsMonth) {
    RunningProgram p;
    ScriptedDialogs dialogs;
    dialogs.answerYes();
    closingProcedure(p.session, false, kTree, dialogs,
                     FixedClock(QDateTime(QDate(2010, 12, 31), QTime(23, 0, 0))));
    EXPECT_TRUE(QFileInfo(p.file("12/2010年12月31日.bf")).isFile());
    EXPECT_EQ(fromGbk(p.bytes("您最后一次备份数据时间.txt")),
              QStringLiteral("2010年12月31日23时0分0秒 已保存在以该日期为名称的压缩文件中请到名"
                             "为12的文件夹中查找"));
    EXPECT_TRUE(p.logFile().endsWith(QStringLiteral("退出系统    2010年12月31日23时0分0秒\r\n")));
}

TEST(ClosingProcedure, SecondArchiveOfTheDayReplacesTheFirst) {
    RunningProgram p;
    FixedClock clock;
    ScriptedDialogs first;
    first.answerYes();
    closingProcedure(p.session, false, kTree, first, clock);

    // The next run of the same day adds a customer and closes again.
    Session next;
    // A fresh Session stands for the new run, because the first one is already marked as closed.
    // It takes its log from the file, so the second close adds to the first one's text.
    next.programFolder = p.folder.path();
    next.logText = p.logFile();
    ASSERT_TRUE(openLedger(next.engine, next.programFolder));
    ASSERT_TRUE(next.engine.append({{ledger::用户名称, QStringLiteral("赵六")}}));
    // One hour on is 15:05:09 of the same day, so the archive gets the same name as the first.
    clock.advanceSeconds(3600);
    ScriptedDialogs second;
    second.answerYes();
    closingProcedure(next, false, QByteArray("later tree"), second, clock);

    EXPECT_EQ(QDir(p.file("9")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("2008年9月8日.bf")});
    ASSERT_TRUE(
        readBackupArchive(p.file("9/2008年9月8日.bf"), p.folder.path(), QStringLiteral("check")));
    // One exit line from each close, which only the second archive can contain.
    EXPECT_EQ(fromGbk(p.bytes("check/日志.txt")).count(QStringLiteral("退出系统")), 2);
    EXPECT_EQ(p.bytes("check/sxk"), "later tree");
    TableEngine viewed;
    // Opened directly, with no deciphering step, so the archived ledger must be plain. The three
    // original customers and 赵六 make four.
    ASSERT_TRUE(viewed.open(p.file("check/xdgj.kvr"), kLedgerAlias));
    EXPECT_EQ(viewed.recordCount(), 4);
    EXPECT_TRUE(fromGbk(p.bytes("您最后一次备份数据时间.txt"))
                    .startsWith(QStringLiteral("2008年9月8日15时5分9秒")));
}

TEST(ClosingProcedure, PacksOnlyWhenLeftThroughTheCloseCommand) {
    for (const bool viaCloseCommand : {true, false}) {
        SCOPED_TRACE(viaCloseCommand);
        RunningProgram p;
        p.session.engine.goTo(2);
        // Marking only flags the record; it stays in the table until a pack removes it.
        ASSERT_TRUE(p.session.engine.markDeleted());
        ScriptedDialogs dialogs;
        dialogs.answerNo();
        closingProcedure(p.session, viaCloseCommand, kTree, dialogs, FixedClock());

        TableEngine& engine = p.reopen();
        // With the pack, three records become two and 王五 moves up to number 2. Without it, number
        // 2 is still 李四 and still marked as deleted.
        EXPECT_EQ(engine.recordCount(), viaCloseCommand ? 2 : 3);
        engine.goTo(2);
        EXPECT_EQ(engine.read(ledger::用户名称).toString(),
                  viaCloseCommand ? QStringLiteral("王五") : QStringLiteral("李四"));
        EXPECT_EQ(engine.isDeleted(), !viaCloseCommand);
    }
}

TEST(ClosingProcedure, HistoryModeLeavesTheViewedCopyAndEnciphersTheProgramFoldersLedger) {
    RunningProgram p;
    // View history has the unpacked copy open as the ledger.
    p.session.engine.closeAll();
    ASSERT_TRUE(copyFile(p.file("xdgj.kvr"), p.file("temp/xdgj.kvr")));
    ASSERT_TRUE(copyFile(p.file("xdgj.edt"), p.file("temp/xdgj.edt")));
    // The copy is opened under the ledger's own alias, so the alias alone does not tell it from
    // the program folder's ledger.
    ASSERT_TRUE(p.session.engine.open(p.file("temp/xdgj.kvr"), kLedgerAlias));
    p.session.viewedBackupName = QStringLiteral("2008年9月1日.bf");
    ScriptedDialogs dialogs;

    closingProcedure(p.session, true, kTree, dialogs, FixedClock());

    // No question and no farewell appear, even though the run is left through the close command.
    EXPECT_TRUE(dialogs.calls().isEmpty());
    expectClosedDown(p, QStringLiteral("退出系统    2008年9月8日14时5分9秒\r\n"));
    EXPECT_FALSE(p.exists("9"));
    EXPECT_EQ(p.reopen().recordCount(), 3);
}

TEST(ClosingProcedure, SealsTheUsersTableThatTheFirstLoginLeftPlain) {
    RunningProgram p;
    // The placeholder files are not real tables and have to make way for the one created next.
    ASSERT_TRUE(removeFile(p.file("daik.kvr")));
    ASSERT_TRUE(removeFile(p.file("daik.edt")));
    // The first login makes the users table and keeps it open, plain, for the run.
    ASSERT_TRUE(createUsersTable(p.session.engine, p.folder.path()));
    ASSERT_TRUE(p.session.engine.modify({{users::b, QStringLiteral("城关站")}}));
    ASSERT_TRUE(p.session.engine.setCurrent(kLedgerAlias)); // the main window made the ledger
    ScriptedDialogs dialogs;
    dialogs.answerNo();

    closingProcedure(p.session, true, kTree, dialogs, FixedClock());

    EXPECT_TRUE(dialogs.texts(Kind::Warn).isEmpty());
    EXPECT_TRUE(isEnciphered(p.file("daik.kvr")));
    EXPECT_TRUE(isEnciphered(p.file("daik.edt")));
    TableEngine next;
    // Reading the changed value back shows that the edit made during the run reached the sealed
    // file.
    ASSERT_TRUE(openUsersTable(next, p.folder.path()));
    EXPECT_EQ(next.read(users::b).toString(), QStringLiteral("城关站"));
}

TEST(ClosingProcedure, DataThatCannotBeSealedIsToldToTheClerk) {
    RunningProgram p;
    // The at-rest password cannot be read: nothing can be enciphered.
    ASSERT_TRUE(removeFile(p.file("peizi.ini")));
    // A folder under the file's name exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkdir(p.file("peizi.ini")));
    ScriptedDialogs dialogs;
    dialogs.answerNo();

    closingProcedure(p.session, true, kTree, dialogs, FixedClock());

    const QStringList warnings = dialogs.texts(Kind::Warn);
    // One warning covers the whole failure, and it names the path that could not be read.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.at(0).startsWith(kNotSealedMessage));
    EXPECT_TRUE(warnings.at(0).contains(QDir::toNativeSeparators(p.file("peizi.ini"))))
        << warnings.at(0).toStdString();
    for (const char* name : {"xdgj.kvr", "xdgj.edt", "daik.kvr", "daik.edt"})
        EXPECT_FALSE(isEnciphered(p.file(name))) << name;
    EXPECT_EQ(p.bytes("daik.kvr"), "old daik.kvr");
}

TEST(ClosingProcedure, RunsOncePerRun) {
    RunningProgram p;
    ScriptedDialogs dialogs;
    // The second yes is there so that a repeated close would get its answer and show up as another
    // archive.
    dialogs.answerYes().answerYes();
    closingProcedure(p.session, true, kTree, dialogs, FixedClock());
    const QByteArray ledger = p.bytes("xdgj.kvr");
    const QByteArray log = p.bytes("日志.txt");

    // On another day a second archive would have its own name instead of hiding behind the first.
    FixedClock later(QDateTime(QDate(2008, 9, 9), QTime(8, 0, 0)));
    closingProcedure(p.session, false, kTree, dialogs, later);

    EXPECT_EQ(dialogs.calls().size(), 2); // the question and the farewell of the first call
    // Enciphering the ledger again would change these bytes.
    EXPECT_EQ(p.bytes("xdgj.kvr"), ledger);
    EXPECT_EQ(p.bytes("日志.txt"), log);
    EXPECT_EQ(p.session.logText.count(QStringLiteral("退出系统")), 1);
    EXPECT_FALSE(p.exists("9/2008年9月9日.bf"));
    // Enciphered once: one decipher gives a ledger that opens.
    EXPECT_EQ(p.reopen().recordCount(), 3);
}

} // namespace
} // namespace vt
