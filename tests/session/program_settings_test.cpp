/*
 * Checks the settings kept in peizi.ini in the program folder: window places, colours and the
 * switch for the reading volume check. Each test or case works in its own temporary folder, writes
 * the file through the save functions or directly with iniWrite, and then loads it again. Missing,
 * oversized and unreadable values are covered along with ordinary ones.
 */
#include "platform/files.h"
#include "platform/ini_file.h"
#include "session/program_settings.h"
#include "session/session.h"
#include "support/temp_folder.h"

#include <QDir>
#include <gtest/gtest.h>
#include <tuple>

namespace vt {
namespace {

using test::TempFolder;

TEST(WindowGeometry, LoginWindowDefaultsAndRememberedPlace) {
    TempFolder folder;
    const QString ini = folder.file(QStringLiteral("peizi.ini"));
    // No peizi.ini exists yet, so these are the defaults.
    WindowGeometry g = loginGeometry(folder.path());
    EXPECT_EQ(g.left, 100);
    EXPECT_EQ(g.top, 100);
    EXPECT_EQ(g.width, 454);
    EXPECT_EQ(g.height, 404);

    // Left, top, width and height in that order. The file receives them as width, height, left,
    // top, and the list of sections below holds it to that order.
    saveLoginGeometry(folder.path(), {12, 34, 500, 420});
    EXPECT_EQ(iniRead(ini, QStringLiteral("q窗口k"), QStringLiteral("q窗口.k"), {}),
              QStringLiteral("500"));
    EXPECT_EQ(iniRead(ini, QStringLiteral("q窗口g"), QStringLiteral("q窗口.g"), {}),
              QStringLiteral("420"));
    EXPECT_EQ(iniSections(ini), (QStringList{QStringLiteral("q窗口k"), QStringLiteral("q窗口g"),
                                             QStringLiteral("q窗口z"), QStringLiteral("q窗口d")}));

    // Saves the position alone: the size of 500 by 420 stored before must survive. A negative left
    // edge is kept as it is.
    saveLoginPosition(folder.path(), -8, 7);
    g = loginGeometry(folder.path());
    EXPECT_EQ(g.left, -8);
    EXPECT_EQ(g.top, 7);
    EXPECT_EQ(g.width, 500);
    EXPECT_EQ(g.height, 420);
    EXPECT_EQ(iniRead(ini, QStringLiteral("q窗口z"), QStringLiteral("q窗口.z"), {}),
              QStringLiteral("-8"));
}

TEST(WindowGeometry, NumbersBeyondAWindowsAreHeldWithinItsRange) {
    TempFolder folder;
    const QString ini = folder.file(QStringLiteral("peizi.ini"));
    // Each text lies outside the range of its setting, and 1e400 is too large even for a double.
    // Positions are held within -32768 to 32767. A size starts at 0, so the height of -5 becomes
    // 0.
    for (const auto& [section, key, text] :
         {std::tuple{"q窗口z", "q窗口.z", "-1e308"}, std::tuple{"q窗口d", "q窗口.d", "1e400"},
          std::tuple{"q窗口k", "q窗口.k", "1e308"}, std::tuple{"q窗口g", "q窗口.g", "-5"},
          std::tuple{"ys1", "ys1", "99999999999999999999"}, std::tuple{"ys2", "ys2", "-1e308"}})
        ASSERT_TRUE(iniWrite(ini, QString::fromUtf8(section), QString::fromUtf8(key),
                             QString::fromUtf8(text)));
    const WindowGeometry g = loginGeometry(folder.path());
    EXPECT_EQ(g.left, -32768);
    EXPECT_EQ(g.top, 32767);
    EXPECT_EQ(g.width, 32767);
    EXPECT_EQ(g.height, 0);
    Session session;
    session.programFolder = folder.path();
    // Colours run from 0 to 16777215, which is 0xFFFFFF; the two texts above end at the upper and
    // the lower bound.
    loadColours(session);
    EXPECT_EQ(session.backgroundColour, 16777215);
    EXPECT_EQ(session.textColour, 0);
}

TEST(WindowGeometry, MainWindowPositionDefaultsToZero) {
    TempFolder folder;
    WindowGeometry g = mainWindowPosition(folder.path());
    EXPECT_EQ(g.left, 0);
    EXPECT_EQ(g.top, 0);

    // The main window's sections have no q in front, so both windows can keep their places in the
    // same file.
    saveMainWindowPosition(folder.path(), 150, 60);
    g = mainWindowPosition(folder.path());
    EXPECT_EQ(g.left, 150);
    EXPECT_EQ(g.top, 60);
    EXPECT_EQ(iniRead(folder.file(QStringLiteral("peizi.ini")), QStringLiteral("窗口d"),
                      QStringLiteral("窗口.d"), {}),
              QStringLiteral("60"));
}

TEST(ReadingVolumeCheck, OffOnlyForTheNumberZero) {
    // What counts is the number and not the spelling: " 0 " and "0.0" switch the check off as "0"
    // does, while "0abc" is not a number and leaves it on.
    const std::pair<const char*, bool> cases[] = {
        {"0", false}, {" 0 ", false}, {"0.0", false}, {"1", true},    {"2", true},
        {"-1", true}, {"", true},     {"abc", true},  {"0abc", true}, {"否", true},
    };
    for (const auto& [text, on] : cases) {
        SCOPED_TRACE(text);
        TempFolder folder;
        ASSERT_TRUE(iniWrite(folder.file(QStringLiteral("peizi.ini")), QStringLiteral("hlx"),
                             QStringLiteral("jc"), QString::fromUtf8(text)));
        Session session;
        session.programFolder = folder.path();
        // Starts from the opposite value, so the test passes only if loading really sets the
        // field.
        session.readingVolumeCheck = !on;
        loadReadingVolumeCheck(session);
        EXPECT_EQ(session.readingVolumeCheck, on);
    }
}

// A missing file or key, and a peizi.ini that cannot be read, leave the check on.
TEST(ReadingVolumeCheck, OnWhenNotSetOrUnreadable) {
    // How peizi.ini is prepared: left out, written with the given bytes, or created as a folder.
    enum What { NoFile, Bytes, Folder };
    // The length of 14 is given because QByteArray would otherwise stop at the first NUL and drop
    // it. That file does contain jc=0, yet the check stays on, so a NUL makes the whole file count
    // as unreadable.
    const std::tuple<const char*, What, QByteArray> cases[] = {
        {"no file", NoFile, {}},
        {"no key", Bytes, QByteArray("[ys1]\r\nys1=0\r\n")},
        {"a NUL byte", Bytes, QByteArray("[hlx]\r\njc=0\r\n\0", 14)},
        {"a folder", Folder, {}},
    };
    for (const auto& [what, kind, bytes] : cases) {
        SCOPED_TRACE(what);
        TempFolder folder;
        const QString ini = folder.file(QStringLiteral("peizi.ini"));
        if (kind == Bytes) {
            ASSERT_TRUE(writeFileAtomic(ini, bytes));
        } else if (kind == Folder) {
            // A folder under the file's name exists but cannot be read as a file.
            ASSERT_TRUE(QDir().mkdir(ini));
        }
        Session session;
        session.programFolder = folder.path();
        session.readingVolumeCheck = false;
        loadReadingVolumeCheck(session);
        EXPECT_TRUE(session.readingVolumeCheck);
    }
}

} // namespace
} // namespace vt
