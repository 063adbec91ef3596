// The three buttons that open the options dialog on one of its pages; two of
// them first give their advice to users who may not need the dialog at all.

#include "shell/MainUnit1.h"

#include "options/OptionsUnit.h"
#include "ui/AlertForms.h"

#include <QPushButton>
#include <QToolButton>

void TMainForm1::WireOptions() {
    connect(RecOptionsBtn, &QPushButton::clicked, this, &TMainForm1::RecOptionsBtnClick);
    connect(FileSettingsBtn, &QPushButton::clicked, this, &TMainForm1::FileSettingsBtnClick);
    connect(FTPOptionsBtn, &QPushButton::clicked, this, &TMainForm1::FTPOptionsBtnClick);
}

void TMainForm1::ShowOptionsDialog() {
    CentreOn(Peers.OptionsForm, this);
    ShowAlertModal(Peers.OptionsForm);
}

void TMainForm1::RecOptionsBtnClick() {
    if (!Peers.OptionsForm)
        return;
    Peers.OptionsForm->RecordingBtn->setChecked(true);
    Peers.OptionsForm->RecordingBtnClick();
    ShowOptionsDialog();
}

bool TMainForm1::AdviseOptions(bool& flag, const QString& advice) {
    if (!flag || !Peers.MessageOKCancelForm)
        return true;
    return ShowAlert(Peers.MessageOKCancelForm, flag, advice, this) != mrCancel;
}

void TMainForm1::FileSettingsBtnClick() {
    if (!Peers.OptionsForm ||
        !AdviseOptions(State.AlertFileSettings, Msg("MainFormAdvAreaCpt0") +
                                                    Msg("MainFormAdvAreaCpt1") +
                                                    Msg("MainFormAdvAreaCpt2")))
        return;
    Peers.OptionsForm->FoldersBtn->setChecked(true);
    Peers.OptionsForm->FoldersBtnClick();
    ShowOptionsDialog();
}

void TMainForm1::FTPOptionsBtnClick() {
    if (!Peers.OptionsForm ||
        !AdviseOptions(State.AlertFtpSettings,
                       Msg("MainFormAdvAreaCpt0") + Msg("MainFormAdvAreaCpt1") +
                           Msg("MainFormAdvAreaCpt2") + Msg("MainFormAdvAreaCpt3")))
        return;
    Peers.OptionsForm->FTPBtn->setChecked(true);
    Peers.OptionsForm->FTPBtnClick();
    ShowOptionsDialog();
}
