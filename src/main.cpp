/*
 * Sets up the Qt application, runs the startup step and, unless that ends the program, shows the
 * login window and enters the event loop. The session, dialogs and clock are declared before the
 * window built from them, so they outlive it.
 */
#include "app/startup.h"
#include "platform/clock.h"
#include "platform/instance_lock.h"
#include "session/session.h"
#include "ui/fonts.h"
#include "ui/login_window.h"
#include "ui/pictures.h"
#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltrane"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(vt::appIcon());

    // Qt's own dialogs and standard buttons in Chinese.
    QTranslator qtTranslations;
    // Qt keeps a pointer to an installed translator, so it has to live as long as the event loop
    // runs.
    if (qtTranslations.load(QStringLiteral("qtbase_zh_CN"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);

    vt::installFontSubstitutions();
    QApplication::setFont(QFont(QStringLiteral("宋体"), 9));

    vt::Session session;
    session.programFolder = QCoreApplication::applicationDirPath();
    vt::QtDialogs dialogs;
    dialogs.setStartFolder(session.programFolder);
    vt::SystemClock clock;

    // The lock object lives until main returns, not just during startProgram.
    vt::InstanceLock lock;
    if (vt::startProgram(session, lock, dialogs) == vt::StartupResult::End)
        return 0;

    vt::LoginWindow login(session, dialogs, clock);
    login.show();
    app.exec();
    return 0;
}
