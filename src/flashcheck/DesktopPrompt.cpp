#include "DesktopPrompt.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace flashcheck {

namespace {

QtMessageHandler g_previousHandler = nullptr;

// Without a usable display Qt gives up with a fatal message and abort(); this program
// ends with 0 whatever happens, so leave quietly instead.
void exitQuietlyOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "flashcheck: %s\n", qPrintable(msg));
        std::_Exit(0);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, msg);
}

} // namespace

DesktopPrompt::DesktopPrompt() = default;
DesktopPrompt::~DesktopPrompt() = default;

void DesktopPrompt::ensureApplication() {
    if (QApplication::instance())
        return;
    g_previousHandler = qInstallMessageHandler(exitQuietlyOnFatal);
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
    qInstallMessageHandler(g_previousHandler);
}

bool DesktopPrompt::askYesNo(std::string_view text, std::string_view caption) {
    ensureApplication();
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(caption), QString::fromUtf8(text),
                    QMessageBox::Yes | QMessageBox::No, nullptr);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void DesktopPrompt::openAddress(std::string_view address) {
    // The desktop's URL handler decides how the browser window opens.
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(address)));
}

} // namespace flashcheck
