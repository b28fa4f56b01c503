/*
 * Exercises the table engine on a pair of files, a table and its companion, from plain reads and
 * moves up to locks, crashes and damaged files. Calls act on the current record of the current
 * table, so the tests first open or choose a table, then move, then read or write. A write outside
 * a step is committed at once; beginStep groups several until commitStep or rollbackStep. Many
 * tests close and reopen the pair, or use a second engine, to tell what reached the disk from what
 * the engine merely remembers.
 */
#include "platform/dates.h"
#include "store/record_table.h"
#include "store/table_test_support.h"
#include "support/failing_vfs.h"
#include "support/lock_probe.h"
#include "support/temp_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace vt {
namespace {

using test::names;
using test::namesOf;
using test::sampleFields;

// Each test gets a fresh folder with an empty pair in it. The pair is created but not opened, so a
// test opens it by openTable when it is ready. The folder is declared before the engine and
// therefore outlives it, as members are destroyed in reverse order.
class RecordTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TableEngine::create(path, sampleFields())); }

    void openTable(const QString& alias = QStringLiteral("t")) {
        ASSERT_TRUE(engine.open(path, alias));
    }
    // Drops what the engine holds in memory, so later reads come from the files. The table then
    // stands at its first record, whatever the position was before.
    void reopen() {
        engine.closeAll();
        openTable();
    }
    // Records named "r1".."rN", 用户欠费 = i.
    void appendNamed(int count) {
        // Each append makes its record current, so the table is left standing on the last one.
        // Tests that need another record must move there themselves.
        for (int i = 1; i <= count; ++i)
            ASSERT_TRUE(engine.append({{1, QStringLiteral("r%1").arg(i)}, {2, double(i)}}));
    }

    test::TempFolder folder;
    QString path = folder.file(QStringLiteral("xdgj.kvr"));
    TableEngine engine;
};

TEST_F(RecordTableTest, EmptyTableIsAtStartAndAtEndWithEmptyValues) {
    openTable();
    EXPECT_EQ(engine.recordCount(), 0);
    EXPECT_EQ(engine.fieldCount(), 7);
    engine.first();
    // With no record, start and end hold together, and first or skip cannot change that.
    EXPECT_TRUE(engine.atStart());
    EXPECT_TRUE(engine.atEnd());
    // Reading off a record is no error: it gives the empty value of the field's type, with dayZero
    // standing for an empty date. Writing there is refused.
    EXPECT_EQ(engine.read(1), QVariant(QString()));
    EXPECT_EQ(engine.read(2), QVariant(0.0));
    EXPECT_EQ(engine.read(QStringLiteral("本次日")).toDateTime(), dayZero());
    EXPECT_EQ(engine.readMemo(6), QString());
    EXPECT_FALSE(engine.modify({{1, QStringLiteral("x")}}));
    EXPECT_FALSE(engine.appendMemo(6, {QStringLiteral("x")}));
    EXPECT_FALSE(engine.markDeleted());
    engine.skip(-1);
    EXPECT_TRUE(engine.atStart());
    EXPECT_TRUE(engine.atEnd());
    EXPECT_TRUE(engine.pack());
}

TEST_F(RecordTableTest, FieldListIsKept) {
    openTable();
    EXPECT_EQ(engine.fields().size(), sampleFields().size());
    // Positions count from 1 while the list counts from 0, hence the i - 1.
    for (int i = 1; i <= engine.fieldCount(); ++i) {
        EXPECT_EQ(engine.field(i).name, sampleFields().at(i - 1).name);
        EXPECT_EQ(engine.field(i).type, sampleFields().at(i - 1).type);
        EXPECT_EQ(engine.fieldPosition(sampleFields().at(i - 1).name), i);
    }
    EXPECT_EQ(engine.field(7).width, 20);
    // Position 8 is one past the seven fields: its name is empty and its value an invalid
    // QVariant. An unknown name has position 0, which is never a field.
    EXPECT_EQ(engine.fieldName(8), QString());
    EXPECT_EQ(engine.fieldPosition(QStringLiteral("没有")), 0);
    EXPECT_FALSE(engine.read(8).isValid());
}

