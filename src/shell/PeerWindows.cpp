/*
 * Makes the main window's peer dialogs as children of that window, so they are destroyed along
 * with it. It then connects the options, upload and alert signals back to the main window and its
 * session. Every dialog a later step uses is made before that step uses it.
 */
#include "shell/PeerWindows.h"

#include "options/OptionsUnit.h"
#include "publish/FTPSendUnit.h"
#include "shell/About.h"
#include "shell/MainUnit1.h"
#include "ui/AlertForms.h"
#include "web/LinkOptionsUnit.h"

#include <QLabel>

void MakePeerWindows(TMainForm1& main) {
    // The dialogs are children of the main window and go with it.
    auto& peers = main.PeerWindows();
    // UploadJob is made first because FTPSendForm takes it by reference when it is constructed.
    peers.UploadJob = new TUploadJob(&main);
    peers.FTPSendForm = new TFTPSendForm(*peers.UploadJob, &main);
    peers.OptionsForm = new TOptionsForm(&main);
    peers.LinkOptionsForm = new TLinkOptionsForm(&main);
    // Page 0 and its Logo must already exist when this runs, so the pages are built before the
    // peer windows.
    peers.LinkOptionsForm->FormCreate(main.Page(0).Logo->pixmap());
    peers.MessageForm = new TMessageForm(&main);
    peers.AlertUploadForm = new TAlertUploadForm(&main);
    peers.MessageOKCancelForm = new TMessageOKCancelForm(&main);
    peers.AboutFrm = new TAboutFrm(&main);
    peers.MessageCloseForm = new TMessageCloseForm(&main);

    TOptionsForm* options = peers.OptionsForm;
    // Values are fetched from the main window each time the dialog asks, so they are never stale;
    // capturing `main` by reference holds because the dialog is its child.
    options->ValuesSource = [&main] { return main.OptionsValues(); };
    QObject::connect(options, &TOptionsForm::ValuesAccepted, &main, &TMainForm1::ApplyOptions);
    QObject::connect(options, &TOptionsForm::AlertsReset, &main,
                     [&main] { main.Session.ResetAlerts(); });

    TFTPSendForm* upload = peers.FTPSendForm;
    // The upload window reports completion through MessageForm, which exists by now because it was
    // made above.
    upload->SetCompletionForm(peers.MessageForm.data());
    QObject::connect(upload, &TFTPSendForm::SessionShown, &main, &TMainForm1::DisableButtons4);
    QObject::connect(upload, &TFTPSendForm::WindowClosed, &main, &TMainForm1::EnableButtons4);
    // after the window's own handling: the alert is over and the window shut
    // when the session hears the outcome
    QObject::connect(peers.UploadJob, &TUploadJob::Finished, &main,
                     [&main](const TUploadOutcome& outcome) { main.UploadEnded(outcome.Ok); });
    // Switching the completion alert in the upload window is recorded in the session, so
    // ResetAlerts in Options can bring it back.
    QObject::connect(upload, &TFTPSendForm::CompletionAlertSwitched, &main,
                     [&main](bool show) { main.Session.SetAlert(TAlert::UploadComplete, show); });
}
