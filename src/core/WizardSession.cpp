#include "core/WizardSession.h"

void TWizardSession::UploadStarted() {
    OwnUploadOk = false;
    SentSet = CurrentSet;
}

void TWizardSession::UploadEnded(bool ok) {
    OwnUploadOk = ok && SentSet == CurrentSet;
}

void TWizardSession::PublishedSetGenerated() {
    State.Generated = true;
    ++CurrentSet;
}

TGuardAnswer TWizardSession::NextFromSource(const QString& recording) const {
    if (recording.isEmpty())
        return TGuardAnswer::Refuse("MainFormSelSoundDlg");
    return TGuardAnswer::Allow();
}

TGuardAnswer TWizardSession::NextFromPlayer(const QString& player) const {
    if (player.isEmpty())
        return TGuardAnswer::Refuse("MainFormSelBtnStyleDlg");
    return TGuardAnswer::Allow();
}

TGuardAnswer TWizardSession::NextFromGenerate(const QString& recording,
                                              const std::function<bool()>& setComplete) const {
    if (recording.isEmpty())
        return TGuardAnswer::Refuse("MainFormSelSoundDlg");
    // the whole set, as the upload will need it
    if (!State.Generated || !setComplete())
        return TGuardAnswer::Refuse("MainFormGenPlyerDlg");
    return TGuardAnswer::Allow();
}

TGuardAnswer TWizardSession::NextFromUpload() const {
    if (UploadOk() || !State.AlertUploadNotComplete)
        return TGuardAnswer::Allow();
    return TGuardAnswer::Ask("MainFormUploadNotCompleteDlg");
}

TGuardAnswer TWizardSession::CanGenerate(const QString& recording, const QString& player) const {
    if (recording.isEmpty())
        return TGuardAnswer::Refuse("MainFormSelSoundFlashDlg");
    if (player.isEmpty())
        return TGuardAnswer::Refuse("MainFormSelBtnStyleFlashDlg");
    return TGuardAnswer::Allow();
}

TGuardAnswer TWizardSession::CanPreview(const QString& recording) const {
    if (recording.isEmpty())
        return TGuardAnswer::Refuse("MainFormSelSoundPrevFlashDlg");
    if (!State.Generated)
        return TGuardAnswer::Refuse("MainFormGenPlayerBefPrevDlg");
    return TGuardAnswer::Allow();
}

TGuardAnswer TWizardSession::CanCopyFiles(const QString& recording) const {
    if (recording.isEmpty())
        return TGuardAnswer::Refuse("MainFormSelSoundUploadDlg");
    if (!State.Generated)
        return TGuardAnswer::Refuse("MainFormGenPlyerDlg");
    return TGuardAnswer::Allow();
}

TGuardAnswer TWizardSession::CanUpload(const TUploadInputs& in) const {
    if (in.Recording.isEmpty())
        return TGuardAnswer::Refuse("MainFormSelSoundUploadDlg");
    if (!State.Generated)
        return TGuardAnswer::Refuse("MainFormGenPlyerDlg");
    const QString missing = in.MissingFile ? in.MissingFile() : QString();
    if (!missing.isEmpty())
        return TGuardAnswer::RefuseAround("MainFormFileNotExistsDlg0", missing,
                                          "MainFormFileNotExistsDlg1");
    if (in.User.isEmpty())
        return TGuardAnswer::Refuse("MainFormEmptyUserNameDlg");
    // over SSH an empty password means the user's key
    if (in.Pass.isEmpty() && !State.UsesSftp())
        return TGuardAnswer::Refuse("MainFormEmptyPasswDlg");
    if (in.SiteNameOk && !in.SiteNameOk())
        return TGuardAnswer::Refuse("MainFormBadPortDlg", {in.Site});
    return TGuardAnswer::Allow();
}

void TWizardSession::PublishedOutdated() {
    State.Generated = false;
    ++CurrentSet;
    OwnUploadOk = false;
}

bool TWizardSession::ChangeMp3Folder(const QString& folder) {
    if (folder == State.Mp3Folder)
        return false;
    State.Mp3Folder = folder;
    State.Generated = false;
    // a file of the old folder must not stay ready to play
    if (State.SourceMode != QLatin1String("play"))
        return false;
    Transport.FileClosed();
    return true;
}

void TWizardSession::ChangeGenFolder(const QString& folder) {
    if (folder == State.GenFolder)
        return;
    State.GenFolder = folder;
    State.Generated = false;
}
