#pragma once
// What a page asks of the window it sits in: the wizard's session, the
// windows made beside it, the window's message texts and boxes, and the
// choices held on the other pages. The main window is the one host; a page
// never reaches into another page's controls.

#include "core/GuardAnswer.h"

#include <QPointer>
#include <QString>

class QUrl;
class QWidget;
class TWizardSession;
class TFTPSendForm;
class TUploadJob;
class TOptionsForm;
class TLinkOptionsForm;
class TMessageForm;
class TAlertUploadForm;
class TMessageOKCancelForm;
class TAboutFrm;
class TMessageCloseForm;

// The windows the main window works with, made by start-up.
struct TPeerWindows {
    QPointer<TUploadJob> UploadJob; // what the upload window shows
    QPointer<TFTPSendForm> FTPSendForm;
    QPointer<TOptionsForm> OptionsForm;
    QPointer<TLinkOptionsForm> LinkOptionsForm;
    QPointer<TMessageForm> MessageForm;
    QPointer<TAlertUploadForm> AlertUploadForm;
    QPointer<TMessageOKCancelForm> MessageOKCancelForm;
    QPointer<TAboutFrm> AboutFrm;
    QPointer<TMessageCloseForm> MessageCloseForm;
};

class TPageHost {
  public:
    virtual ~TPageHost() = default;

    virtual TWizardSession& Wizard() = 0;
    // the main window: boxes and dialogs open over it
    virtual QWidget* Window() = 0;
    virtual TPeerWindows& PeerWindows() = 0;

    virtual QString Msg(const char* key) const = 0;
    virtual QString TextOf(const TGuardAnswer& answer) const = 0;
    // shows a refusal as an error and says whether it was one
    virtual bool Refused(const TGuardAnswer& answer) = 0;
    virtual int ShowMessage(const QString& text, int kind, unsigned buttons) = 0;
    virtual void ShowException(const QString& text) = 0;

    // the choices of the other pages: Step 1's recording, Step 2's player
    // (empty when none is selected) and Step 4's web address
    virtual QString SelectedRecording() const = 0;
    virtual QString SelectedPlayer() const = 0;
    virtual QString SiteAddress() const = 0;
    // Step 2 chose a sample page; Step 3 shows it too.
    virtual void SampleChosen(const QUrl& sample) = 0;
    // The published set's names or address changed: Step 5's code follows.
    virtual void CodeOutdated() = 0;
    virtual void EmailOutdated() = 0;
    // Step 3 wrote the published pages: Step 5 shows its code from the top.
    virtual void PagesWritten() = 0;
};
