#pragma once
// Window tests answer every box and file dialog through a responder that
// records what was shown, run in a program folder and a settings folder of
// their own, and never block.

#include "core/WizardSession.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"

#include <QDialog>
#include <QString>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

struct TRecordedAlert {
    QString ClassName;
    QString Text;
    const QWidget* Owner = nullptr; // the window the dialog belonged to while shown
};

class TRecordingResponder : public TDialogResponder {
  public:
    std::vector<TMessageCall> Messages;
    std::vector<TRecordedAlert> Alerts;
    std::vector<TOpenFilesCall> FileDialogs;
    std::vector<TFolderCall> FolderDialogs;

    // queued answers; an empty queue answers OK / nothing
    std::deque<int> MessageAnswers;
    std::deque<std::function<int(QDialog*)>> AlertActions;
    std::deque<QStringList> FileAnswers;
    std::deque<QString> FolderAnswers;

    int Message(const TMessageCall& call) override;
    int Alert(QDialog* dialog) override;
    QStringList OpenFiles(const TOpenFilesCall& call) override;
    QString BrowseFolder(const TFolderCall& call) override;
};

// Shows a real modal window: `open` runs it (exec()), and each step acts on
// the live modal window in turn, one per event-loop turn. A window still
// open when the steps are done fails the test and is closed with -1.
using TModalStep = std::function<void(QWidget*)>;
int DriveModal(const std::function<int()>& open, std::vector<TModalStep> steps);

// While alive, boxes and alert dialogs are the real ones (no responder).
class TRealDialogs {
  public:
    TRealDialogs();
    ~TRealDialogs();

  private:
    TDialogResponder* Saved;
};

// Typing keys into a window as a user would: to its focus widget.
void PressKey(QWidget* window, int key);
// A group of the session's state changed as the options dialog gives it back.
template <class Change> void ChangeAccounts(TWizardSession& session, Change change) {
    TUploadAccounts accounts = session.State();
    change(accounts);
    session.SetAccounts(accounts);
}
template <class Change> void ChangeFormat(TWizardSession& session, Change change) {
    TRecordingFormat format = session.State();
    change(format);
    session.SetRecordingFormat(format);
}

// The title-bar close box of a window.
void PressCloseBox(QWidget* window);

struct TLaunch {
    QString Target;
    Launcher::Kind Kind;
};

// Base fixture: a program folder with MP3/, MRL/, SWF/ and help/, an empty
// settings folder (XDG_CONFIG_HOME), the responder and the launcher hook.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    QString ProgramDir() const; // ends with '/'
    QString Mp3Dir() const { return ProgramDir() + "MP3/"; }
    QString GenDir() const { return ProgramDir() + "MRL/"; }
    QString SettingsFile() const;
    void WriteCatalogue(const QByteArray& iniText);
    void WriteSettings(const QByteArray& storeText);
    void Touch(const QString& path, const QByteArray& bytes = "x");

    TRecordingResponder Responder;
    std::vector<TLaunch> Launches;

  private:
    QTemporaryDir Program, Config;
};
