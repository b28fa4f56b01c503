// Bad input at every box, file and folder the windows take it from, each through the same core
// call the window makes: the clerk gets the message the code gives, and the program folder is
// byte for byte as it was (apart from the files a case names).

#include "app/app_test_support.h"
#include "app/startup.h"
#include "backup/backup_archive.h"
#include "backup/restore_data.h"
#include "backup/view_history.h"
#include "billing/batch_operations.h"
#include "billing/meter_reading.h"
#include "billing/payment.h"
#include "customers/customer_records.h"
#include "platform/cipher.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "reports/grd_file.h"
#include "session/program_settings.h"
#include "session/village_groups.h"
#include "sheet/sheet_source.h"
#include "store/customer_ledger.h"
#include "support/fixed_clock.h"
#include "support/must.h"
#include "support/scripted_dialogs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::test {
namespace {

using Kind = ScriptedDialogs::Kind;

// Without an hour the time is midnight, as for the reading date in customer(); the office's clock
// passes 10.
QDateTime at(int year, int month, int day, int hour = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

// Every file and folder (with a trailing "/") under `folder`, by its path relative to the folder,
// with a hash of its bytes.
QMap<QString, QByteArray> treeSnapshot(const QString& folder) {
    // Names and bytes are recorded, but not file modes or times, so a file rewritten with the same
    // contents counts as unchanged and so does a change of permissions. Hidden entries are
    // included, so that a leftover file whose name begins with a dot is noticed too.
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isDir()) {
            // The slash keeps a folder's key apart from a file's: if folder 3 were replaced by a
            // file 3, the comparison would list both 3/ and 3. The fixed mark in place of a hash
            // lets an empty folder that appears or vanishes show up as well.
            files.insert(root.relativeFilePath(path) + u'/', "folder");
            continue;
        }
        QFile file(path);
        // Stays in place when the file cannot be opened. It is shorter than a SHA-256 hash and so
        // never equals one: a file that stops being readable counts as changed.
        QByteArray hash = "unreadable";
        if (file.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        files.insert(root.relativeFilePath(path), hash);
    }
    return files;
}

// The paths whose hash differs between two snapshots, or that are in only one of them.
QStringList changedPaths(const QMap<QString, QByteArray>& before,
                         const QMap<QString, QByteArray>& after) {
    // The first pass finds changed and vanished paths together, since value() gives an empty array
    // for a missing key and treeSnapshot stores no empty value. The second pass adds the new
    // paths. With a and b before, and a changed a and a new c after, the result is a, b, c; no
    // path comes twice.
    QStringList changed;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key()) != it.value())
            changed << it.key();
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            changed << it.key();
    changed.sort();
    return changed;
}

// A running office: users table, a ledger of three customers open as the main window keeps it,
// village groups in pz.ini, settings in peizi.ini, the twelve month folders, receipt number,
// log and tree cache. Customer 1 (张三, number 7, 东风村1组) was last read at 100 on 5 September
// 2008 and owes 100.
struct Office : ProgramFolder {
    // The clock stands on the day that the valid reading dates in the table name, 20080920,
    // fifteen days after the last reading that customer() stores.
    FixedClock clock{at(2008, 9, 20, 10)};
    TempFolder elsewhere; // where chosen files lie, outside the program folder
    QString chosen;       // the file the open-file dialog is answered with

    // Setup failures are recorded with EXPECT, because the ASSERT macros return from the function
    // they stand in, in a form a constructor does not accept. A failed step therefore does not
    // stop the ones after it.
    Office() {
        writeUsersTable(withPasswords(QStringLiteral("1")));
        // The addresses in the cases are built around these two names: 西山2组 contains one of them,
        // while 南湖路5号 and 南湖村5号 contain neither.
        for (const char* group : {"东风村", "西山"})
            EXPECT_TRUE(iniWrite(file(kVillageGroupFile), QString::fromUtf8(group),
                                 kVillageGroupKey, QString::fromUtf8(group)));
        EXPECT_TRUE(iniWrite(file(QStringLiteral("peizi.ini")), QStringLiteral("ys1"),
                             QStringLiteral("ys1"), QStringLiteral("255")));
        // These files exist before the snapshot with known contents, so a refused operation that
        // rewrites or deletes one of them is found by its hash or by its absence.
        for (const char* name : {"编号.txt", "日志.txt", "sxk"})
            EXPECT_TRUE(writeFileAtomic(file(QString::fromUtf8(name)), QByteArray("1")));
        for (int month = 1; month <= 12; ++month)
            EXPECT_TRUE(QDir().mkpath(file(QString::number(month))));
        EXPECT_EQ(prepareLedger(session.engine, path()), PrepareLedgerResult::Ready);
        session.roleName = QStringLiteral("管理员");
        session.deadlineDayText = QStringLiteral("15");
        const char* names[] = {"张三", "李四", "王五"};
        // Records 1 to 3 get the numbers 7, 8 and 9. The number 20 in newCustomer() is therefore
        // free in the ledger.
        for (int i = 0; i < 3; ++i)
            customer(QString::fromUtf8(names[i]), QString::number(7 + i));
        goTo(1);
    }