TEST_F(RecordTableTest, TypedValuesSurviveReopen) {
    openTable();
    const QDateTime read(QDate(2008, 9, 8), QTime(14, 5, 9));
    // The text takes one byte for the letter and two for each of ten Chinese characters, 21 in
    // all. It is cut to what fits in 20 bytes without splitting a character, so the letter and
    // nine characters remain, 19 bytes. The second record's ten characters fill the 20 exactly and
    // stay whole.
    ASSERT_TRUE(engine.append({{1, QStringLiteral("a张三李四王五赵六钱七")},
                               {2, 1234.56},
                               {3, 2.35},
                               {4, -300},
                               {5, read},
                               {6, QStringLiteral("首次")},
                               {7, QByteArray("pass\0word", 9)}}));
    ASSERT_TRUE(engine.append({{1, QStringLiteral("十个汉字正好二十字节")}}));
    reopen();
    EXPECT_EQ(engine.recordNumber(), 1);
    EXPECT_EQ(engine.read(1), QVariant(QStringLiteral("a张三李四王五赵六钱")));
    EXPECT_EQ(engine.read(2), QVariant(1234.56));
    // Field 3 holds a float: 2.35 goes in as a double and comes back in the nearer precision, so
    // it is compared with 2.35f.
    EXPECT_EQ(engine.read(3), QVariant(2.35f));
    EXPECT_EQ(engine.read(4), QVariant(-300));
    EXPECT_EQ(engine.read(5), QVariant(read));
    EXPECT_EQ(engine.read(6), QVariant(QStringLiteral("首次")));
    EXPECT_EQ(engine.read(7), QVariant(QByteArray("pass\0word", 9)));
    engine.skip();
    // trailing positions left out stay empty
    EXPECT_EQ(engine.read(1), QVariant(QStringLiteral("十个汉字正好二十字节")));
    EXPECT_EQ(engine.read(2), QVariant(0.0));
    EXPECT_EQ(engine.read(3), QVariant(0.0f));
    EXPECT_EQ(engine.read(4), QVariant(0));
    EXPECT_EQ(engine.read(5), QVariant(dayZero()));
    EXPECT_EQ(engine.read(7), QVariant(QByteArray()));
    engine.skip();
    EXPECT_TRUE(engine.atEnd());
    EXPECT_EQ(engine.read(1), QVariant(QString()));
}

TEST_F(RecordTableTest, MovesByRecordNumber) {
    openTable();
    appendNamed(5);
    EXPECT_EQ(engine.recordNumber(), 5); // an appended record becomes current
    struct Move {
        std::function<void()> move;
        int number;
        bool atStart, atEnd;
    };
    // The moves run one after another, each from where the last one ended. A move that overshoots
    // stops one place outside the records: from 4, skip(5) stands at 6 and not at 9, so skip(-2)
    // then comes back to 4. In the same way skip(-10) and goTo(-1) both end at 0.
    const Move moves[] = {
        {[&] { engine.first(); }, 1, false, false},  {[&] { engine.skip(); }, 2, false, false},
        {[&] { engine.skip(2); }, 4, false, false},  {[&] { engine.skip(5); }, 6, false, true},
        {[&] { engine.skip(-2); }, 4, false, false}, {[&] { engine.skip(-10); }, 0, true, false},
        {[&] { engine.goTo(3); }, 3, false, false},  {[&] { engine.goTo(99); }, 6, false, true},
        {[&] { engine.goTo(-1); }, 0, true, false},  {[&] { engine.goTo(5); }, 5, false, false},
    };
    for (const Move& m : moves) {
        m.move();
        EXPECT_EQ(engine.recordNumber(), m.number);
        EXPECT_EQ(engine.atStart(), m.atStart) << m.number;
        EXPECT_EQ(engine.atEnd(), m.atEnd) << m.number;
        const bool onRecord = m.number >= 1 && m.number <= 5;
        EXPECT_EQ(engine.read(1).toString(),
                  onRecord ? QStringLiteral("r%1").arg(m.number) : QString());
    }
    EXPECT_EQ(namesOf(engine), names({"r1", "r2", "r3", "r4", "r5"}));
}

