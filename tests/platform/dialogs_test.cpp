#include "platform/dialogs.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using Kind = ScriptedDialogs::Kind;

TEST(ScriptedDialogs, AnswersAreConsumedInOrderAndCallsRecorded) {
    ScriptedDialogs scripted;
    scripted.answerYes()
        .answerCancel()
        .answerText(QStringLiteral("一组"))
        .answerInteger(5)
        .answerFile(QStringLiteral("/tmp/a.bf"));
    Dialogs& dialogs = scripted;

    dialogs.warn(QStringLiteral("不能为空"));
    EXPECT_TRUE(dialogs.askYesNo(QStringLiteral("确定吗?")));
    EXPECT_EQ(dialogs.askYesNoCancel(QStringLiteral("保存吗?")), Dialogs::Answer::Cancel);
    EXPECT_EQ(dialogs.inputText(QStringLiteral("村组名"), QStringLiteral("设置"), {}),
              QStringLiteral("一组"));
    EXPECT_EQ(dialogs.inputInteger(QStringLiteral("编号"), {}, 1, 1, 10), 5);
    EXPECT_EQ(dialogs.openFile(QStringLiteral("打开"), QStringLiteral("*.bf")),
              QStringLiteral("/tmp/a.bf"));

    EXPECT_TRUE(scripted.unexpected().isEmpty());
    EXPECT_EQ(scripted.pendingAnswers(), 0);
    // Five answers serve six calls, because a warning is recorded but takes no answer.
    ASSERT_EQ(scripted.calls().size(), 6);
    EXPECT_EQ(scripted.calls()[0].kind, Kind::Warn);
    EXPECT_EQ(scripted.calls()[0].title, QStringLiteral("警告："));
    EXPECT_EQ(scripted.calls()[1].title, QStringLiteral("提醒询问："));
    EXPECT_EQ(scripted.texts(Kind::InputText), QStringList{QStringLiteral("村组名")});
}

TEST(ScriptedDialogs, MissingOrMismatchedAnswersAreNotedAndRefuse) {
    ScriptedDialogs scripted;
    scripted.answerText(QStringLiteral("kept for later"));
    Dialogs& dialogs = scripted;

    EXPECT_FALSE(dialogs.askYesNo(QStringLiteral("q1")));                          // wrong kind
    EXPECT_FALSE(dialogs.inputNumber(QStringLiteral("q2"), {}, 0, 2).has_value()); // wrong kind
    // A mismatch leaves the answer at the front of the queue, so the later call of the right kind,
    // q3, still gets it.
    EXPECT_EQ(scripted.pendingAnswers(), 1);
    EXPECT_EQ(dialogs.inputText(QStringLiteral("q3"), {}, {}), QStringLiteral("kept for later"));
    EXPECT_EQ(dialogs.askYesNoCancel(QStringLiteral("q4")), Dialogs::Answer::Cancel); // none left
    EXPECT_TRUE(dialogs.saveFile(QStringLiteral("q5"), {}, {}).isEmpty());
    // The kind fits but 11 lies above the maximum of 10, so the call is refused and noted like a
    // missing answer.
    scripted.answerInteger(11);
    EXPECT_FALSE(dialogs.inputInteger(QStringLiteral("q6"), {}, 1, 1, 10).has_value());

    // q3 was answered properly and is not in the list, which puts q6 at index 4.
    ASSERT_EQ(scripted.unexpected().size(), 5);
    EXPECT_TRUE(scripted.unexpected()[0].contains(QStringLiteral("q1")));
    EXPECT_TRUE(scripted.unexpected()[4].contains(QStringLiteral("q6")));
}

} // namespace
} // namespace vt
