/*
 * Checks that the password falls back to the default while peizi.ini is missing, lacks the jmkl
 * key or holds it empty, and is otherwise the stored text, blank and Chinese characters included.
 */
#include "platform/at_rest_password.h"
#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(AtRestPassword, DefaultUnlessPeiziIniSetsOne) {
    test::TempFolder dir;
    const QString ini = dir.file(QStringLiteral("peizi.ini"));
    EXPECT_EQ(atRestPassword(dir.path()), QStringLiteral("5826"));
    // Creates the file with another section only, so that the key is absent although the file
    // exists.
    ASSERT_TRUE(iniWrite(ini, QStringLiteral("ys1"), QStringLiteral("ys1"), QStringLiteral("0")));
    EXPECT_EQ(atRestPassword(dir.path()), QStringLiteral("5826"));
    ASSERT_TRUE(iniWrite(ini, QStringLiteral("jmkl"), QStringLiteral("jmkl"), QString()));
    EXPECT_EQ(atRestPassword(dir.path()), QStringLiteral("5826"));
    ASSERT_TRUE(
        iniWrite(ini, QStringLiteral("jmkl"), QStringLiteral("jmkl"), QStringLiteral("燃气 7391")));
    EXPECT_EQ(atRestPassword(dir.path()), QStringLiteral("燃气 7391"));
}

} // namespace
} // namespace vt