    // Appends one customer to the ledger. Apart from name and number the three records are alike,
    // and their amounts agree with each other: 60 and 40 make up the 100 owed.
    void customer(const QString& name, const QString& number) {
        TableEngine& engine = session.engine;
        // The engine works on its current table, so the ledger is selected before the append,
        // whatever was selected earlier.
        must(engine.setCurrent(kLedgerAlias));
        EXPECT_TRUE(engine.append({{ledger::用户名称, name},
                                   {ledger::用户编号, number},
                                   {ledger::用户地址, QStringLiteral("东风村1组")},
                                   {ledger::本次表数, 100.0},
                                   {ledger::本次日, at(2008, 9, 5)},
                                   {ledger::营占比, 0.5},
                                   {ledger::生价, 2.0},
                                   {ledger::营价, 3.0},
                                   {ledger::用户欠费, 100.0},
                                   {ledger::本费计, 60.0},
                                   {ledger::上一气费, 40.0}}));
    }

    // Selects the ledger before moving, so that the position is set in the ledger and not in
    // another table that happens to be current.
    void goTo(int record) {
        must(session.engine.setCurrent(kLedgerAlias));
        session.engine.goTo(record);
    }

    // The nine archive members as they lie with the tables closed; the ledger is opened again.
    QList<QByteArray> members() {
        // The tables are closed before their files are read and opened again afterwards. Closing
        // loses the position, so the ledger is put back on record 1, where the constructor had
        // left it. archive() calls this during setup, before the snapshot is taken.
        session.engine.closeAll();
        QList<QByteArray> files;
        // A member that cannot be read goes in as an empty array instead of being left out, so
        // each file keeps the position of its name. archive() depends on that when it picks
        // members by index.
        for (const QString& name : kArchiveMembers)
            files << readWholeFile(file(name)).value_or(QByteArray());
        EXPECT_EQ(prepareLedger(session.engine, path()), PrepareLedgerResult::Ready);
        goTo(1);
        return files;
    }

    // Writes `bytes` outside the program folder and returns its path.
    QString outside(const QString& name, const QByteArray& bytes) const {
        // The file must not lie in the program folder: openGrid() calls this after the snapshot,
        // and a file written there would itself be reported as a change.
        const QString target = elsewhere.file(name);
        EXPECT_TRUE(writeFileAtomic(target, bytes));
        return target;
    }
};

QString postReading(Office& office, ScriptedDialogs& dialogs, const QString& date,
                    const QString& reading) {
    // The reading is posted on record 1, and the third box repeats the 100 that customer() stored
    // as the last reading. The case supplies the new reading and the date.
    const ReadingOutcome outcome = postMeterReading(
        office.session, office.ledgerRecord(1),
        {QStringLiteral("张三"), reading, QStringLiteral("100"), date}, dialogs, office.clock);
    // A refusal told through a dialog leaves the reminder text empty, so the case expects an empty
    // result and a message. A refusal told in the reminder text, as with kUnwritten, is seen in
    // the result instead.
    return outcome.result == ReadingOutcome::Result::Posted ? QStringLiteral("posted")
                                                            : outcome.reminderText;
}

QString pay(Office& office, ScriptedDialogs& dialogs, const QString& fee, const QString& cash) {
    // The late fee is reset so that the fee and the cash of the case alone decide: 50 against 50
    // is posted, 50 against 40 is refused with kCashShort.
    office.session.currentLateFee = Fen();
    const PaymentOutcome outcome = postPayment(office.session, office.ledgerRecord(1), {fee, cash},
                                               PaymentTrigger::OkButton, dialogs, office.clock);
    return outcome.result == PaymentOutcome::Result::Posted ? QStringLiteral("posted") : QString();
}

// The boxes of a new customer that adding accepts as they stand.
CustomerBoxes newCustomer() {
    // A case replaces one box of this set and leaves the others acceptable, so the expected
    // message can only be due to that box. A new box that adding requires has to be filled here
    // too, or the cases would be refused for the wrong reason.
    CustomerBoxes boxes;
    boxes.name = QStringLiteral("赵六");
    boxes.address = QStringLiteral("西山2组");
    boxes.number = QStringLiteral("20");
    boxes.previousReading = QStringLiteral("0");
    boxes.readingDate = QStringLiteral("20080901");
    boxes.residentialShare = QStringLiteral("100");
    boxes.residentialPrice = QStringLiteral("2.5");
    return boxes;
}

QString add(Office& office, ScriptedDialogs& dialogs, const CustomerBoxes& boxes) {
    // The outcome's changed flag decides, not the absence of a message: a customer who was added
    // in spite of a message would give "added" and fail a case that expects a refusal.
    const CustomerOutcome outcome =
        addCustomer(office.session, boxes, std::nullopt, dialogs, office.clock);
    return outcome.changed ? QStringLiteral("added") : outcome.reminderText;
}

