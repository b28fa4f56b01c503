#include "platform/cipher.h"
#include "platform/files.h"
#include "store/passwords.h"
#include "store/users_table.h"
#include "support/lock_probe.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::TempFolder;

// Both files are checked after a seal, and the damaged-table test fills both with junk, because a
// table counts as sealed or damaged here as a pair.
const QString kTable = QStringLiteral("daik.kvr");
const QString kMemos = QStringLiteral("daik.edt");

// The users table as an earlier run left it in `folder`: made, given `values`, and sealed at the
// end of the run (closed and enciphered) or, where the run was aborted, left plain.
enum class RunEnd { Sealed, Aborted };
void leaveUsersTable(const QString& folder, const FieldValues& values, RunEnd end) {
    TableEngine engine;
    ASSERT_TRUE(createUsersTable(engine, folder));
    if (!values.isEmpty()) {
        ASSERT_TRUE(engine.modify(values));
    }
    if (end == RunEnd::Sealed) {
        ASSERT_TRUE(sealUsersTable(engine, folder));
        EXPECT_FALSE(engine.isOpen(kUsersAlias));
    }
}

TEST(UsersTable, LayoutHasTheSevenFieldsWithWidePasswordFields) {
    struct Expected {
        int position;
        const char16_t* name;
        FieldType type;
        int width;
    };
    const Expected layout[] = {
        {users::密码, u"密码", FieldType::Bytes, 128},
        {users::b, u"b", FieldType::Text, 30},
        {users::操一, u"操一", FieldType::Bytes, 128},
        {users::操二, u"操二", FieldType::Bytes, 128},
        {users::提醒, u"提醒", FieldType::Int16, 0},
        {users::jfjzr, u"jfjzr", FieldType::Text, 20},
        {users::气损, u"气损", FieldType::Float, 0},
    };
    const FieldList fields = usersFields();
    ASSERT_EQ(fields.size(), users::kFieldCount);
    for (const Expected& field : layout) {
        // Field positions count from 1 and the list from 0, so position 1 is found at index 0.
        const FieldDef& actual = fields.at(field.position - 1);
        EXPECT_EQ(actual.name, QString::fromUtf16(field.name));
        EXPECT_EQ(actual.type, field.type);
        // A width of 0 in the expected layout means that the width is not compared, as for the
        // Int16 and Float rows.
        if (field.width > 0) {
            EXPECT_EQ(actual.width, field.width);
        }
    }
    EXPECT_EQ(kUsersCreateFailedMessage, QStringLiteral("创建数据库失败,请重试"));
}

TEST(UsersTable, CreateMakesOneBlankRecordAndNeverReplacesATable) {
    TempFolder folder;
    TableEngine engine;
    ASSERT_TRUE(createUsersTable(engine, folder.path()));
    EXPECT_TRUE(engine.isOpen(kUsersAlias));
    EXPECT_EQ(engine.currentAlias(), kUsersAlias);
    EXPECT_EQ(engine.fieldCount(), users::kFieldCount);
    // An ASSERT, because the reads that follow take their values from the current record and mean
    // nothing without one.
    ASSERT_EQ(engine.recordCount(), 1);
    EXPECT_EQ(engine.recordNumber(), 1);
    EXPECT_TRUE(engine.read(users::密码).toByteArray().isEmpty());
    EXPECT_TRUE(engine.read(users::b).toString().isEmpty());
    EXPECT_EQ(engine.read(users::提醒).toInt(), 0);
    EXPECT_TRUE(engine.read(users::jfjzr).toString().isEmpty());
    EXPECT_EQ(engine.read(users::气损).toFloat(), 0.0f);

    ASSERT_TRUE(engine.modify({{users::b, QStringLiteral("城关燃气站")}}));
    // The first engine lets go here, so the second create meets an existing table and not one that
    // is still held open.
    engine.closeAll();
    TableEngine other;
    EXPECT_FALSE(createUsersTable(other, folder.path()));
    ASSERT_TRUE(openUsersTable(other, folder.path()));
    // The text written before the refused create is still there, so the refusal left the old table
    // alone.
    EXPECT_EQ(other.read(users::b).toString(), QStringLiteral("城关燃气站"));
}

