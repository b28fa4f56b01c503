/*
 * Tests the commands that look up, add and remove village groups kept as sections of an ini file.
 * Each test builds a temporary folder with chosen sections, calls a command with scripted answers,
 * and compares the file's sections or raw bytes afterwards. A group's name is the value stored in
 * its section, which need not equal the section's own name.
 */
#include "customers/customer_records.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "session/session.h"
#include "session/village_groups.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Kind = ScriptedDialogs::Kind;

struct Groups {
    test::TempFolder folder;
    Session session;
    // Section and value are given separately so that a test can make them differ. Without
    // arguments no ini file is created at all.
    explicit Groups(const QList<std::pair<QString, QString>>& sections = {}) {
        session.programFolder = folder.path();
        for (const auto& [section, value] : sections)
            EXPECT_TRUE(iniWrite(pz(), section, kVillageGroupKey, value));
    }
    QString pz() const { return folder.file(kVillageGroupFile); }
    // A missing file reads as empty bytes.
    QByteArray bytes() const { return readWholeFile(pz()).value_or(QByteArray()); }
};

// The test is one of containment, so 新东风村 belongs although the name is not at its start. The
// section with an empty value guards a special case: every text contains the empty string, so if
// it counted as a name, 东风1号 would be found as well.
TEST(VillageGroupCommands, AnAddressBelongsWhenItContainsSomeGroupName) {
    Groups groups({{QStringLiteral("东风村"), QStringLiteral("东风村")},
                   {QStringLiteral("西山"), QStringLiteral("西山")},
                   {QStringLiteral("空"), QString()}});
    const QList<std::pair<const char*, bool>> cases = {
        {"东风村1号", true}, {"新东风村", true}, {"西山东风村", true},
        {"东风1号", false},  {"", false},        {"西 山", false},
    };
    for (const auto& [address, found] : cases)
        EXPECT_EQ(findVillageGroup(groups.folder.path(), QString::fromUtf8(address)), found)
            << address;
    // Without an ini file there are no groups, and so no address belongs to one.
    EXPECT_FALSE(findVillageGroup(Groups().folder.path(), QStringLiteral("东风村1号")));
}

TEST(VillageGroupCommands, AddStoresTheNameOnceAndTellsIt) {
    Groups groups({{QStringLiteral("东风村"), QStringLiteral("东风村")}});
    ScriptedDialogs dialogs;
    // The answers are used up in order, one per call. The first has blanks around it that must not
    // reach the file; the second names a group that exists already.
    dialogs.answerText(QStringLiteral(" 西山 ")).answerText(QStringLiteral("东风村"));
    EXPECT_EQ(addVillageGroup(groups.session, dialogs), QStringLiteral("西山"));
    EXPECT_EQ(addVillageGroup(groups.session, dialogs), QStringLiteral("东风村"));
    EXPECT_EQ(dialogs.calls().at(0).title, QStringLiteral("请输入村组名"));
    EXPECT_TRUE(dialogs.calls().at(0).text.contains(QStringLiteral("例如")));
    EXPECT_EQ(dialogs.texts(Kind::Inform),
              QStringList({QStringLiteral("您输入的西山村组名已录入"),
                           QStringLiteral("您输入的东风村村组名已录入")}));
    EXPECT_EQ(villageGroupNames(groups.folder.path()),
              QStringList({QStringLiteral("东风村"), QStringLiteral("西山")}));
    // Adding 东风村 again reports success but creates no second section: one was there, one was
    // added.
    EXPECT_EQ(iniSections(groups.pz()).size(), 2);
}

// The name becomes a section header, a single line between brackets, so a bracket or line break in
// it would garble the file. A lone surrogate is half of a character pair and has no valid
// encoding. Comparing bytes also catches a rewrite that leaves the sections the same.
TEST(VillageGroupCommands, NamesThatWouldBreakTheFileAreRefusedAndNothingIsWritten) {
    const QList<std::pair<const char*, QString>> cases = {
        {"bracket", QStringLiteral("东]风")},
        {"opening bracket", QStringLiteral("[东风")},
        {"line break", QStringLiteral("东\n风")},
        {"carriage return", QStringLiteral("东\r风")},
        {"lone surrogate", QStringLiteral("东") + QChar(0xD800)},
    };
    for (const auto& [label, name] : cases) {
        SCOPED_TRACE(label);
        Groups groups({{QStringLiteral("东风村"), QStringLiteral("东风村")}});
        const QByteArray before = groups.bytes();
        ScriptedDialogs dialogs;
        dialogs.answerText(name);
        EXPECT_FALSE(addVillageGroup(groups.session, dialogs).has_value());
        EXPECT_EQ(dialogs.texts(Kind::Warn).size(), 1);
        EXPECT_TRUE(dialogs.texts(Kind::Inform).isEmpty());
        EXPECT_EQ(groups.bytes(), before);
    }
}

TEST(VillageGroupCommands, CancelOrAnEmptyNameWritesNothing) {
    Groups groups;
    ScriptedDialogs dialogs;
    dialogs.answerCancel().answerText(QStringLiteral("  "));
    EXPECT_FALSE(addVillageGroup(groups.session, dialogs).has_value());
    EXPECT_FALSE(addVillageGroup(groups.session, dialogs).has_value());
    // One prompt per call and nothing else: neither a cancel nor a blank name brings up a message.
    EXPECT_EQ(dialogs.calls().size(), 2);
    EXPECT_FALSE(fileExists(groups.pz()));
}

// Sections are matched by value, so removing 西山 takes the section 旧名 with it, which holds that
// value under another name. The remaining sections keep their order.
TEST(VillageGroupCommands, RemoveDropsEverySectionWithThatName) {
    Groups groups({{QStringLiteral("东风村"), QStringLiteral("东风村")},
                   {QStringLiteral("旧名"), QStringLiteral("西山")},
                   {QStringLiteral("西山"), QStringLiteral("西山")},
                   {QStringLiteral("北岭"), QStringLiteral("北岭")}});
    EXPECT_TRUE(removeVillageGroup(groups.session, QStringLiteral("西山")));
    EXPECT_EQ(iniSections(groups.pz()),
              QStringList({QStringLiteral("东风村"), QStringLiteral("北岭")}));
    const QByteArray before = groups.bytes();
    // An unknown name and an empty one both return false and leave the file byte for byte as it
    // was.
    EXPECT_FALSE(removeVillageGroup(groups.session, QStringLiteral("南湖")));
    EXPECT_FALSE(removeVillageGroup(groups.session, QString()));
    EXPECT_EQ(groups.bytes(), before);
}

} // namespace
} // namespace vt
