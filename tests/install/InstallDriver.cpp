// Drives the installed program the way a user would, from inside its own
// process: loaded with LD_PRELOAD, it starts with the application and clicks
// through import, generation and close, answering each box on the way. The
// program itself is the installed file, unchanged.
//
//   MURMELO_DRIVE_IMPORT   the MP3 file to import
//   MURMELO_DRIVE_REPORT   where to write what happened, one line per event

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

namespace {

enum class Stage { WaitForWindow, Import, WaitForImport, Generate, WaitForGenerate, Close, Done };

Stage g_stage = Stage::WaitForWindow;
int g_ticks = 0;
QWidget* g_lastModal = nullptr;

void report(const QString& line) {
    QFile f(qEnvironmentVariable("MURMELO_DRIVE_REPORT"));
    if (f.open(QIODevice::Append | QIODevice::Text))
        f.write((line + '\n').toUtf8());
}

QWidget* topLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

template <typename W> W* child(QWidget* main, const char* name) {
    return main ? main->findChild<W*>(QLatin1String(name)) : nullptr;
}

void press(QAbstractButton* b) {
    QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
}

// Answers whatever modal window is up; true when there was one.
bool answerModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
        const QString mp3 = qEnvironmentVariable("MURMELO_DRIVE_IMPORT");
        if (files != g_lastModal)
            report(QStringLiteral("file dialog: ") + files->windowTitle());
        g_lastModal = files;
        // typed as a user would; the dialog's own folder view loads later
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(mp3);
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
        return true;
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        report(QStringLiteral("message: ") + box->text().simplified());
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (!ok)
            ok = box->button(QMessageBox::Yes);
        if (ok)
            press(ok);
        else
            QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
        return true;
    }
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        QString text;
        for (QLabel* l : dialog->findChildren<QLabel*>())
            text += l->text().simplified() + ' ';
        report(QStringLiteral("dialog ") + dialog->objectName() + ": " + text.trimmed());
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return true;
    }
    return false;
}

void tick() {
    if (++g_ticks > 600) { // a minute at 100 ms
        report(QStringLiteral("gave up waiting"));
        QCoreApplication::exit(3);
        return;
    }
    if (answerModal())
        return;
    QWidget* main = topLevel("MainForm1");
    if (!main)
        return;
    auto* files = child<QListWidget>(main, "FilesList");
    switch (g_stage) {
    case Stage::WaitForWindow:
        if (!topLevel("SplashForm"))
            g_stage = Stage::Import;
        break;
    case Stage::Import:
        report(QStringLiteral("import"));
        child<QRadioButton>(main, "PlayRadio")->click();
        press(child<QAbstractButton>(main, "ImportBtn"));
        g_stage = Stage::WaitForImport;
        break;
    case Stage::WaitForImport:
        if (files && files->currentItem()) {
            report(QStringLiteral("selected: ") + files->currentItem()->text());
            g_stage = Stage::Generate;
        }
        break;
    case Stage::Generate:
        report(QStringLiteral("generate"));
        press(child<QAbstractButton>(main, "GenerateBtn"));
        g_stage = Stage::WaitForGenerate;
        break;
    case Stage::WaitForGenerate:
        g_stage = Stage::Close; // the generation ran in the click; its boxes are answered above
        break;
    case Stage::Close:
        report(QStringLiteral("close"));
        QMetaObject::invokeMethod(main, "close", Qt::QueuedConnection);
        g_stage = Stage::Done;
        break;
    case Stage::Done:
        break;
    }
}

void startDriving() {
    if (qEnvironmentVariableIsEmpty("MURMELO_DRIVE_REPORT"))
        return;
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, tick);
    timer->start(100);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriving)
