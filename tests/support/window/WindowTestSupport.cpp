/*
 * Supplies the helpers behind every window test. DriveModal feeds queued steps, one per timer
 * tick, to whatever modal window is active while the caller's own exec() runs. TRecordingResponder
 * logs each box, alert, file and folder request and answers from its queues. TRealDialogs removes
 * the responder for its lifetime and puts the previous one back. WindowTest gives each test a
 * temporary program folder and settings folder, installs the responder and a launch-recording
 * hook, and removes these hooks in TearDown.
 */
#include "WindowTestSupport.h"

#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>

// The timer is started before open() so its ticks fire inside the nested event loop that exec()
// starts; once the steps run out, a window that is still open is failed and ended, so the test
// cannot hang.
int DriveModal(const std::function<int()>& open, std::vector<TModalStep> steps) {
    size_t next = 0;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        // No modal window yet, or one has closed and the next has not appeared: wait for the next
        // tick.
        if (!w)
            return;
        seen = true;
        if (next < steps.size()) {
            // Only one step runs per tick, so the window handles the events of the previous step
            // before the next one acts.
            steps[next++](w);
            return;
        }
        ADD_FAILURE() << "modal window " << w->metaObject()->className()
                      << " still open after its steps";
        // done(-1) makes the dialog's exec() return -1; a plain widget can only be closed.
        if (auto* d = qobject_cast<QDialog*>(w))
            d->done(-1);
        else
            w->close();
    });
    poll.start(5);
    const int result = open();
    poll.stop();
    EXPECT_TRUE(seen) << "no modal window appeared";
    // Fewer steps used than given means the modal window went away early, for example when a step
    // expected to do nothing closed it.
    EXPECT_EQ(next, steps.size()) << "the window closed before all steps ran";
    return result;
}

// Saved keeps whatever responder was installed, and the destructor restores it; nullptr in between
// makes the real dialogs show.
TRealDialogs::TRealDialogs() : Saved(DialogResponder()) {
    SetDialogResponder(nullptr);
}
TRealDialogs::~TRealDialogs() {
    SetDialogResponder(Saved);
}

void PressKey(QWidget* window, int key) {
    // sendEvent delivers synchronously, so by return both press and release have been handled by
    // the focus widget, or by the window when nothing has focus.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void PressCloseBox(QWidget* window) {
    // The close box asks the window to close, as close() does.
    window->close();
}

// With no queued answer, a box that offers OK gets mrOk and any other box gets mrYes.
int TRecordingResponder::Message(const TMessageCall& call) {
    Messages.push_back(call);
    if (MessageAnswers.empty())
        return (call.Buttons & mbOK) ? mrOk : mrYes;
    const int a = MessageAnswers.front();
    MessageAnswers.pop_front();
    return a;
}

// Both label names are tried in turn, so if a dialog had both, the second one's text is the one
// recorded; the owner is the dialog's parent at the moment it is shown.
int TRecordingResponder::Alert(QDialog* dialog) {
    QString text;
    for (const char* name : {"MessageLabel", "AlertUploadLabel"})
        if (auto* l = dialog->findChild<QObject*>(QString::fromLatin1(name)))
            text = l->property("text").toString();
    Alerts.push_back(
        {QString::fromLatin1(dialog->metaObject()->className()), text, dialog->parentWidget()});
    if (AlertActions.empty())
        return mrOk;
    // The queued action receives the live dialog and may act on it before its return value becomes
    // the result.
    auto action = std::move(AlertActions.front());
    AlertActions.pop_front();
    return action(dialog);
}

QStringList TRecordingResponder::OpenFiles(const TOpenFilesCall& call) {
    FileDialogs.push_back(call);
    if (FileAnswers.empty())
        return {};
    QStringList a = FileAnswers.front();
    FileAnswers.pop_front();
    return a;
}

QString TRecordingResponder::BrowseFolder(const TFolderCall& call) {
    FolderDialogs.push_back(call);
    if (FolderAnswers.empty())
        return {};
    QString a = FolderAnswers.front();
    FolderAnswers.pop_front();
    return a;
}

void WindowTest::SetUp() {
    ASSERT_TRUE(Program.isValid());
    ASSERT_TRUE(Config.isValid());
    // These subfolders are created up front so that code expecting them finds them in the fresh
    // program folder.
    for (const char* sub : {"MP3", "MRL", "SWF", "help"})
        QDir(Program.path()).mkpath(QString::fromLatin1(sub));
    SetProgramFolderForTests(Program.path());
    // Pointing XDG_CONFIG_HOME at the temporary folder sends the settings file there; SettingsFile
    // builds its path under the same folder.
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
    SetDialogResponder(&Responder);
    // Each launch is recorded with its target and kind, and the hook returns true.
    Launcher::SetHook([this](const QString& target, Launcher::Kind kind) {
        Launches.push_back({target, kind});
        return true;
    });
}

void WindowTest::TearDown() {
    SetDialogResponder(nullptr);
    Launcher::SetHook({});
    SetProgramFolderForTests({});
}

QString WindowTest::ProgramDir() const {
    return Program.path() + '/';
}

QString WindowTest::SettingsFile() const {
    return Config.path() + "/Vantrel Software/Murmelo.net.reg";
}

void WindowTest::Touch(const QString& path, const QByteArray& bytes) {
    // Parent folders are made first, so Touch can write a file at any depth below the fixture
    // folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void WindowTest::WriteCatalogue(const QByteArray& iniText) {
    Touch(ProgramDir() + "English.ini", iniText);
}

void WindowTest::WriteSettings(const QByteArray& storeText) {
    Touch(SettingsFile(), storeText);
}
