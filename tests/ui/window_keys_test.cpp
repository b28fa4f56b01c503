// moc reads no further than the test class; the core headers name fields in Chinese.
#ifndef Q_MOC_RUN
#include "platform/dialogs.h"
#include "session/session.h"
#include "store/customer_ledger.h"
#include "support/fixed_clock.h"
#include "support/must.h"
#include "support/program_folder.h"
#include "support/program_windows.h"
#include "support/scripted_dialogs.h"
#include "ui/customer_window.h"
#include "ui/file_name_box.h"
#include "ui/help_window.h"
#include "ui/login_window.h"
#include "ui/main_window.h"
#include "ui/payment_window.h"
#include "ui/print_preview_window.h"
#include "ui/table_browser.h"
#include "ui/usage_chart_window.h"
#endif

#include "support/modal_answerer.h"

#include <QPrinter>
#include <QtTest>
#include <memory>

using namespace vt;

namespace {

// A program folder with a ledger of one customer, open at that customer; the main window stands
// behind the other windows as it does in the program.
struct Office : test::ProgramRun {
    Office() {
        openNewLedger();
        must(session.engine.append({{ledger::用户名称, QStringLiteral("张三")}}));
        session.engine.goTo(1);
    }
    // The printer of a window that prints on one of its own owner's.
    QPrinter printer;
};

// The window of that name, made as its command makes it (over `main` where it has an owner).
std::unique_ptr<QWidget> makeWindow(const QString& name, Office& o, MainWindow* main) {
    return test::makeProgramWindow(name, o, o.printer, main); // nullptr: the main window itself
}

bool showAndActivate(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

QWidget* keyTarget(QWidget& window) {
    return window.focusWidget() ? window.focusWidget() : &window;
}

} // namespace

class WindowKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // F1 opens the help over the window it is pressed in: the user guide, or before the login
    // the login's help.
    void f1OpensTheHelpOverEveryWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        const int guide = int(WindowMode::UserGuide);
        QTest::newRow("main") << QString() << guide;
        for (const char* name :
             {"customer", "payment", "table browser", "print preview", "file name", "usage chart"})
            QTest::newRow(name) << QString::fromUtf8(name) << guide;
        QTest::newRow("login") << QStringLiteral("login") << int(WindowMode::LoginHelp);
    }
    void f1OpensTheHelpOverEveryWindow() {
        QFETCH(QString, name);
        QFETCH(int, mode);
        Office o;
        std::unique_ptr<QWidget> login;
        std::unique_ptr<MainWindow> main;
        if (name == QLatin1String("login"))
            login = makeWindow(name, o, nullptr);
        else
            main = std::make_unique<MainWindow>(o.session, o.dialogs, o.clock);
        std::unique_ptr<QWidget> made = login ? nullptr : makeWindow(name, o, main.get());
        QWidget& window = login ? *login : made ? *made : *main;
        QVERIFY(showAndActivate(window));
        o.session.windowMode = WindowMode::Search;

        QWidget* helpParent = nullptr;
        test::whenOpen<HelpWindow>([&](HelpWindow& help) {
            helpParent = help.parentWidget();
            help.reject();
        });
        QTest::keyClick(keyTarget(window), Qt::Key_F1);
        QCOMPARE(helpParent, &window);
        QCOMPARE(int(o.session.windowMode), mode);
    }

    // Esc is the way back out of every window that has one; the main and login windows, whose
    // closing ends the program, stay.
    void escClosesEveryWindowWithAWayBack_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("closes");
        for (const char* name : {"customer", "payment", "table browser", "print preview",
                                 "file name", "help", "usage chart"})
            QTest::newRow(name) << QString::fromUtf8(name) << true;
        QTest::newRow("main") << QString() << false;
        QTest::newRow("login") << QStringLiteral("login") << false;
    }
    void escClosesEveryWindowWithAWayBack() {
        QFETCH(QString, name);
        QFETCH(bool, closes);
        Office o;
        MainWindow main(o.session, o.dialogs, o.clock);
        std::unique_ptr<QWidget> made = makeWindow(name, o, &main);
        QWidget& window = made ? *made : main;
        QVERIFY(showAndActivate(window));

        QTest::keyClick(keyTarget(window), Qt::Key_Escape);
        QCOMPARE(window.isVisible(), !closes);
    }
};

QTEST_MAIN(WindowKeysTest)
#include "window_keys_test.moc"