TEST_F(RecordTableTest, ReadsAnyFieldsInAnyOrderDuringAScan) {
    openTable();
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(
            engine.append({{1, QStringLiteral("r%1").arg(i)}, {2, double(i)}, {4, i * 10}}));
    // each record reads another set of fields, so the scan keeps widening its cursor
    const QList<QList<int>> reads = {{1}, {2}, {4, 1}, {1, 2, 4}, {4}, {2, 1}};
    int number = 0;
    for (engine.first(); !engine.atEnd(); engine.skip()) {
        ++number;
        for (int position : reads.at(number - 1)) {
            // The three fields hold different values for one record, 3, 30 and "r3" for the third,
            // so a value taken from the wrong column or the wrong record is noticed.
            const QVariant expected = position == 1   ? QVariant(QStringLiteral("r%1").arg(number))
                                      : position == 2 ? QVariant(double(number))
                                                      : QVariant(number * 10);
            EXPECT_EQ(engine.read(position), expected) << number << " " << position;
        }
    }
    EXPECT_EQ(number, 6);
    // Going backwards by number after the scan must not depend on the forward order in which the
    // scan read.
    for (int back = 6; back >= 1; --back) {
        engine.goTo(back);
        EXPECT_EQ(engine.read(4).toInt(), back * 10);
    }
}

TEST_F(RecordTableTest, ScanSeesWritesMadeDuringIt) {
    openTable();
    appendNamed(4);
    for (engine.first(); !engine.atEnd(); engine.skip()) {
        const double owed = engine.read(2).toDouble();
        // Writes to the very record the scan stands on. The read after it must give the new value
        // and not the one already fetched, and skip must still go on to the next record.
        ASSERT_TRUE(engine.write(2, owed * 10));
        EXPECT_EQ(engine.read(2).toDouble(), owed * 10);
    }
    // Records visited earlier are looked at again from outside the scan: 3 became 30 and 1 became
    // 10, each multiplied once.
    engine.goTo(3);
    EXPECT_EQ(engine.read(2).toDouble(), 30.0);
    engine.goTo(1);
    EXPECT_EQ(engine.read(2).toDouble(), 10.0);
}

TEST_F(RecordTableTest, ModifyWritesTheGivenFieldsOnlyAndCommitsAtOnce) {
    openTable();
    ASSERT_TRUE(engine.append({{1, QStringLiteral("张三")}, {2, 10.0}, {4, 5}}));
    ASSERT_TRUE(engine.modify({{2, 25.5}, {4, 7}}));
    ASSERT_TRUE(engine.write(3, 1.5));
    // An empty change succeeds and does nothing, unlike a refused one.
    EXPECT_TRUE(engine.modify({}));

    // a refused change writes nothing of what it carries
    const FieldValues refused[] = {
        {{2, 99.0}, {4, 40000}},
        {{2, 99.0}, {8, 1}},
        {{0, 1}},
        {{5, QStringLiteral("not a date")}},
    };
    // 40000 does not fit field 4, positions 8 and 0 lie outside 1 to 7, and the last value is no
    // date. The first two put a valid 99.0 ahead of the bad value, so a change written halfway
    // would show below as 99 instead of 25.5.
    for (const FieldValues& values : refused)
        EXPECT_FALSE(engine.modify(values));

    // another engine on the same pair only sees committed data
    engine.closeAll();
    // The first engine has to be closed before this, as a pair can be open only once.
    TableEngine other;
    ASSERT_TRUE(other.open(path, QStringLiteral("t")));
    EXPECT_EQ(other.read(1).toString(), QStringLiteral("张三"));
    EXPECT_EQ(other.read(2).toDouble(), 25.5);
    EXPECT_EQ(other.read(3).toFloat(), 1.5f);
    EXPECT_EQ(other.read(4).toInt(), 7);
    // Looked at while the pair is still open as well as after the close: a committed change leaves
    // no journal in either state.
    EXPECT_TRUE(test::journalsIn(folder.path()).isEmpty());
    other.closeAll();
    EXPECT_TRUE(test::journalsIn(folder.path()).isEmpty());
}