// The boxes of customer 1 as the window fills them for a change.
CustomerBoxes customerOne() {
    // Name, address and number are those of the first customer made by Office; the other boxes
    // keep the acceptable values of newCustomer().
    CustomerBoxes boxes = newCustomer();
    boxes.name = QStringLiteral("张三");
    boxes.address = QStringLiteral("东风村1组");
    boxes.number = QStringLiteral("7");
    return boxes;
}

QString modify(Office& office, ScriptedDialogs& dialogs, const CustomerBoxes& boxes) {
    const CustomerOutcome outcome =
        modifyCustomer(office.session, office.ledgerRecord(1), boxes, dialogs, office.clock);
    return outcome.changed ? QStringLiteral("modified") : outcome.reminderText;
}

QString adjust(Office& office, ScriptedDialogs& dialogs) {
    const BatchResult result = adjustPrices(office.session, dialogs, office.clock);
    // Whatever is not Unchanged counts as adjusted, so a price change that went through in part
    // would also fail a case that expects a refusal.
    return result == BatchResult::Unchanged ? QString() : QStringLiteral("adjusted");
}

QString restore(Office& office, ScriptedDialogs& dialogs, const QString& archive) {
    // The answers are queued in the order in which restoring asks: first the yes to its question,
    // then the archive. The test requires both to be used up, so an archive is refused after it
    // has been chosen and not earlier.
    dialogs.answerYes().answerFile(archive);
    const RestoreResult result = restoreFromBackup(office.session, dialogs, office.clock);
    return result == RestoreResult::Refused ? QString() : QStringLiteral("not refused");
}

QString view(Office& office, ScriptedDialogs& dialogs, const QString& archive) {
    dialogs.answerFile(archive);
    const ViewResult result = viewHistory(office.session, dialogs);
    QString what = result == ViewResult::Refused ? QString() : QStringLiteral("not refused");
    // A refused view must leave the session on the office's own ledger. If it still shows the
    // backup, the added text makes the result differ from the empty one expected, even though the
    // view reported a refusal.
    if (office.session.showingBackup)
        what += QStringLiteral(" showing the backup");
    return what;
}

QString openGrid(Office& office, ScriptedDialogs& dialogs, const QByteArray& bytes) {
    dialogs.answerFile(office.outside(QStringLiteral("表.grd"), bytes));
    QString opened;
    return openGridFile(dialogs, &opened) ? QStringLiteral("opened") : QString();
}

QByteArray wholeGridFile() {
    // The file comes from the program's own encoder, so the shortened copies in the table differ
    // from a complete grid file only in the bytes cut off. If the format changes, they change with
    // it.
    MemorySheetSource texts(2, {QStringLiteral("用户名称"), QStringLiteral("用户欠费")});
    texts.setText(1, 1, QStringLiteral("张三"));
    texts.setText(1, 2, QStringLiteral("100"));
    GridLayout layout;
    layout.columnWidths = {300, 200};
    layout.headerRows = 1;
    return encodeGridFile(texts, layout);
}

// Every file and folder of the program folder made read-only, as on a write-protected drive
// (the tables stay open as they were).
void setWritable(const QString& folder, bool writable) {
    // The mode is set outright, not added to the old one: files become 0400 or 0600, and folders
    // 0500 or 0700. Group and others lose their rights in both directions.
    const auto fileMode =
        QFileDevice::ReadOwner | (writable ? QFileDevice::WriteOwner : QFileDevice::Permissions());
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList folders{folder};
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isDir())
            folders << path;
        else
            QFile::setPermissions(path, fileMode);
    }
    // Folders keep the owner's execute bit even when read-only. Without it nothing inside them
    // could be reached by its path, and the cases would test a folder that cannot be read instead
    // of one that cannot be written.
    for (const QString& path : folders)
        QFile::setPermissions(path, fileMode | QFileDevice::ExeOwner);
}
// Serves as a setup step, after Office has opened its ledger. Handles opened for writing keep that
// right when the modes change, so these cases block the opening and creating of files, not writes
// through the open tables.
void readOnly(Office& office) {
    setWritable(office.path(), false);
}

// A message as the clerk sees it: its kind and its text.
QString informed(const QString& text) {
    // The kind is part of the compared text, so the right words shown in the wrong kind of box
    // fail the case.
    return QStringLiteral("inform: ") + text;
}
QString warned(const QString& text) {
    return QStringLiteral("warn: ") + text;
}

// Keeps the order in which the messages were shown. Questions and input boxes are left out here;
// the test checks those through unexpected() and pendingAnswers().
QStringList messagesOf(const ScriptedDialogs& dialogs) {
    QStringList messages;
    for (const ScriptedDialogs::Call& call : dialogs.calls()) {
        if (call.kind == Kind::Inform)
            messages << informed(call.text);
        else if (call.kind == Kind::Warn)
            messages << warned(call.text);
    }
    return messages;
}

