/*
 * Checks that the matcher reports the index of every name contained in a text, once each and in
 * ascending order, even where names overlap or repeat; the empty name is not reported.
 */
#include "customers/village_matcher.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

TEST(VillageMatcher, FindsEveryContainedNameOnceInNameOrder) {
    const VillageMatcher matcher({QStringLiteral("东风村"), QStringLiteral("东风"), QString(),
                                  QStringLiteral("村二"), QStringLiteral("风村二组"),
                                  QStringLiteral("𠀀村"), QStringLiteral("东风村")});
    const QList<std::pair<const char*, std::vector<int>>> cases = {
        {"东风村二组5号", {0, 1, 3, 4, 6}},
        {"东风东风", {1}},
        {"东 风村", {}},
        {"新𠀀村", {5}},
        {"", {}},
        {"西山", {}},
    };
    // The stale 99 and the reuse between cases show that groupsIn replaces the vector's contents.
    std::vector<int> found{99};
    for (const auto& [text, expected] : cases) {
        matcher.groupsIn(QString::fromUtf8(text), found);
        EXPECT_EQ(found, expected) << text;
    }
}

} // namespace
} // namespace vt
