#include "app/program_place.h"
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
#include <tuple>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltrane"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(vt::appIcon());

    // Qt's own dialogs and standard buttons in Chinese.
    QTranslator qtTranslations;
    if (qtTranslations.load(QStringLiteral("qtbase_zh_CN"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);

    vt::installFontSubstitutions();
    QApplication::setFont(QFont(QStringLiteral("宋体"), 9));

    vt::Session session;
    // The executable's folder, or the user's data folder of an installed program; one that cannot
    // be made is refused at its lock, named.
    const vt::ProgramPlace place = vt::findProgramPlace(QCoreApplication::applicationDirPath());
    std::ignore = vt::prepareProgramFolder(place);
    session.programFolder = place.programFolder;
    vt::QtDialogs dialogs;
    dialogs.setStartFolder(session.programFolder);
    vt::SystemClock clock;

    vt::InstanceLock lock;
    if (vt::startProgram(session, lock, dialogs) == vt::StartupResult::End)
        return 0;

    vt::LoginWindow login(session, dialogs, clock);
    login.show();
    app.exec();
    return 0;
}