// One row of the table below. The rows fill the members by position, so a new member belongs at
// the end with a default value, as the last two have; one put in between would shift the values of
// the existing rows.
struct BadInputCase {
    const char* name;
    // Prepares the folder before the snapshot is taken; may be empty.
    std::function<void(Office&)> setup;
    // Runs the window's core call; answers questions through `dialogs`. Its result is what the
    // window would go on with (empty when the input was refused).
    std::function<QString(Office&, ScriptedDialogs&)> run;
    // Compared exactly. It is empty where the input is refused through a dialog, "posted" or
    // "added" where the operation must succeed, and a reminder text where the refusal is told
    // there.
    QString result;
    QStringList messages;
    // Files the operation writes even when it refuses; every other file stays as it was.
    // A name ending in "/" allows everything under that folder.
    QStringList mayChange = {};
    bool needsModes = false; // file modes must bind (not so for root)
};

// These texts are written out here, so a changed wording in the program fails the cases that
// expect it. The messages for archives and grid files come from the included headers and follow a
// change there.
const QString kReadingDateMessage = QStringLiteral("请填写正确的抄表日期");
const QString kReadingMessage = QStringLiteral("请填写正确的本次表码");
const QString kFeeMissing = QStringLiteral("您还未填入实收气费数目");
const QString kFeeWrong = QStringLiteral("实收气费金额不正确,请重新填写");
const QString kCashWrong = QStringLiteral("实收现金金额不正确,请重新填写");
const QString kCashShort = QStringLiteral("实收现金不能小于实收气费加滞纳金,否则你要短款了");
const QString kBadPrice =
    QStringLiteral("价格须是0到1000元之间的数字,请重新输入.本次价格未作任何调整");
const QString kVillageMissing =
    QStringLiteral("检测到即将加入的用户所在村组名尚未被设置，请先设置好村组名或重新填写包含"
                   "已有的村组名地址");
const QString kVillageNameRefused =
    QStringLiteral("村组名不能含有换行、方括号[ ]或无法保存的字符,请重新设置");
// The limit counts bytes, two for a Chinese character. The name in the table has 12 characters,
// which makes 24 bytes against the 20 allowed.
const QString kNameTooLong = QStringLiteral("用户名称太长,最多20个字节(10个汉字)");
const QString kNameUnstorable = QStringLiteral("用户名称含有无法保存的字符,请修改");

// Takes the boxes by value and changes the copy, so the caller's set stays as it was. The pointer
// to member lets one helper serve for each text box of CustomerBoxes.
CustomerBoxes with(CustomerBoxes boxes, QString CustomerBoxes::*box, const QString& text) {
    boxes.*box = text;
    return boxes;
}

// Returns a function that runs later, in the test's loop. It captures the two pointers by value,
// which is enough for string literals, as they live as long as the program; a pointer into a
// temporary string would be dangling by then.
std::function<QString(Office&, ScriptedDialogs&)> reading(const char* date, const char* value) {
    return [=](Office& office, ScriptedDialogs& dialogs) {
        return postReading(office, dialogs, QString::fromUtf8(date), QString::fromUtf8(value));
    };
}
std::function<QString(Office&, ScriptedDialogs&)> payment(const char* fee, const char* cash) {
    return [=](Office& office, ScriptedDialogs& dialogs) {
        return pay(office, dialogs, QString::fromUtf8(fee), QString::fromUtf8(cash));
    };
}
// The text is copied into the returned function, so it may come from a temporary. A fresh set of
// boxes is made when the case runs.
std::function<QString(Office&, ScriptedDialogs&)> adding(QString CustomerBoxes::*box,
                                                         const QString& text) {
    return [=](Office& office, ScriptedDialogs& dialogs) {
        return add(office, dialogs, with(newCustomer(), box, text));
    };
}
std::function<QString(Office&, ScriptedDialogs&)> prices(double from, double to) {
    return [=](Office& office, ScriptedDialogs& dialogs) {
        // Answers are used in the order they are queued: the old price first, then the new one.
        dialogs.answerNumber(from).answerNumber(to);
        return adjust(office, dialogs);
    };
}
// A bad old price: the new price is never asked.
std::function<QString(Office&, ScriptedDialogs&)> oldPrice(double from) {
    return [=](Office& office, ScriptedDialogs& dialogs) {
        // One answer only: a second one would be left in the queue and fail the check of
        // pendingAnswers().
        dialogs.answerNumber(from);
        return adjust(office, dialogs);
    };
}

// The archives a restore or a view is offered, made before the snapshot.
enum class Archive { Truncated, Foreign, ZeroBytes, OtherPassword };
std::function<void(Office&)> archive(Archive kind) {
    // The returned setup runs once the case has its Office, since the archives are packed from
    // that office's own files. members() closes and reopens the ledger on the way, in the kinds
    // that do not use its result as well.
    return [=](Office& office) {
        QList<QByteArray> members = office.members();
        QByteArray bytes;
        switch (kind) {
        case Archive::Truncated:
            bytes = packArchive(members);
            // A third of the bytes goes from the end, so 3000 would leave 2000. The beginning is
            // still that of a real archive, and looking at the first bytes alone would not reveal
            // the damage.
            bytes.chop(bytes.size() / 3);
            break;
        case Archive::Foreign:
            // The space after \x04 ends the escape; a hexadecimal digit directly behind it would
            // be read as part of the number.
            bytes = "PK\x03\x04 a zip file, not a backup of this program";
            break;
        case Archive::ZeroBytes:
            break;
        case Archive::OtherPassword:
            // Two members are enciphered with a password that is not the office's, and the archive
            // is then packed in the usual way. Its form is whole, so the refusal has to come from
            // the contents, and with a message of its own.
            members[2] = encipherBytes(members[2], QStringLiteral("another password"));
            members[3] = encipherBytes(members[3], QStringLiteral("another password"));
            bytes = packArchive(members);
            break;
        }
        // The path is not known when the table is built, because each case has its own temporary
        // folder. It is left in the Office, where restoreChosen() and viewChosen() pick it up.
        office.chosen = office.outside(QStringLiteral("2008年9月1日.bf"), bytes);
    };
}
QString restoreChosen(Office& office, ScriptedDialogs& dialogs) {
    return restore(office, dialogs, office.chosen);
}
QString viewChosen(Office& office, ScriptedDialogs& dialogs) {
    return view(office, dialogs, office.chosen);
}