TEST_F(RecordTableTest, MemosAppendAndSurviveReopen) {
    openTable();
    appendNamed(2);
    engine.first();
    const QString longText = QString(60000, QChar(0x6c14)); // 120 KB in GB18030
    ASSERT_TRUE(engine.appendMemo(6, {QStringLiteral("2008年9月8日交费50元\r\n")}));
    // The pieces are joined with nothing between them, so line breaks have to be part of the text
    // passed in.
    ASSERT_TRUE(engine.appendMemo(6, {QStringLiteral("二"), QStringLiteral("三\r\n")}));
    ASSERT_TRUE(engine.appendMemo(6, {longText}));
    // Nothing to append counts as success, but a field that is no memo is refused even with text
    // to add.
    EXPECT_TRUE(engine.appendMemo(6, {}));
    EXPECT_FALSE(engine.appendMemo(1, {QStringLiteral("x")})); // not a memo field
    engine.skip();
    ASSERT_TRUE(engine.appendMemo(6, {QStringLiteral("第二条")}));
    reopen();
    // The long text must come back whole behind the short ones, and the second record's memo must
    // not mix with it.
    EXPECT_EQ(engine.readMemo(6), QStringLiteral("2008年9月8日交费50元\r\n二三\r\n") + longText);
    EXPECT_EQ(engine.read(6).toString(), engine.readMemo(6));
    EXPECT_EQ(engine.readMemo(1), QString());
    engine.skip();
    EXPECT_EQ(engine.readMemo(6), QStringLiteral("第二条"));
    // write and modify replace the memo, where appendMemo adds to its end. An empty string clears
    // it, here in one change together with an ordinary field.
    ASSERT_TRUE(engine.write(6, QStringLiteral("换掉")));
    EXPECT_EQ(engine.readMemo(6), QStringLiteral("换掉"));
    ASSERT_TRUE(engine.modify({{1, QStringLiteral("改名")}, {6, QString()}}));
    EXPECT_EQ(engine.readMemo(6), QString());
    EXPECT_EQ(engine.read(1).toString(), QStringLiteral("改名"));
}

