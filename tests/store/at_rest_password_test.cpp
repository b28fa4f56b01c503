/*
 * Checks which password atRestPassword() takes from the [jmkl] section of a folder's peizi.ini.
 * There are three outcomes: the password set there, the default when none is set, and no value at
 * all when peizi.ini is damaged or is a folder. The file is looked at afresh on each call, so a
 * test can change it and ask again.
 */
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "store/at_rest_password.h"
#include "support/temp_folder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(AtRestPassword, DefaultUnlessPeiziIniSetsOne) {
    test::TempFolder dir;
    const QString ini = dir.file(QStringLiteral("peizi.ini"));
    EXPECT_EQ(atRestPassword(dir.path()), QStringLiteral("5826"));
    ASSERT_TRUE(iniWrite(ini, QStringLiteral("ys1"), QStringLiteral("ys1"), QStringLiteral("0")));
    EXPECT_EQ(atRestPassword(dir.path()), QStringLiteral("5826"));
    // A key with an empty value counts as not set.
    ASSERT_TRUE(iniWrite(ini, QStringLiteral("jmkl"), QStringLiteral("jmkl"), QString()));
    EXPECT_EQ(atRestPassword(dir.path()), QStringLiteral("5826"));
    ASSERT_TRUE(
        iniWrite(ini, QStringLiteral("jmkl"), QStringLiteral("jmkl"), QStringLiteral("燃气 7391")));
    EXPECT_EQ(atRestPassword(dir.path()), QStringLiteral("燃气 7391"));
}

TEST(AtRestPassword, HarmlessVariationsOfPeiziIniGiveTheSamePasswordAndDamageGivesNone) {
    const QString password = QStringLiteral("燃气 7391");
    struct Case {
        const char* name;
        QByteArray bytes; // empty: peizi.ini is a folder
        // nullopt stands for a failure, which must stay distinct from the default.
        std::optional<QString> expected;
    };
    // The bytes with the NUL are given with their length, 18, because QByteArray would otherwise
    // end at the NUL. A key outside its section doesn't count, hence the default for the case
    // without a header.
    const Case cases[] = {
        {"GB18030, CRLF", toGbk(QStringLiteral("[jmkl]\r\njmkl=燃气 7391\r\n")), password},
        {"UTF-8 saved by Notepad",
         "\xEF\xBB\xBF" + QStringLiteral("[jmkl]\r\njmkl=燃气 7391").toUtf8(), password},
        {"LF and blanks", toGbk(QStringLiteral("  [ jmkl ]\n jmkl =  燃气 7391 \n")), password},
        {"no [jmkl] header", toGbk(QStringLiteral("jmkl=燃气 7391\r\n")), QStringLiteral("5826")},
        {"a NUL byte", QByteArray("[jmkl]\r\njmkl=x\0y\r\n", 18), std::nullopt},
        {"a folder", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder dir;
        const QString ini = dir.file(QStringLiteral("peizi.ini"));
        if (c.bytes.isEmpty())
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("peizi.ini")));
        else
            ASSERT_TRUE(writeFileAtomic(ini, c.bytes));
        EXPECT_EQ(atRestPassword(dir.path()), c.expected);
    }
}

} // namespace
} // namespace vt
