/*
 * Checks how log lines are built and how the log file in a folder is appended to, replaced and
 * loaded. The tests pass text through appendLogLineDurably or saveLog and read it back with
 * loadLog, which takes the folder and not the file name.
 */
#include "platform/codec.h"
#include "platform/files.h"
#include "store/log_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::TempFolder;

TEST(LogFile, LineIsEventFourBlanksDateTimeAndCrLf) {
    // Minutes and seconds of one digit are not padded: 14:05:09 is written as 14时5分9秒.
    const QDateTime when(QDate(2008, 9, 8), QTime(14, 5, 9));
    EXPECT_EQ(logLine(QStringLiteral("管理员登录"), when),
              QStringLiteral("管理员登录    2008年9月8日14时5分9秒\r\n"));
    EXPECT_EQ(logLine(QStringLiteral("退出系统"), QDateTime(QDate(2010, 12, 31), QTime(23, 0, 0))),
              QStringLiteral("退出系统    2010年12月31日23时0分0秒\r\n"));
}

TEST(LogFile, MissingLogIsEmpty) {
    TempFolder folder;
    EXPECT_EQ(loadLog(folder.path()), QString());
}

TEST(LogFile, DurableAppendsAndWholeSavesReadBack) {
    TempFolder folder;
    const QString first = QStringLiteral("操作员一登录    2008年9月8日8时0分0秒\r\n");
    const QString second = QStringLiteral("张三交费100元    2008年9月8日8时5分0秒\r\n");
    ASSERT_TRUE(appendLogLineDurably(folder.path(), first));
    ASSERT_TRUE(appendLogLineDurably(folder.path(), second));
    EXPECT_EQ(loadLog(folder.path()), first + second);
    // stored as GB18030
    EXPECT_EQ(readWholeFile(folder.file(QStringLiteral("日志.txt"))), toGbk(first + second));

    // saveLog replaces the whole content, so the two earlier lines are gone, and a later append
    // goes on after the saved text.
    const QString whole = QStringLiteral("退出系统    2008年9月8日18时0分0秒\r\n");
    ASSERT_TRUE(saveLog(folder.path(), whole));
    EXPECT_EQ(loadLog(folder.path()), whole);
    ASSERT_TRUE(appendLogLineDurably(folder.path(), first));
    EXPECT_EQ(loadLog(folder.path()), whole + first);

    // Saving an empty text clears the log, which then loads like a missing one.
    ASSERT_TRUE(saveLog(folder.path(), QString()));
    EXPECT_EQ(loadLog(folder.path()), QString());
}

TEST(LogFile, AppendToAMissingFolderFails) {
    TempFolder folder;
    // Neither way of writing creates the folder; both report failure instead.
    const QString missing = folder.file(QStringLiteral("no-such-folder"));
    EXPECT_FALSE(appendLogLineDurably(missing, QStringLiteral("x\r\n")));
    EXPECT_FALSE(saveLog(missing, QStringLiteral("x\r\n")));
}

} // namespace
} // namespace vt
