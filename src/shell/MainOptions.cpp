// The three buttons that open the options dialog on one of its pages; two of
// them first give their advice to users who may not need the dialog at all.

#include "shell/MainUnit1.h"

#include "options/OptionsUnit.h"
#include "ui/AlertForms.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

// The three option buttons sit on three different pages, but all of them open the same dialog
// through the handlers below.
void TMainForm1::WireOptions() {
    connect(Source->RecOptionsBtn, &QPushButton::clicked, this, &TMainForm1::RecOptionsBtnClick);
    connect(Generate->FileSettingsBtn, &QPushButton::clicked, this,
            &TMainForm1::FileSettingsBtnClick);
    connect(Upload->FTPOptionsBtn, &QPushButton::clicked, this, &TMainForm1::FTPOptionsBtnClick);
}

// Callers select the dialog's page before this runs; the dialog is centred over the main window
// and shown modally.
void TMainForm1::ShowOptionsDialog() {
    CentreOn(Peers.OptionsForm, this);
    ShowAlertModal(Peers.OptionsForm);
}

// Unlike the other two buttons, the recording button gives no advice first, and it does nothing
// when there is no options form.
void TMainForm1::RecOptionsBtnClick() {
    if (!Peers.OptionsForm)
        return;
    // setChecked does not emit clicked, so the page-switch handler is called explicitly after it
    // to bring up the matching page.
    Peers.OptionsForm->RecordingBtn->setChecked(true);
    Peers.OptionsForm->RecordingBtnClick();
    ShowOptionsDialog();
}

// A return of true means go on: the same happens when the alert is switched off or there is no
// form to show it, and any answer except Cancel also lets the caller continue.
bool TMainForm1::AdviseOptions(TAlert alert, const QString& advice) {
    if (!Session.AlertOn(alert) || !Peers.MessageOKCancelForm)
        return true;
    return ShowAlert(Peers.MessageOKCancelForm, Session, alert, advice, this) != mrCancel;
}

void TMainForm1::FileSettingsBtnClick() {
    // The advice is three catalogue texts joined together; the FTP button in the next handler adds
    // a fourth.
    if (!Peers.OptionsForm || !AdviseOptions(TAlert::FileSettings, Msg("MainFormAdvAreaCpt0") +
                                                                       Msg("MainFormAdvAreaCpt1") +
                                                                       Msg("MainFormAdvAreaCpt2")))
        return;
    Peers.OptionsForm->FoldersBtn->setChecked(true);
    Peers.OptionsForm->FoldersBtnClick();
    ShowOptionsDialog();
}

void TMainForm1::FTPOptionsBtnClick() {
    if (!Peers.OptionsForm ||
        !AdviseOptions(TAlert::FtpSettings,
                       Msg("MainFormAdvAreaCpt0") + Msg("MainFormAdvAreaCpt1") +
                           Msg("MainFormAdvAreaCpt2") + Msg("MainFormAdvAreaCpt3")))
        return;
    Peers.OptionsForm->FTPBtn->setChecked(true);
    Peers.OptionsForm->FTPBtnClick();
    ShowOptionsDialog();
}

// --- what the dialog gives back ------------------------------------------

TOptionsValues TMainForm1::OptionsValues() const {
    // Each of the three parts of the returned value is built from the same wizard state.
    const WizardState& s = Session.State();
    return {s, s, s};
}

void TMainForm1::ApplyOptions(const TOptionsValues& v) {
    Session.SetAccounts(v.Accounts);
    // The new folder is compared with the state before ChangeMp3Folder runs, so the alert and the
    // source page's reload happen only when the folder really changed.
    if (v.Folders.Mp3Folder != Session.State().Mp3Folder) {
        // the dialog is still open: the alert shows over it
        if (Peers.MessageCloseForm)
            ShowAlert(Peers.MessageCloseForm, Session, TAlert::Mp3FolderChanged,
                      Peers.OptionsForm ? Peers.OptionsForm->Messages.ChangePathDlg : QString(),
                      this);
        // The source page gets whatever ChangeMp3Folder returns.
        Source->Mp3FolderChanged(Session.ChangeMp3Folder(v.Folders.Mp3Folder));
    }
    Session.ChangeGenFolder(v.Folders.GenFolder);
    // Through the upload page's boxes, so that their change handlers run.
    Upload->FTPEdit->setText(v.Accounts.FtpHost);
    Upload->UserEdit->setText(v.Accounts.FtpUser);
    Upload->PassEdit->setText(v.Accounts.FtpPass);
    Upload->FolderEdit->setText(v.Accounts.FtpFolder);
    Upload->URLEdit->setText(v.Accounts.FtpUrl);
    // The scheme is shown only after all the boxes hold their new values.
    Upload->ShowSiteScheme();
    Session.SetRecordingFormat(v.Format);
}
