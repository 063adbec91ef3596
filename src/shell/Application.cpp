/*
 * Shows the splash and processes pending events so that it paints before the main window and its
 * peers are built; the main form later asks through the two callbacks whether it may close and
 * when to close it.
 */
#include "shell/Application.h"

#include "shell/MainUnit1.h"
#include "shell/PeerWindows.h"
#include "shell/SplashUnit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TMainForm1* ExecuteApplication(int splashMs) {
    auto* splash = new TSplashForm(nullptr, splashMs);
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    auto* main = new TMainForm1;
    MakePeerWindows(*main);

    main->SplashMayClose = [splash] { return splash->MayClose(); };
    main->CloseSplash = [splash] {
        splash->close();
        splash->deleteLater();
    };
    return main;
}