// Renames customer 1 before the snapshot.
std::function<void(Office&)> renamed(const QString& name) {
    // Writes the name straight through the engine, past the checks that adding and changing a
    // customer make, so the ledger holds it whatever those checks accept. Appended to a folder
    // such as 抄表备份, ../../逃出 would lead one level above the program folder, which is why the test
    // ends by looking for 逃出 one and two levels up.
    return [=](Office& office) {
        office.goTo(1);
        ASSERT_TRUE(office.session.engine.modify({{ledger::用户名称, name}}));
    };
}

std::function<QString(Office&, ScriptedDialogs&)> gridFile(const QByteArray& bytes) {
    return
        [=](Office& office, ScriptedDialogs& dialogs) { return openGrid(office, dialogs, bytes); };
}

// Expected as a result and not as a message, because a reading that could not be written is told
// in the outcome's reminder text.
const QString kUnwritten = QStringLiteral("注意:用户 张三 抄表不成功请重试!!!");

// Runs each row in the same steps: a new Office, the row's setup, a snapshot, the operation, then
// the checks of result, messages, unused answers and changed files. The checks are EXPECTs, so one
// failing row does not keep the later ones from running. A new case needs just a row, and a
// mayChange list if the operation writes files by design.
TEST(BadInput, IsRefusedWithItsMessageAndChangesNothingOnDisk) {
    const QByteArray wholeGrid = wholeGridFile();
    // Building the table touches no program folder: the rows hold functions, which the loop calls
    // later with the Office of their case.
    const BadInputCase cases[] = {
        // --- meter reading: 本期止码 and 抄录日期 ---
        {"reading: not a number", {}, reading("20080920", "abc"), {}, {informed(kReadingMessage)}},
        {"reading: empty", {}, reading("20080920", ""), {}, {informed(kReadingMessage)}},
        {"reading: negative", {}, reading("20080920", "-5"), {}, {informed(kReadingMessage)}},
        {"reading: huge",
         {},
         reading("20080920", "99999999999999"),
         {},
         {informed(kReadingMessage)}},
        {"reading: overflowing", {}, reading("20080920", "1e999"), {}, {informed(kReadingMessage)}},
        {"reading: infinite (no number)",
         {},
         reading("20080920", "inf"),
         {},
         {informed(kReadingMessage)}},
        {"reading date: 30 February",
         {},
         reading("2008年2月30日", "110"),
         {},
         {informed(kReadingDateMessage)}},
        {"reading date: month 13",
         {},
         reading("20081301", "110"),
         {},
         {informed(kReadingDateMessage)}},
        {"reading date: empty", {}, reading("", "110"), {}, {informed(kReadingDateMessage)}},
        {"reading date: letters",
         {},
         reading("abcdefgh", "110"),
         {},
         {informed(kReadingDateMessage)}},
        // --- payment: 实收气费 and 实收现金 ---
        {"payment: fee empty", {}, payment("", "100"), {}, {informed(kFeeMissing)}},
        {"payment: fee not a number", {}, payment("abc", "100"), {}, {informed(kFeeWrong)}},
        {"payment: fee negative", {}, payment("-5", "10"), {}, {informed(kFeeWrong)}},
        {"payment: fee huge",
         {},
         payment("9999999999999", "9999999999999"),
         {},
         {informed(kFeeWrong)}},
        {"payment: fee overflowing", {}, payment("1e999", "1e999"), {}, {informed(kFeeWrong)}},
        {"payment: fee nan", {}, payment("nan", "100"), {}, {informed(kFeeWrong)}},
        {"payment: cash negative", {}, payment("10", "-1"), {}, {informed(kCashWrong)}},
        {"payment: cash huge", {}, payment("10", "1e300"), {}, {informed(kCashWrong)}},
        {"payment: cash not a number", {}, payment("50", "abc"), {}, {informed(kCashWrong)}},
        {"payment: cash short", {}, payment("50", "40"), {}, {informed(kCashShort)}},
        // --- price adjustment: the two price input boxes (the box itself takes only numbers) ---
        {"price: old price negative", {}, oldPrice(-1), {}, {warned(kBadPrice)}},
        {"price: old price huge", {}, oldPrice(1e12), {}, {warned(kBadPrice)}},
        {"price: new price not a number", {}, prices(2, std::nan("")), {}, {warned(kBadPrice)}},
        {"price: new price infinite", {}, prices(2, HUGE_VAL), {}, {warned(kBadPrice)}},
        // --- adding a customer ---
        {"add: name beyond the field",
         {},
         adding(&CustomerBoxes::name, QStringLiteral("一二三四五六七八九十十一")),
         {},
         {warned(kNameTooLong)}},
        {"add: name with a lone surrogate",
         {},
         adding(&CustomerBoxes::name, QStringLiteral("张") + QChar(0xD800)),
         {},
         {warned(kNameUnstorable)}},
        {"add: name with a control character",
         {},
         adding(&CustomerBoxes::name, QStringLiteral("张\r\n三")),
         {},
         {warned(kNameUnstorable)}},
        {"add: name with a tab",
         {},
         adding(&CustomerBoxes::name, QStringLiteral("张\t三")),
         {},
         {warned(kNameUnstorable)}},
        {"add: address beyond the field",
         {},
         adding(&CustomerBoxes::address, QStringLiteral("西山") + QString(30, u'组')),
         {},
         {warned(QStringLiteral("用户地址太长,最多30个字节(15个汉字)"))}},
        {"add: remark with a lone surrogate",
         {},
         adding(&CustomerBoxes::remark, QString(QChar(0xDC00))),
         {},
         {warned(QStringLiteral("其他备注含有无法保存的字符,请修改"))}},
        {"add: reading date 31 April",
         {},
         adding(&CustomerBoxes::readingDate, QStringLiteral("20080431")),
         {},
         {warned(QStringLiteral("抄表日期不是有效的日期,请按20080808格式填写"))}},
        {"add: reading infinite",
         {},
         adding(&CustomerBoxes::previousReading, QStringLiteral("inf")),
         {},
         {warned(QStringLiteral("当前止码不是有效的数字,请修改"))}},
        {"add: arrears overflowing",
         {},
         adding(&CustomerBoxes::previousArrears, QStringLiteral("1").repeated(400)),
         {},
         {warned(QStringLiteral("上期欠费的数值太大,请检查"))}},
        {"add: price huge",
         {},
         adding(&CustomerBoxes::residentialPrice, QStringLiteral("1000000000")),
         {},
         {warned(QStringLiteral("民用气价的数值太大,请检查"))}},
        {"add: share negative",
         {},
         adding(&CustomerBoxes::residentialShare, QStringLiteral("-5")),
         {},
         {warned(QStringLiteral("民用占比应在0到100之间"))}},
        {"add: address naming no village",
         {},
         [](Office& office, ScriptedDialogs& dialogs) {
             // Adding first reports the missing village and then offers to set one. Without this
             // answer the offer would find the queue empty.
             dialogs.answerCancel(); // the offer to set a village group
             return add(office, dialogs,
                        with(newCustomer(), &CustomerBoxes::address, QStringLiteral("南湖路5号")));
         },
         {},
         {informed(kVillageMissing)}},
        {"add: village group named with a bracket",
         {},
         [](Office& office, ScriptedDialogs& dialogs) {
             // Here the offer is taken up with a name that is then refused, hence two messages in
             // this order. A group's name becomes a section heading in pz.ini, where a bracket
             // inside the name could end the heading early.
             dialogs.answerText(QStringLiteral("南湖]村"));
             return add(office, dialogs,
                        with(newCustomer(), &CustomerBoxes::address, QStringLiteral("南湖村5号")));
         },
         {},
         {informed(kVillageMissing), warned(kVillageNameRefused)}},
        {"add: number of the customer added just before",
         [](Office& office) {
             // The check goes by these two session fields. In the ledger itself 王五 has number 9
             // and nobody has 20, so the expected message can only come from here.
             office.session.lastAddedName = QStringLiteral("王五");
             office.session.lastAddedNumber = QStringLiteral("20");
         },
         adding(&CustomerBoxes::number, QStringLiteral("20")),
         {},
         {informed(QStringLiteral("和上一用户王五编号完全一样,将无法按编号查找此户"))}},
        // --- changing a customer ---
        {"modify: empty name",
         {},
         [](Office& office, ScriptedDialogs& dialogs) {
             // The empty braces stand for an empty QString; the other boxes stay acceptable.
             return modify(office, dialogs, with(customerOne(), &CustomerBoxes::name, {}));
         },
         {},
         {warned(QStringLiteral("用户名称不能为空"))}},
        {"modify: record date 29 February of a common year",
         {},
         [](Office& office, ScriptedDialogs& dialogs) {
             // 2007 is a common year, so its February ends on the 28th. The same day in 2008 would
             // be a real date and would not test the check.
             return modify(
                 office, dialogs,
                 with(customerOne(), &CustomerBoxes::recordDate, QStringLiteral("20070229")));
         },
         {},
         {warned(QStringLiteral("抄录日期不是有效的日期,请按20080808格式填写"))}},
        {"modify: balance not a number",
         {},
         [](Office& office, ScriptedDialogs& dialogs) {
             return modify(
                 office, dialogs,
                 with(customerOne(), &CustomerBoxes::currentBalance, QStringLiteral("nan")));
         },
         {},
         {warned(QStringLiteral("当前欠费不是有效的数字,请修改"))}},
        // --- names that must not lead out of the program folder (the undo copies are named
        // after the customer) ---
        {"reading of a customer named ../../逃出",
         renamed(QStringLiteral("../../逃出")),
         reading("20080920", "110"),
         QStringLiteral("posted"),
         {},
         names({"xdgj.kvr", "xdgj.edt", "xdgj.kvr-journal", "xdgj.edt-journal", "日志.txt",
                "抄表备份/"})},
        {"payment of a customer named 逃出/../../x",
         renamed(QStringLiteral("逃出/../../x")),
         payment("50", "50"),
         QStringLiteral("posted"),
         {},
         names({"xdgj.kvr", "xdgj.edt", "xdgj.kvr-journal", "xdgj.edt-journal", "日志.txt",
                "编号.txt", "交费备份/", "票据存根.db", "票据存根.db-wal"})},
        {"payment of a customer named ..",
         renamed(QStringLiteral("..")),
         payment("50", "50"),
         QStringLiteral("posted"),
         {},
         names({"xdgj.kvr", "xdgj.edt", "xdgj.kvr-journal", "xdgj.edt-journal", "日志.txt",
                "编号.txt", "交费备份/", "票据存根.db", "票据存根.db-wal"})},
        // --- restore and view of backup archives ---
        {"restore: truncated archive",
         archive(Archive::Truncated),
         restoreChosen,
         {},
         {warned(kNotAnArchiveMessage)}},
        {"restore: foreign file",
         archive(Archive::Foreign),
         restoreChosen,
         {},
         {warned(kNotAnArchiveMessage)}},
        {"restore: zero bytes",
         archive(Archive::ZeroBytes),
         restoreChosen,
         {},
         {warned(kNotAnArchiveMessage)}},
        {"restore: ledger of another password",
         archive(Archive::OtherPassword),
         restoreChosen,
         {},
         {warned(kOtherPasswordMessage)}},
        {"restore: foreign file with the month folders gone",
         [](Office& office) {
             // archive() only returns a setup function, so it is called here with this office. The
             // month folders are removed after it but still before the snapshot: the expected
             // state is a folder without them, and a refused restore that made one again would be
             // reported, for example as 3/.
             archive(Archive::Foreign)(office);
             for (int month = 1; month <= 12; ++month)
                 QDir(office.file(QString::number(month))).removeRecursively();
         },
         restoreChosen,
         {},
         {warned(kNotAnArchiveMessage)}},
        {"view: truncated archive",
         archive(Archive::Truncated),
         viewChosen,
         {},
         {informed(kViewHistoryNotice), warned(kNotAnArchiveMessage)}},
        {"view: foreign file",
         archive(Archive::Foreign),
         viewChosen,
         {},
         {informed(kViewHistoryNotice), warned(kNotAnArchiveMessage)}},
        {"view: zero bytes",
         archive(Archive::ZeroBytes),
         viewChosen,
         {},
         {informed(kViewHistoryNotice), warned(kNotAnArchiveMessage)}},
        {"view: ledger of another password",
         archive(Archive::OtherPassword),
         viewChosen,
         {},
         {informed(kViewHistoryNotice), warned(kOtherPasswordMessage)}},
        // --- grid files of the table browser ---
        {"grid file: truncated",
         {},
         gridFile(wholeGrid.left(wholeGrid.size() - 5)),
         {},
         {warned(kOpenGridFileFailed)}},
        {"grid file: cut in its header",
         {},
         gridFile(wholeGrid.left(9)),
         {},
         {warned(kOpenGridFileFailed)}},
        {"grid file: foreign",
         {},
         gridFile("用户名称\t用户欠费\r\n张三\t100\r\n"),
         {},
         {warned(kOpenGridFileFailed)}},
        {"grid file: zero bytes", {}, gridFile(QByteArray()), {}, {warned(kOpenGridFileFailed)}},
        // --- damaged configuration files ---
        {"damaged pz.ini: binary junk, no village found",
         [](Office& office) {
             // The zero byte is joined on as an array of its own, because a literal converted
             // without a length would end at it.
             ASSERT_TRUE(writeFileAtomic(office.file(kVillageGroupFile),
                                         QByteArray("\xff\xfe[", 3) + QByteArray(1, '\0') +
                                             QByteArray("\x81\x30]\r\nyy=\x80\x80")));
         },
         [](Office& office, ScriptedDialogs& dialogs) {
             // The address 西山2组 names a group that the intact file holds, so the question comes
             // from the damage alone. As the snapshot was taken after the damage, the file must
             // also be left exactly as it is, neither repaired nor written anew.
             dialogs.answerCancel();
             return add(office, dialogs, newCustomer());
         },
         {},
         {informed(kVillageMissing)}},
        {"damaged pz.ini: section never closed",
         [](Office& office) {
             // The heading has no closing bracket, so the yy line belongs to no section and the
             // group is not found, although its name stands in the file twice.
             ASSERT_TRUE(writeFileAtomic(office.file(kVillageGroupFile), "[西山\r\nyy=西山"));
         },
         [](Office& office, ScriptedDialogs& dialogs) {
             dialogs.answerCancel();
             return add(office, dialogs, newCustomer());
         },
         {},
         {informed(kVillageMissing)}},
        {"damaged peizi.ini: colours and window places fall back",
         [](Office& office) {
             ASSERT_TRUE(writeFileAtomic(office.file(QStringLiteral("peizi.ini")),
                                         QByteArray("[ys1", 4) + QByteArray(1, '\0') +
                                             QByteArray("\r\nys1=\xff\xff\r\n[dl]\r\nx=")));
         },
         [](Office& office, ScriptedDialogs&) {
             // No command runs here; the case reads both window places from the damaged file and
             // joins them into one text for comparison. The expected 100 100 454 404 is the login
             // window's left, top, width and height, and 0 0 the main window's left and top.
             const WindowGeometry login = loginGeometry(office.path());
             const WindowGeometry main = mainWindowPosition(office.path());
             return QStringLiteral("%1 %2 %3 %4 %5 %6")
                 .arg(login.left)
                 .arg(login.top)
                 .arg(login.width)
                 .arg(login.height)
                 .arg(main.left)
                 .arg(main.top);
         },
         QStringLiteral("100 100 454 404 0 0"),
         {}},
        // --- a program folder that cannot be written ---
        // The refused writes leave the ledger as it was; only SQLite's kept rollback journal is
        // rewritten on the way, through the handle the open ledger already holds.
        {"read-only folder: payment",
         readOnly,
         payment("50", "50"),
         {},
         {informed(QStringLiteral("交费未能记入用户数据,本次交费无效,请重试"))},
         names({"xdgj.kvr-journal", "xdgj.edt-journal"}),
         true},
        {"read-only folder: reading",
         readOnly,
         reading("20080920", "110"),
         kUnwritten,
         {},
         names({"xdgj.kvr-journal", "xdgj.edt-journal"}),
         true},
        // Appending to the ledger needs no new file: the open ledger takes the customer whole
        // through its open handles (the log line cannot be appended and is left out).
        {"read-only folder: adding",
         readOnly,
         [](Office& office,
            ScriptedDialogs& dialogs) { return add(office, dialogs, newCustomer()); },
         QStringLiteral("added"),
         {},
         names({"xdgj.kvr", "xdgj.edt", "xdgj.kvr-journal", "xdgj.edt-journal"}),
         true},
    };

    // Root may write whatever the modes say. The read-only cases would then succeed in writing and
    // fail the test, so they are passed over with a printed note while the remaining rows still
    // run.
    const bool modesBind = geteuid() != 0;
    for (const BadInputCase& c : cases) {
        // Puts the row's name into each failure reported during this pass; the line number alone
        // would be the same for all rows.
        SCOPED_TRACE(c.name);
        if (c.needsModes && !modesBind) {
            std::printf("(not run as root, where file modes do not bind: %s)\n", c.name);
            continue;
        }
        // Each row has a program folder of its own, so what one case writes or damages cannot
        // reach the next.
        Office office;
        // Empty braces in a row make an empty std::function, and calling that would throw.
        if (c.setup)
            c.setup(office);
        // Taken after the setup, so that renamed customers, damaged files and removed folders
        // belong to the starting state and are not counted as changes.
        const auto before = treeSnapshot(office.path());

        ScriptedDialogs dialogs;
        const QString result = c.run(office, dialogs);
        // Done for each row, read-only or not, before the first check. The snapshot holds no
        // modes, so this does not show up as a change, and the folder's entries can be deleted
        // again when the case is over.
        setWritable(office.path(), true);

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(messagesOf(dialogs), c.messages);
        // A question for which the row had queued no answer ends up here, and its text is printed
        // with the failure.
        EXPECT_TRUE(dialogs.unexpected().isEmpty())
            << dialogs.unexpected().join(u'\n').toStdString();
        // An answer left over means that a question the row counts on was never asked, for
        // instance because the input was refused too early.
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        QStringList changed = changedPaths(before, treeSnapshot(office.path()));
        // An entry without a slash must match the whole path, so xdgj.kvr does not cover
        // xdgj.kvr-journal and both are listed. An entry such as 抄表备份/ covers the new folder
        // itself and what lies under it. The list permits changes but does not demand them.
        changed.removeIf([&](const QString& path) {
            for (const QString& allowed : c.mayChange)
                if (path == allowed || (allowed.endsWith(u'/') && path.startsWith(allowed)))
                    return true;
            return false;
        });
        // Compared with an empty list, so that a failure prints the paths that changed.
        EXPECT_EQ(changed, QStringList());
        // Nothing named after a customer escaped the folder.
        for (const QString& outer :
             {office.path() + QStringLiteral("/.."), office.path() + QStringLiteral("/../..")})
            EXPECT_EQ(QDir(outer).entryList({QStringLiteral("*逃出*")}), QStringList())
                << outer.toStdString();
    }
}

} // namespace
} // namespace vt::test