TEST(UsersTable, SealedTableOpensAgainWithItsSettings) {
    TempFolder folder;
    const QByteArray adminHash = hashPassword(QStringLiteral("管理员口令"));
    ASSERT_NO_FATAL_FAILURE(leaveUsersTable(folder.path(),
                                            {{users::密码, adminHash},
                                             {users::b, QStringLiteral("城关镇天然气供应站")},
                                             {users::提醒, 300},
                                             {users::jfjzr, QStringLiteral("15")},
                                             {users::气损, QVariant::fromValue(2.5f)}},
                                            RunEnd::Sealed));
    EXPECT_TRUE(isEnciphered(folder.file(kTable)));
    EXPECT_TRUE(isEnciphered(folder.file(kMemos)));

    TableEngine engine;
    ASSERT_TRUE(openUsersTable(engine, folder.path()));
    EXPECT_FALSE(isEnciphered(folder.file(kTable)));
    ASSERT_EQ(engine.recordCount(), 1);
    EXPECT_EQ(engine.read(users::密码).toByteArray(), adminHash);
    EXPECT_TRUE(
        passwordMatches(engine.read(users::密码).toByteArray(), QStringLiteral("管理员口令")));
    EXPECT_EQ(engine.read(users::b).toString(), QStringLiteral("城关镇天然气供应站"));
    EXPECT_EQ(engine.read(users::提醒).toInt(), 300);
    EXPECT_EQ(engine.read(users::jfjzr).toString(), QStringLiteral("15"));
    EXPECT_FLOAT_EQ(engine.read(users::气损).toFloat(), 2.5f);
    EXPECT_TRUE(engine.read(users::操一).toByteArray().isEmpty());

    // sealed once more after this "login"
    ASSERT_TRUE(sealUsersTable(engine, folder.path()));
    EXPECT_TRUE(isEnciphered(folder.file(kTable)));
}

TEST(UsersTable, RefusedReopenKeepsOtherProcessesOut) {
    TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(leaveUsersTable(folder.path(), {}, RunEnd::Sealed));
    const auto lockedOut = [&] {
        return test::runLockProbe({QStringLiteral("read"), folder.file(kTable),
                                   folder.file(kMemos)}) == test::kProbeLockedOut;
    };
    TableEngine engine;
    ASSERT_TRUE(openUsersTable(engine, folder.path()));
    ASSERT_TRUE(lockedOut());

    // Neither the refused open nor its decipher attempt nor a seal from another engine may
    // touch the open table's files.
    TableEngine other;
    EXPECT_FALSE(openUsersTable(other, folder.path()));
    EXPECT_FALSE(sealUsersTable(other, folder.path()));
    EXPECT_TRUE(lockedOut());
    EXPECT_EQ(engine.recordCount(), 1);

    ASSERT_TRUE(sealUsersTable(engine, folder.path()));
    EXPECT_TRUE(isEnciphered(folder.file(kTable)));
}

TEST(UsersTable, PlainTableLeftByAnAbortedRunOpens) {
    TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(
        leaveUsersTable(folder.path(), {{users::jfjzr, QStringLiteral("28")}}, RunEnd::Aborted));
    TableEngine engine;
    ASSERT_TRUE(openUsersTable(engine, folder.path()));
    EXPECT_EQ(engine.recordCount(), 1);
    EXPECT_EQ(engine.read(users::jfjzr).toString(), QStringLiteral("28"));
}

TEST(UsersTable, TableWithoutARecordGetsABlankOne) {
    TempFolder folder;
    // Made with the bare engine call because createUsersTable would add the blank record itself,
    // and the repair on opening would go untested.
    ASSERT_TRUE(TableEngine::create(folder.file(kTable), usersFields()));
    TableEngine engine;
    ASSERT_TRUE(openUsersTable(engine, folder.path()));
    ASSERT_EQ(engine.recordCount(), 1);
    EXPECT_EQ(engine.recordNumber(), 1);
    EXPECT_TRUE(engine.read(users::密码).toByteArray().isEmpty());
}

TEST(UsersTable, MissingOrDamagedTableDoesNotOpen) {
    TempFolder folder;
    TableEngine engine;
    // The folder is still empty: opening must fail and not create a table.
    EXPECT_FALSE(openUsersTable(engine, folder.path()));

    const QByteArray junk = QByteArrayLiteral("no table here");
    ASSERT_TRUE(writeFileAtomic(folder.file(kTable), junk));
    ASSERT_TRUE(writeFileAtomic(folder.file(kMemos), junk));
    EXPECT_FALSE(openUsersTable(engine, folder.path()));
    EXPECT_FALSE(engine.isOpen(kUsersAlias));
    // A failed open must leave the bytes as they were, so no result of a decipher attempt may be
    // written back over them.
    EXPECT_EQ(readWholeFile(folder.file(kTable)), junk);
}

} // namespace
} // namespace vt
