/*
 * Checks that the village group names are read from pz.ini in a folder, in file order, and that a
 * folder without that file gives an empty list.
 */
#include "app/village_groups.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(VillageGroupsTest, NamesInFileOrderSkippingSectionsWithoutValue) {
    test::TempFolder folder;
    ASSERT_TRUE(writeFileAtomic(folder.file(QStringLiteral("pz.ini")),
                                toGbk(QStringLiteral("[东村]\r\nyy=东村\r\n"
                                                     "[空组]\r\n"
                                                     "[西村一组]\r\nyy=西村一组\r\n"))));
    // The section without a value stands in the middle, so skipping it must not end the reading.
    EXPECT_EQ(villageGroupNames(folder.path()),
              QStringList({QStringLiteral("东村"), QStringLiteral("西村一组")}));
}

TEST(VillageGroupsTest, NoFileNoGroups) {
    test::TempFolder folder;
    EXPECT_TRUE(villageGroupNames(folder.path()).isEmpty());
}

} // namespace
} // namespace vt