TEST_F(RecordTableTest, DeleteMarksKeepNumbersUntilPack) {
    openTable();
    appendNamed(5);
    for (int number : {2, 4}) {
        engine.goTo(number);
        ASSERT_TRUE(engine.appendMemo(6, {QStringLiteral("memo %1").arg(number)}));
        // Marking only sets a flag: the record is still counted, keeps its number and can be read,
        // also after a reopen.
        ASSERT_TRUE(engine.markDeleted());
    }
    engine.goTo(5);
    ASSERT_TRUE(engine.appendMemo(6, {QStringLiteral("memo 5")}));
    reopen();
    EXPECT_EQ(engine.recordCount(), 5);
    EXPECT_EQ(namesOf(engine), names({"r1", "r2", "r3", "r4", "r5"}));
    engine.goTo(4);
    EXPECT_TRUE(engine.isDeleted());
    EXPECT_EQ(engine.read(1).toString(), QStringLiteral("r4"));
    engine.goTo(3);
    EXPECT_FALSE(engine.isDeleted());

    // Only pack removes the marked records and numbers the rest anew: r3 moves from 3 to 2 and r5
    // from 5 to 3. The memo of r5 must follow it to its new number.
    ASSERT_TRUE(engine.pack());
    EXPECT_EQ(engine.recordNumber(), 1);
    EXPECT_EQ(namesOf(engine), names({"r1", "r3", "r5"}));
    reopen();
    EXPECT_EQ(namesOf(engine), names({"r1", "r3", "r5"}));
    engine.goTo(3);
    EXPECT_EQ(engine.readMemo(6), QStringLiteral("memo 5"));
    // the memos of the removed records are gone from the companion
    engine.closeAll();
    // Looks into the companion directly, which has to wait until the engine has closed it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(TableEngine::companionPath(path).toUtf8().constData(), &db,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM memos", -1, &count, nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    // Three memos were written, for records 2, 4 and 5, and the first two went with their records.
    EXPECT_EQ(sqlite3_column_int(count, 0), 1);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

TEST_F(RecordTableTest, RolledBackStepRestoresRecordsAndPosition) {
    openTable();
    appendNamed(3);
    engine.goTo(2);
    ASSERT_TRUE(engine.appendMemo(6, {QStringLiteral("旧")}));

    ASSERT_TRUE(engine.beginStep());
    // Steps do not nest. The refused second call leaves the first step open, as the changes after
    // it are still rolled back together.
    EXPECT_FALSE(engine.beginStep());
    ASSERT_TRUE(engine.modify({{1, QStringLiteral("改")}, {2, 99.0}}));
    ASSERT_TRUE(engine.appendMemo(6, {QStringLiteral("新")}));
    ASSERT_TRUE(engine.markDeleted());
    // Moves the current record to the new one, so the changes to r2 have to come before it.
    ASSERT_TRUE(engine.append({{1, QStringLiteral("r4")}}));
    ASSERT_TRUE(engine.renameField(1, QStringLiteral("名字")));
    ASSERT_TRUE(engine.pack());
    // r2 is gone and r4 has come, so the count is 3 here as it is before and after the step. Only
    // the names checked below tell the two states apart.
    EXPECT_EQ(engine.recordCount(), 3);
    // Stands somewhere other than 2, so that the position found after the rollback must have been
    // restored.
    engine.goTo(3);
    engine.rollbackStep();

    EXPECT_EQ(engine.recordNumber(), 2);
    EXPECT_EQ(engine.recordCount(), 3);
    EXPECT_FALSE(engine.isDeleted());
    EXPECT_EQ(engine.read(1).toString(), QStringLiteral("r2"));
    EXPECT_EQ(engine.read(2).toDouble(), 2.0);
    EXPECT_EQ(engine.readMemo(6), QStringLiteral("旧"));
    // The engine's own field list has to go back too, not only the files, since the rename was
    // already in effect inside the step.
    EXPECT_EQ(engine.fieldPosition(QStringLiteral("用户名称")), 1);
    EXPECT_EQ(namesOf(engine), names({"r1", "r2", "r3"}));
    reopen();
    EXPECT_EQ(namesOf(engine), names({"r1", "r2", "r3"}));
    EXPECT_EQ(engine.fieldName(1), QStringLiteral("用户名称"));
}

TEST_F(RecordTableTest, CommittedStepIsKept) {
    openTable();
    appendNamed(2);
    ASSERT_TRUE(engine.beginStep());
    engine.first();
    ASSERT_TRUE(engine.modify({{2, 50.0}}));
    ASSERT_TRUE(engine.appendMemo(6, {QStringLiteral("交费")}));
    ASSERT_TRUE(engine.append({{1, QStringLiteral("r3")}}));
    EXPECT_FALSE(engine.modify({{4, 70000}})); // a refused change inside leaves the step open
    ASSERT_TRUE(engine.commitStep());
    // The step ended with the commit, so there is none left to commit.
    EXPECT_FALSE(engine.commitStep());
    reopen();
    EXPECT_EQ(namesOf(engine), names({"r1", "r2", "r3"}));
    engine.first();
    EXPECT_EQ(engine.read(2).toDouble(), 50.0);
    EXPECT_EQ(engine.readMemo(6), QStringLiteral("交费"));
}

TEST_F(RecordTableTest, ClosingWithAnOpenStepRollsItBack) {
    openTable();
    appendNamed(1);
    ASSERT_TRUE(engine.beginStep());
    ASSERT_TRUE(engine.append({{1, QStringLiteral("r2")}}));
    engine.close(QStringLiteral("t"));
    // The step went with its table, and a later commit cannot bring it back.
    EXPECT_FALSE(engine.commitStep());
    openTable();
    EXPECT_EQ(namesOf(engine), names({"r1"}));
}

// A two-file step whose COMMIT failed leaves SQLite's super-journal behind once it is rolled
// back; a clean close removes it, as no journal names it any more.
TEST_F(RecordTableTest, ACleanCloseRemovesLeftoverSuperJournals) {
    openTable();
    appendNamed(1);
    // Made after the open and checked before the next one, so it is the close that has to remove
    // it.
    const QString leftover = path + QStringLiteral("-mj0123ABCD");
    QFile file(leftover);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    engine.closeAll();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    openTable();
    EXPECT_EQ(namesOf(engine), names({"r1"}));
}

// The sync right after the commit point of a one-file step fails: SQLite then reports the
// COMMIT failed although the step is on the disk.
TEST_F(RecordTableTest, ACommitThatFailsPastItsCommitPointIsReportedCommitted) {
    openTable();
    appendNamed(2);
    engine.goTo(2);
    {
        // The pair is closed and opened again inside this scope because a SQLite connection keeps
        // the VFS it was opened with; the one opened above would never meet the fault.
        test::FailingVfs failing(test::FailingVfs::Mode::JournalSyncAfterCommitPoint);
        engine.closeAll();
        openTable();
        engine.goTo(2);
        ASSERT_TRUE(engine.beginStep());
        ASSERT_TRUE(engine.append({{1, QStringLiteral("r3")}}));
        // The step counts as committed because its records are on the disk. Answering false would
        // lead the caller to repeat it and append r3 twice.
        EXPECT_TRUE(engine.commitStep());
        EXPECT_GT(test::FailingVfs::failures(), 0); // the fault did strike
        // The memory agrees with the file, and the table goes on working.
        EXPECT_EQ(engine.recordNumber(), 3);
        EXPECT_EQ(namesOf(engine), names({"r1", "r2", "r3"}));
        // Closes the connection while the VFS it uses still exists; the block's end destroys it.
        engine.closeAll();
    }
    openTable();
    EXPECT_EQ(namesOf(engine), names({"r1", "r2", "r3"}));
    // A further step, now without the fault, shows that the earlier failure left nothing half open
    // in the files.
    ASSERT_TRUE(engine.beginStep());
    ASSERT_TRUE(engine.append({{1, QStringLiteral("r4")}}));
    EXPECT_TRUE(engine.commitStep());
    EXPECT_EQ(namesOf(engine), names({"r1", "r2", "r3", "r4"}));
}

TEST_F(RecordTableTest, RenamedFieldIsKept) {
    openTable();
    appendNamed(1);
    ASSERT_TRUE(engine.renameField(2, QStringLiteral("当前欠费")));
    // A rename is refused for a name in use, an empty name or a position without a field, and the
    // earlier name stays.
    EXPECT_FALSE(engine.renameField(2, QStringLiteral("用户名称"))); // taken by another field
    EXPECT_FALSE(engine.renameField(2, QString()));
    EXPECT_FALSE(engine.renameField(9, QStringLiteral("x")));
    reopen();
    EXPECT_EQ(engine.fieldName(2), QStringLiteral("当前欠费"));
    EXPECT_EQ(engine.read(QStringLiteral("当前欠费")).toDouble(), 1.0);
    EXPECT_EQ(engine.fieldPosition(QStringLiteral("用户欠费")), 0);
}

TEST_F(RecordTableTest, AliasesChooseTheCurrentTable) {
    const QString second = folder.file(QStringLiteral("qd.kvr"));
    ASSERT_TRUE(TableEngine::create(second, {{QStringLiteral("名"), FieldType::Text, 10}}));
    openTable(QStringLiteral("xdgj"));
    appendNamed(2);
    ASSERT_TRUE(engine.open(second, QStringLiteral("qd")));
    // Opening a table makes it the current one, so the calls after this go to the empty second
    // table.
    EXPECT_EQ(engine.currentAlias(), QStringLiteral("qd"));
    EXPECT_EQ(engine.recordCount(), 0);
    // Refused while open already, and the current table does not change through it.
    EXPECT_FALSE(engine.open(second, QStringLiteral("qd")));
    EXPECT_FALSE(engine.setCurrent(QStringLiteral("nope")));
    ASSERT_TRUE(engine.setCurrent(QStringLiteral("xdgj")));
    EXPECT_EQ(engine.recordCount(), 2);
    EXPECT_EQ(engine.recordNumber(), 2); // each table keeps its own position
    engine.close(QStringLiteral("xdgj"));
    EXPECT_FALSE(engine.isOpen(QStringLiteral("xdgj")));
    EXPECT_TRUE(engine.isOpen(QStringLiteral("qd")));
    // Closing the current table leaves none current, although another is still open; the engine
    // does not pick one by itself. Until setCurrent is called, counts are 0 and writes are
    // refused.
    EXPECT_EQ(engine.currentAlias(), QString());
    EXPECT_EQ(engine.recordCount(), 0);
    EXPECT_FALSE(engine.append({}));
}

// Whether another process, started afresh, is kept out of both files of the pair.
bool lockedAgainstOtherProcesses(const QString& kvr) {
    // It takes another process to see the lock, since POSIX file locks never conflict within the
    // process that holds them. Only the probe's locked-out answer counts as locked.
    return test::runLockProbe({QStringLiteral("read"), kvr, TableEngine::companionPath(kvr)}) ==
           test::kProbeLockedOut;
}

TEST_F(RecordTableTest, SecondOpenOfTheSamePairIsRefusedAndKeepsTheLock) {
    // The same pair through a linked folder: another path to the very same files.
    const QString linked = folder.file(QStringLiteral("link"));
    ASSERT_EQ(::symlink(QFile::encodeName(folder.path()).constData(),
                        QFile::encodeName(linked).constData()),
              0);
    const QString viaLink = linked + QStringLiteral("/xdgj.kvr");

    openTable();
    appendNamed(1);
    ASSERT_TRUE(lockedAgainstOtherProcesses(path));

    // Each refusal must leave the pair's files untouched: on Linux closing any descriptor of a
    // file (a peek included) drops every lock this process holds on it.
    TableEngine other;
    // Tries each way to reach the open pair: another engine, another alias, the linked path, the
    // companion's own path, and then create and removePair. The check is therefore on the files
    // themselves and not on the alias or the spelling of the path.
    EXPECT_FALSE(other.open(path, QStringLiteral("t")));
    EXPECT_FALSE(engine.open(path, QStringLiteral("t2")));
    EXPECT_FALSE(other.open(viaLink, QStringLiteral("t")));
    EXPECT_FALSE(other.open(TableEngine::companionPath(path), QStringLiteral("t")));
    EXPECT_TRUE(TableEngine::isPairOpen(viaLink));
    EXPECT_FALSE(TableEngine::create(viaLink, sampleFields()));
    EXPECT_FALSE(TableEngine::removePair(viaLink));
    // The refusals alone prove little; the lock must still hold after all of them.
    EXPECT_TRUE(lockedAgainstOtherProcesses(path));

    engine.closeAll();
    EXPECT_FALSE(TableEngine::isPairOpen(path));
    EXPECT_FALSE(lockedAgainstOtherProcesses(path));
    // The linked path was refused only because the pair was open. Once it is closed the same path
    // opens it, finds the record and takes the lock.
    ASSERT_TRUE(other.open(viaLink, QStringLiteral("t")));
    EXPECT_EQ(other.recordCount(), 1);
    EXPECT_TRUE(lockedAgainstOtherProcesses(path));
}

TEST_F(RecordTableTest, StepCutShortByACrashLeavesTheRecordsAsBefore) {
    openTable();
    appendNamed(3);
    engine.goTo(2);
    ASSERT_TRUE(engine.appendMemo(6, {QStringLiteral("旧")}));
    engine.closeAll();

    // Changes an ordinary field and a memo together, so the step touches both files of the pair
    // and both have to be taken back.
    const auto modify = [](TableEngine& crashing) {
        crashing.goTo(2);
        return crashing.modify({{1, QStringLiteral("改了")}, {6, QStringLiteral("新")}});
    };
    ASSERT_EQ(test::crashInsideAStep(path, QString(30, QChar(u'x')), modify), 0);
    // Without a journal left behind there would be nothing to recover, and the checks below would
    // pass for no reason.
    ASSERT_FALSE(test::journalsIn(folder.path()).isEmpty()); // the crash left its journals

    // Opening the pair is what recovers it: SQLite finds the journals and rolls the unfinished
    // step back. The journals are gone once the pair is closed again.
    openTable();
    EXPECT_EQ(namesOf(engine), names({"r1", "r2", "r3"}));
    engine.goTo(2);
    EXPECT_EQ(engine.readMemo(6), QStringLiteral("旧"));
    engine.closeAll();
    EXPECT_TRUE(test::journalsIn(folder.path()).isEmpty());
}

// Writes `bytes` over a file, as a cipher or a damage would.
void overwrite(const QString& path, const QByteArray& bytes) {
    // Creates the file if it is not there, which lets the cases below restore one that was
    // removed. A failed assertion here returns from this helper only, and the calling test goes
    // on.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray randomBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator generator(5826);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Spoils a good pair in one way after another. Each time open must refuse it and leave the folder
// exactly as it found it, so that putting the right bytes back is enough to recover everything.
TEST_F(RecordTableTest, InvalidPairsFailToOpenAndChangeNothing) {
    openTable();
    appendNamed(3);
    engine.first();
    ASSERT_TRUE(engine.appendMemo(6, {QStringLiteral("备注")}));
    engine.closeAll();
    const QString edt = TableEngine::companionPath(path);

    const QString foreign = folder.file(QStringLiteral("foreign.db"));
    {
        sqlite3* db = nullptr;
        sqlite3_open(foreign.toUtf8().constData(), &db);
        // A sound SQLite file with a table called records, but not in the shape the engine
        // creates, so being readable by SQLite is not enough to be accepted.
        sqlite3_exec(db, "CREATE TABLE records(rid INTEGER PRIMARY KEY, x)", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    }
    QFile kvrFile(path);
    ASSERT_TRUE(kvrFile.open(QIODevice::ReadOnly));
    const QByteArray kvrBytes = kvrFile.readAll();
    kvrFile.close();
    QFile edtFile(edt);
    ASSERT_TRUE(edtFile.open(QIODevice::ReadOnly));
    const QByteArray edtBytes = edtFile.readAll();
    edtFile.close();
    QFile foreignFile(foreign);
    ASSERT_TRUE(foreignFile.open(QIODevice::ReadOnly));
    const QByteArray foreignBytes = foreignFile.readAll();
    foreignFile.close();

    const QString otherPair = folder.file(QStringLiteral("other.kvr"));
    // Made with the same fields as the first pair, so its companion differs in which pair it
    // belongs to and not in its layout.
    ASSERT_TRUE(TableEngine::create(otherPair, sampleFields()));

    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"enciphered",
         [&] {
             overwrite(path, "VTCIPHER" + randomBytes(kvrBytes.size()));
             overwrite(edt, "VTCIPHER" + randomBytes(edtBytes.size()));
         }},
        {"random bytes", [&] { overwrite(path, randomBytes(kvrBytes.size())); }},
        {"truncated", [&] { overwrite(path, kvrBytes.left(kvrBytes.size() - 4096)); }},
        {"cut inside a page", [&] { overwrite(path, kvrBytes.left(kvrBytes.size() - 100)); }},
        {"empty file", [&] { overwrite(path, {}); }},
        {"foreign sqlite file", [&] { overwrite(path, foreignBytes); }},
        {"foreign companion", [&] { overwrite(edt, foreignBytes); }},
        {"companion of another pair",
         [&] {
             // QFile::copy does not write over an existing file, so the old companion has to go
             // first.
             QFile::remove(edt);
             QFile::copy(TableEngine::companionPath(otherPair), edt);
         }},
        {"missing companion", [&] { QFile::remove(edt); }},
        {"missing table", [&] { QFile::remove(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are restored before each case, as the one before may have changed or removed
        // either.
        overwrite(path, kvrBytes);
        overwrite(edt, edtBytes);
        c.spoil();
        // Taken after the damage, so it records the damaged state. An open that repaired a file,
        // left a journal or created the absent half of the pair would make the folder differ.
        const auto before = test::folderSnapshot(folder.path());
        EXPECT_FALSE(engine.open(path, QStringLiteral("t")));
        EXPECT_FALSE(engine.isOpen(QStringLiteral("t")));
        EXPECT_EQ(test::folderSnapshot(folder.path()), before);
    }

    // put back as it was, it opens with everything in it
    overwrite(path, kvrBytes);
    overwrite(edt, edtBytes);
    // Shows that the refusals came from the damage alone and that no failed open keeps the pair
    // from being opened later.
    openTable();
    EXPECT_EQ(namesOf(engine), names({"r1", "r2", "r3"}));
    engine.first();
    EXPECT_EQ(engine.readMemo(6), QStringLiteral("备注"));
}

} // namespace
} // namespace vt
