#include "shell/Application.h"
#include "shell/MainUnit1.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

int main(int argc, char** argv) {
    // The browser engine of the player samples refuses to start its sandbox
    // for the superuser; the samples are local pages, so run it without.
#ifndef Q_OS_WIN
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Murmelo"));
    app.setOrganizationName(QStringLiteral("Vantrel Software"));
    // The desktop knows the program by its desktop file; a display name would
    // be added to every caption ("Error — ...").
    app.setDesktopFileName(QStringLiteral("murmelo"));

    TMainForm1* main = ExecuteApplication();
    // The keeper puts the window where it was left; a first run centres it.
    if (main->FormStateEnabled) {
        main->RestorePlacement();
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), main->frameGeometry().size());
        r.moveCenter(s->availableGeometry().center());
        main->move(r.topLeft());
    }
    main->show();
    const int rc = app.exec();
    delete main;
    return rc;
}
