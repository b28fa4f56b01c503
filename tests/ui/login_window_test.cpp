// moc reads no further than the test class; the core headers name fields in Chinese.
#ifndef Q_MOC_RUN
#include "app/login.h"
#include "app/startup.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "session/program_settings.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "store/users_table.h"
#include "support/fixed_clock.h"
#include "support/program_folder.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "ui/colour_picker.h"
#include "ui/login_window.h"
#include "ui/main_window.h"
#include "ui/ripple_effect.h"
#endif

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

using namespace vt;

namespace {

using Kind = ScriptedDialogs::Kind;

using Run = test::ProgramRun;

} // namespace

// Drives the login window through its own labels, boxes and menu commands. Each test builds its
// own Run before any window, since the windows work on its session, dialogs and clock and must be
// destroyed before it. Settings are read back from Run's folder or session, and message boxes from
// the texts its scripted dialogs have recorded.
class LoginWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensAtTheRememberedPlaceAndSize() {
        Run run;
        {
            // The block destroys this window before the second one opens, so the second must take
            // its place from what was stored.
            LoginWindow window(run.session, run.dialogs, run.clock);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(window.pos(), QPoint(100, 100));
            QCOMPARE(window.size(), QSize(454, 404));

            window.move(150, 160);
            // Move and resize events may arrive late, so the first value is polled. The second is
            // compared at once, which requires left and top, and likewise width and height, to be
            // saved together.
            QTRY_COMPARE(loginGeometry(run.folder.path()).left, 150);
            QCOMPARE(loginGeometry(run.folder.path()).top, 160);
            window.resize(500, 420);
            QTRY_COMPARE(loginGeometry(run.folder.path()).width, 500);
            QCOMPARE(loginGeometry(run.folder.path()).height, 420);
        }
        LoginWindow again(run.session, run.dialogs, run.clock);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.pos(), QPoint(150, 160));
        QCOMPARE(again.size(), QSize(500, 420));
    }

    void startsWithTheLoginFormAndStoredCaption() {
        Run run;
        // The window is never shown here. The checks therefore use isHidden(), which tells whether
        // a widget was itself hidden; isVisible() would be false for every child of an unshown
        // window.
        LoginWindow window(run.session, run.dialogs, run.clock);
        QCOMPARE(window.windowTitle(), QStringLiteral("Veltrane2008.9.8"));
        QCOMPARE(window.promptLabel()->text(), QStringLiteral("请输入您的登录密码"));
        // The leading spaces belong to the text and are compared as well.
        QCOMPARE(window.hintLabel()->text(),
                 QStringLiteral("             密码初始值为空直接点确定进入"));
        QCOMPARE(window.okLabel()->text(), QStringLiteral("确     定"));
        QCOMPARE(window.passwordBox()->echoMode(), QLineEdit::Password);
        QVERIFY(window.oldPasswordBox()->isHidden());
        QVERIFY(window.confirmBox()->isHidden());
        QVERIFY(window.colourPicker()->isHidden());
        QCOMPARE(window.passwordBox()->toolTip(),
                 QStringLiteral("填写不同身份的密码即以不同的身份进入"));
        QCOMPARE(window.picture()->geometry(), LoginWindow::pictureRect);
        QCOMPARE(window.okLabel()->geometry(), LoginWindow::okRect);
        QCOMPARE(window.passwordBox()->geometry(), LoginWindow::passwordRect);

        // The settings menu in its order (separators as "-"), and the help menu.
        QStringList settings;
        const QList<QAction*> menus = window.menuBar()->actions();
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[0]->text(), QStringLiteral("设置"));
        QCOMPARE(menus[1]->text(), QStringLiteral("帮助"));
        // The joined string checks names, order and grouping in one comparison, so moving a
        // command or a separator fails here.
        for (QAction* a : menus[0]->menu()->actions())
            settings << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(settings.join(QLatin1Char(',')),
                 QStringLiteral("单位名称设置,-,管理员密码,操作员一密码,操作员二密码,-,"
                                "缴费结止日,月气损度数,欠费提醒额度,-,背景颜色,文本颜色"));
        QVERIFY(window.menuCommand(QStringLiteral("使用说明")));

        // Every control of the window can be found by its accessible name.
        for (QWidget* control :
             window.centralWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY2(!control->accessibleName().isEmpty(), control->metaObject()->className());
    }

    // The hint stays where it stands and inside the frame: a text too long for it at the window's
    // font is written smaller, never beyond the frame's edge.
    void theHintKeepsInsideTheFrame_data() {
        // Each row puts the window into a form with a different hint, since the length of the text
        // decides whether it has to shrink.
        QTest::addColumn<QString>("command"); // a settings command; empty: the login form
        QTest::newRow("login") << QString();
        QTest::newRow("deadline day") << QStringLiteral("缴费结止日");
        QTest::newRow("password change") << QStringLiteral("操作员一密码");
    }
    void theHintKeepsInsideTheFrame() {
        QFETCH(QString, command);
        Run run;
        LoginWindow window(run.session, run.dialogs, run.clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (!command.isEmpty())
            window.menuCommand(command)->trigger();
        // The list is built before the first resize, so its first entry is the size the window
        // opened with. The other two are smaller and larger than that.
        for (const QSize size : {window.size(), QSize(300, 250), QSize(700, 600)}) {
            window.resize(size);
            QLabel* hint = window.hintLabel();
            // The label keeps its rectangle at every window size; only the writing in it may
            // change.
            QCOMPARE(hint->geometry(), LoginWindow::hintRect);
            QFrame* frame = nullptr;
            // QLabel is a QFrame too, so this search also returns the labels. The accessible name
            // picks out the one frame that is meant.
            for (QFrame* f : window.centralWidget()->findChildren<QFrame*>())
                if (f->accessibleName() == QStringLiteral("登录"))
                    frame = f;
            QVERIFY(frame);
            // bottom() is the frame's last pixel row, and taking off the border width gives the
            // last row free for text. With a bottom of 200 and a border of 2, text may reach row
            // 198.
            const int inside = frame->geometry().bottom() - frame->frameWidth();
            const int needed = hint->heightForWidth(hint->width());
            // Text of `needed` rows starting at y ends at y + needed - 1: 30 rows from 100 end at
            // 129.
            QVERIFY2(hint->y() + needed - 1 <= inside,
                     qPrintable(QStringLiteral("%1 px for %2").arg(needed).arg(hint->text())));
        }
    }

    void passwordBoxTakesAtMostThirtyBytes() {
        Run run;
        LoginWindow window(run.session, run.dialogs, run.clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Chinese comes from the input method: sixteen characters, 32 bytes.
        QInputMethodEvent typed;
        // The text arrives in one commit, so the limit has to cut within a single input and not
        // just refuse the next key. At two bytes a character, fifteen characters make the full 30
        // and the sixteenth is dropped.
        typed.setCommitString(QStringLiteral("一二三四五六七八九十壹贰叁肆伍陆"));
        QApplication::sendEvent(window.passwordBox(), &typed);
        QCOMPARE(window.passwordBox()->text(), QStringLiteral("一二三四五六七八九十壹贰叁肆伍"));
    }

    void valueSettingShowsItsFormAndSavesOnOk() {
        Run run;
        LoginWindow window(run.session, run.dialogs, run.clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A settings command turns the login form into an entry form: the password box takes the
        // value, and windowMode in the session says what OK will save.
        window.menuCommand(QStringLiteral("缴费结止日"))->trigger();
        QCOMPARE(run.dialogs.texts(Kind::Inform).size(), 1); // the late-fee notice first
        QCOMPARE(run.session.windowMode, WindowMode::DeadlineDay);
        QCOMPARE(window.promptLabel()->text(), QStringLiteral("年份和月分不要输"));
        QCOMPARE(window.hintLabel()->text(),
                 QStringLiteral("                    您尚未设置缴费结止日"));
        // The value is no secret, so the same box that masks a password now shows what is typed.
        QCOMPARE(window.passwordBox()->echoMode(), QLineEdit::Normal);
        QVERIFY(window.okLabel()->isHidden());
        QVERIFY(window.oldPasswordBox()->isHidden());
        QVERIFY(window.confirmBox()->isHidden());

        QTest::keyClicks(window.passwordBox(), QStringLiteral("15"));
        // OK appears only once something has been typed, so an empty value can't be confirmed by a
        // click.
        QVERIFY(!window.okLabel()->isHidden());
        QTest::mouseClick(window.okLabel(), Qt::LeftButton);

        QCOMPARE(run.dialogs.texts(Kind::Inform).last(),
                 QStringLiteral("缴费结止日设置为每月的 15 号.请重新登录"));
        // Saving ends the program instead of going on to the main window; the new value takes a
        // fresh login.
        QVERIFY(window.programEnded());
        QVERIFY(window.mainWindow() == nullptr);
        QVERIFY(run.dialogs.unexpected().isEmpty());
    }

    void passwordChangeShowsTheThreeBoxes() {
        Run run;
        LoginWindow window(run.session, run.dialogs, run.clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Typed into the login form first, so that the check for an empty box below proves the
        // command clears it.
        QTest::keyClicks(window.passwordBox(), QStringLiteral("abc"));

        window.menuCommand(QStringLiteral("操作员一密码"))->trigger();
        QCOMPARE(run.session.windowMode, WindowMode::OperatorOnePassword);
        QVERIFY(!window.oldPasswordBox()->isHidden());
        QVERIFY(!window.confirmBox()->isHidden());
        // The old password is masked while the new one is readable. The password box now serves as
        // the first of the two boxes for the new password.
        QCOMPARE(window.oldPasswordBox()->echoMode(), QLineEdit::Password);
        QCOMPARE(window.passwordBox()->echoMode(), QLineEdit::Normal);
        QVERIFY(window.passwordBox()->text().isEmpty());
        QVERIFY(window.promptLabel()->text().isEmpty());
        QCOMPARE(window.hintLabel()->text(),
                 QStringLiteral("  旧密码                新密码                新密码"));
        QVERIFY(window.okLabel()->isHidden());
        QVERIFY(window.passwordBox()->toolTip().isEmpty());
        // Focus may change only once events are processed, hence the polling here and after each
        // Enter.
        QTRY_VERIFY(window.oldPasswordBox()->hasFocus());

        // Enter moves on from box to box; it never logs in by itself.
        QTest::keyClick(window.oldPasswordBox(), Qt::Key_Return);
        QTRY_VERIFY(window.passwordBox()->hasFocus());
        QTest::keyClick(window.passwordBox(), Qt::Key_Return);
        QTRY_VERIFY(window.confirmBox()->hasFocus());
        // With no dialog recorded, neither the command nor the Enter keys started a login or a
        // change.
        QVERIFY(run.dialogs.calls().isEmpty());
    }

    // Enter in the password box is a click on 确定 while 确定 is shown; with the new password's
    // confirmation box below it Enter moves on instead (passwordChangeShowsTheThreeBoxes).
    void enterInThePasswordBoxIsAClickOnOk_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("outcome");
        // Plain literals are stored as QString in a test table, so `outcome` can be written
        // without a wrapper.
        QTest::newRow("login, empty password") << QString() << QString() << "main window";
        QTest::newRow("deadline day")
            << QStringLiteral("缴费结止日") << QStringLiteral("15") << "ended";
        QTest::newRow("deadline day, 确定 not shown yet")
            << QStringLiteral("缴费结止日") << QString() << "stays";
    }
    void enterInThePasswordBoxIsAClickOnOk() {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(QString, outcome);
        Run run;
        // Queued for every row, though only the login row opens a main window; in the others the
        // answer stays unused.
        run.dialogs.answerNo(); // the daily archive when the main window closes
        LoginWindow window(run.session, run.dialogs, run.clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (!command.isEmpty())
            window.menuCommand(command)->trigger();
        // Counted after the command, because opening the deadline form already shows a notice. The
        // comparison for "stays" must see only what Enter caused.
        const qsizetype callsBefore = run.dialogs.calls().size();
        QTest::keyClicks(window.passwordBox(), typed);
        // Checks the starting point of the row: OK is hidden only where nothing was typed into the
        // deadline form. The login form shows it even with an empty password.
        QCOMPARE(window.okLabel()->isHidden(), outcome == QLatin1String("stays"));

        QTest::keyClick(window.passwordBox(), Qt::Key_Return);
        if (outcome == QLatin1String("main window")) {
            QVERIFY(window.mainWindow() != nullptr);
            QCOMPARE(run.session.roleName, QStringLiteral("管理员"));
            // Closed while `run` still exists, as closing asks the scripted dialogs a question.
            window.mainWindow()->close();
        } else if (outcome == QLatin1String("ended")) {
            QCOMPARE(run.dialogs.texts(Kind::Inform).last(),
                     QStringLiteral("缴费结止日设置为每月的 15 号.请重新登录"));
            QVERIFY(window.programEnded());
        } else {
            // While OK is hidden Enter must do nothing: no message, no end of the program and no
            // login.
            QCOMPARE(run.dialogs.calls().size(), callsBefore);
            QVERIFY(!window.programEnded());
            QVERIFY(window.mainWindow() == nullptr);
        }
        QVERIFY(run.dialogs.unexpected().isEmpty());
    }

    void colourCommandsSaveTheChosenColour() {
        Run run;
        LoginWindow window(run.session, run.dialogs, run.clock);
        window.menuCommand(QStringLiteral("文本颜色"))->trigger();
        QVERIFY(!window.colourPicker()->isHidden());
        // 15527148 is 0xECECEC, a light grey with 236 in all three parts.
        QCOMPARE(window.colourPicker()->colour(), 15527148); // the preset without peizi.ini
        QVERIFY(window.passwordBox()->toolTip().isEmpty());

        // Choosing is enough to save; no click on OK follows.
        window.colourPicker()->choose(255);
        QCOMPARE(run.session.textColour, 255);
        // One picker serves both commands, so it must be loaded with the background's own preset
        // of 0 and not keep the 255 just chosen for the text.
        window.menuCommand(QStringLiteral("背景颜色"))->trigger();
        QCOMPARE(window.colourPicker()->colour(), 0);
        window.colourPicker()->choose(65280);
        QCOMPARE(run.session.backgroundColour, 65280);
        // Read after both choices, so it also shows that saving the background left the text
        // colour alone.
        QCOMPARE(colourPickerPreset(run.session, kTextColourSelection), 255);
        QCOMPARE(colourPickerPreset(run.session, kBackgroundColourSelection), 65280);
        QVERIFY(!window.programEnded()); // the window stays usable for logging in
    }

    void emptyPasswordOnTheFirstRunOpensTheMainWindow() {
        Run run;
        run.dialogs.answerNo(); // the daily archive when the main window closes
        LoginWindow window(run.session, run.dialogs, run.clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // OK is a label, not a button, so the click is sent to it as a mouse event.
        QTest::mouseClick(window.okLabel(), Qt::LeftButton);

        QVERIFY(window.mainWindow() != nullptr);
        QCOMPARE(run.dialogs.texts(Kind::Inform).first(),
                 QStringLiteral("您将以 管理员 的身份登录"));
        QCOMPARE(run.session.roleName, QStringLiteral("管理员"));
        // The login window is hidden, not closed, and the program counts as running until the main
        // window closes.
        QVERIFY(window.isHidden());
        QVERIFY(window.mainWindow()->isVisible());
        // The first login must also have created the users and ledger files in the program folder.
        QVERIFY(fileExists(run.folder.file(kUsersFile)));
        QVERIFY(fileExists(run.folder.file(kLedgerFile)));
        QVERIFY(!window.programEnded());

        // Closing the main window is what ends the program; the login window does not come back.
        // The answer queued at the start covers the question asked here, so no unexpected dialog
        // may be left.
        window.mainWindow()->close();
        QVERIFY(window.programEnded());
        QVERIFY(run.dialogs.unexpected().isEmpty());
    }
};

// Runs the tests under a QApplication, which the windows, focus and input events above depend on.
QTEST_MAIN(LoginWindowTest)
#include "login_window_test.moc"
