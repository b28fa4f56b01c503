/*
 * Exercises the help window on a real widget: the guide it loads from a folder, its about text,
 * its colours and the shaped picture window attached to it. Each test makes its own temporary
 * folder and hands the path to the window's constructor, so a guide file has to be written before
 * the window is built. The picture window is reached through its owner and checked first at rest,
 * then while the owner moves.
 */
#include "platform/codec.h"
#include "support/temp_folder.h"
#include "ui/help_window.h"
#include "ui/picture_window.h"

#include <QBitmap>
#include <QFile>
#include <QtTest>
#include <cmath>

using namespace vt;

class HelpWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void userGuideIsReadAsGb18030_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("main window menu") << int(WindowMode::UserGuide);
        QTest::newRow("login window menu") << int(WindowMode::LoginHelp);
    }

    void userGuideIsReadAsGb18030() {
        QFETCH(int, mode);
        test::TempFolder folder;
        // two-byte GBK characters and a four-byte GB18030 one
        const QString guide = QStringLiteral("一、登录\r\n输入密码后点“确定”。€ 𠀀\r\n");
        QFile file(folder.file(QStringLiteral("使用说明.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The guide goes out as raw bytes without text mode, so its CR LF pairs reach the disk
        // unchanged; the text box reports plain LF, hence the replacement in the expected string.
        file.write(toGbk(guide));
        file.close();

        // The last two arguments are background and text colour, here black and white.
        HelpWindow window(WindowMode(mode), folder.path(), 0, 16777215);
        QCOMPARE(window.textBox()->toPlainText(),
                 QString(guide).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QVERIFY(window.textBox()->isReadOnly());
        QVERIFY(!window.pictureLabel());
    }

    void missingGuideGivesAnEmptyText() {
        test::TempFolder folder;
        HelpWindow window(WindowMode::UserGuide, folder.path(), 0, 16777215);
        QCOMPARE(window.textBox()->toPlainText(), QString());
    }

    void aboutShowsTheTextWithThePictureBeside() {
        test::TempFolder folder;
        HelpWindow window(WindowMode::About, folder.path(), 0, 16777215);
        QCOMPARE(window.textBox()->toPlainText(), HelpWindow::aboutText());
        QVERIFY(window.pictureLabel());
        QVERIFY(!window.pictureLabel()->pixmap().isNull());
    }

    void coloursAreBlueGreenRedIntegers() {
        test::TempFolder folder;
        // 255 is pure red, 16711680 (255 * 65536) pure blue
        HelpWindow window(WindowMode::UserGuide, folder.path(), 255, 16711680);
        QCOMPARE(window.textBox()->palette().color(QPalette::Base), QColor(255, 0, 0));
        QCOMPARE(window.textBox()->palette().color(QPalette::Text), QColor(0, 0, 255));
    }

    void pictureWindowIsShapedHalfTransparentAndOwned() {
        test::TempFolder folder;
        HelpWindow window(WindowMode::UserGuide, folder.path(), 0, 16777215);
        PictureWindow* picture = window.pictureWindow();
        QVERIFY(picture);
        QCOMPARE(picture->parentWidget(), &window);
        // It has a parent, so it dies with the help window, yet it is still a top-level window
        // with its own position and mask.
        QVERIFY(picture->isWindow());
        QVERIFY(picture->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(picture->size(), QSize(173, 172));
        QCOMPARE(qRound(picture->windowOpacity() * 255), 120);
        const QRegion mask = picture->mask();
        QVERIFY(!mask.isEmpty());
        QVERIFY(!mask.contains(QPoint(0, 0)));   // a corner is cut away
        QVERIFY(mask.contains(QPoint(86, 120))); // the middle stays
    }

    void pictureWindowFollowsEveryMove() {
        test::TempFolder folder;
        HelpWindow window(WindowMode::UserGuide, folder.path(), 0, 16777215);
        // Without a window border, 781 / 2 = 390.5 gives 390 and 557 / 1.6 = 348.125 gives 348.
        window.resize(781, 557); // odd sizes: both divisions have a fraction to drop
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const QPoint to : {QPoint(120, 80), QPoint(40, 333)}) {
            window.move(to);
            const QRect outer = window.frameGeometry();
            const QPoint expected(outer.left() + int(std::trunc(outer.width() / 2.0)),
                                  outer.top() + int(std::trunc(outer.height() / 1.6)));
            // Moves arrive through the event loop, so the position is polled rather than read
            // once.
            QTRY_COMPARE(window.pictureWindow()->pos(), expected);
            QVERIFY(window.pictureWindow()->isVisible());
        }
    }
};

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
