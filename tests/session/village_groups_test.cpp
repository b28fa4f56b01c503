/*
 * Checks that villageGroupNames() lists the groups in the pz.ini of a folder and follows the file
 * as it changes. The tests write the file in GBK, call the function and compare the names and
 * their order. The last test calls it again and again on one path, so a result wrongly kept from
 * an earlier call would be noticed.
 */
#include "platform/codec.h"
#include "platform/files.h"
#include "session/village_groups.h"
#include "support/temp_folder.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(VillageGroupsTest, NamesInFileOrderSkippingSectionsWithoutValue) {
    test::TempFolder folder;
    ASSERT_TRUE(writeFileAtomic(folder.file(QStringLiteral("pz.ini")),
                                toGbk(QStringLiteral("[东村]\r\nyy=东村\r\n"
                                                     "[空组]\r\n"
                                                     "[西村一组]\r\nyy=西村一组\r\n"))));
    EXPECT_EQ(villageGroupNames(folder.path()),
              QStringList({QStringLiteral("东村"), QStringLiteral("西村一组")}));
}

TEST(VillageGroupsTest, NoFileNoGroups) {
    test::TempFolder folder;
    EXPECT_TRUE(villageGroupNames(folder.path()).isEmpty());
}

TEST(VillageGroupsTest, EveryChangeOfTheFileIsSeen) {
    test::TempFolder folder;
    const QString ini = folder.file(QStringLiteral("pz.ini"));
    const auto names = [&] { return villageGroupNames(folder.path()); };
    ASSERT_TRUE(writeFileAtomic(ini, toGbk(QStringLiteral("[东村]\r\nyy=东村\r\n"))));
    EXPECT_EQ(names(), QStringList({QStringLiteral("东村")}));
    EXPECT_EQ(names(), QStringList({QStringLiteral("东村")}));

    // replaced whole, as the program writes it
    ASSERT_TRUE(writeFileAtomic(ini, toGbk(QStringLiteral("[东村]\r\nyy=东村\r\n"
                                                          "[南村]\r\nyy=南村\r\n"))));
    EXPECT_EQ(names(), QStringList({QStringLiteral("东村"), QStringLiteral("南村")}));

    // edited in place to the same size, as an editor might (a moment later)
    {
        // Closed at the end of the scope, which flushes the new bytes before the names are read
        // again.
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray text = file.readAll();
        // readAll() leaves the position at the end, so without this the text would be appended.
        ASSERT_TRUE(file.seek(0));
        file.write(
            QByteArray(text).replace(toGbk(QStringLiteral("南村")), toGbk(QStringLiteral("北村"))));
        // 南村 and 北村 take the same number of bytes, so the size doesn't give the change away. The
        // time is set two seconds ahead to make it differ from that of the write before.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(2),
                                     QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(names(), QStringList({QStringLiteral("东村"), QStringLiteral("北村")}));

    ASSERT_TRUE(removeFile(ini));
    EXPECT_TRUE(names().isEmpty());
}

} // namespace
} // namespace vt
