/*
 * Implements the session's verbs: each one writes its own group or field of the shared
 * WizardState. Those that change what the published set was made from call Outdate, which clears
 * Generated, advances CurrentSet, drops the upload outcome and emits PublishedOutdated. Folder
 * changes use FolderOutdated instead, which leaves the set counter and the upload outcome alone.
 * An upload counts only when the set number recorded at UploadStarted still equals CurrentSet at
 * UploadEnded. The guards only read the state and answer Allow, Refuse or Ask with a dialog name,
 * calling their callbacks only after the earlier checks pass.
 */
#include "core/WizardSession.h"

#include "core/SettingsIO.h"

namespace {
// Appended to Mp3Folder, whose path ends with a separator, so the capture file sits beside the
// recordings.
const QString kTempWav = QStringLiteral("MRL_TMP.WAV");

// Maps each alert to its flag as a pointer to member, so AlertOn and SetAlert share one switch.
// Mp3FolderChanged, and any value outside the listed cases, falls through to
// AlertMp3FolderChanged, so a member pointer is always returned.
bool TAlertFlags::*FlagOf(TAlert alert) {
    switch (alert) {
    case TAlert::FtpSettings:
        return &TAlertFlags::AlertFtpSettings;
    case TAlert::FileSettings:
        return &TAlertFlags::AlertFileSettings;
    case TAlert::FilesGenerated:
        return &TAlertFlags::AlertFilesGenerated;
    case TAlert::RecordingComplete:
        return &TAlertFlags::AlertRecordingComplete;
    case TAlert::UploadNotComplete:
        return &TAlertFlags::AlertUploadNotComplete;
    case TAlert::UploadComplete:
        return &TAlertFlags::AlertUploadComplete;
    case TAlert::Mp3FolderChanged:
        break;
    }
    return &TAlertFlags::AlertMp3FolderChanged;
}
} // namespace

// --- what outdates the published set ----------------------------------------------

void TWizardSession::Outdate() {
    Data.Generated = false;
    // A new number makes a running upload's SentSet stale: started with SentSet 3, a recording
    // chosen makes CurrentSet 4, and UploadEnded(true) then leaves OwnUploadOk false.
    ++CurrentSet;
    OwnUploadOk = false;
    emit PublishedOutdated();
}

// Neither the set counter nor OwnUploadOk changes here, so a finished upload keeps its outcome
// after a folder change.
void TWizardSession::FolderOutdated() {
    Data.Generated = false;
    emit PublishedOutdated();
}

void TWizardSession::Mp3FolderSet() {
    // the capture goes beside the recordings
    Data.TempWavName = Data.Mp3Folder + kTempWav;
}

// --- the settings ---------------------------------------------------------------

void TWizardSession::LoadFolders(const TSettingsStore& store, const TWorkingFolders& defaults) {
    ::LoadFolders(store, Data, defaults);
    // TempWavName is derived from Mp3Folder, so it must be rebuilt after the folders are loaded.
    Mp3FolderSet();
}

void TWizardSession::LoadRecordingFormat(const TSettingsStore& store) {
    ::LoadRecordingFormat(store, Data);
}

void TWizardSession::LoadAccountsAndOptions(
    const TSettingsStore& store,
    const std::function<void(const QString& name, bool value)>& playerFlagRead) {
    ::LoadAccountsAndOptions(store, Data, playerFlagRead);
}

void TWizardSession::SaveSettings(TSettingsBatch& batch, bool maximised) const {
    ::SaveSettings(batch, Data, maximised);
}

void TWizardSession::StartShowing() {
    // Overrides whatever the loaded settings held for these three modes.
    Data.SourceMode = QStringLiteral("rec");
    Data.OwnServerMode = true;
    Data.CodeMode = QStringLiteral("email");
}

void TWizardSession::ForgetOutput() {
    Data.PageLines.clear();
    Data.CodeLines.clear();
    Data.EmailLines.clear();
    Data.ParamLines.clear();
}

// --- Step 1 ------------------------------------------------------------------------

void TWizardSession::SetRecordingName(const QString& typed) {
    Data.RecFileName = Library.FileOf(typed);
}

void TWizardSession::SetPlayFile(const QString& recording) {
    Data.PlayFileName = Library.FileOf(recording);
}

void TWizardSession::RecordingChosen() {
    Outdate();
}

bool TWizardSession::DeleteRecording(const QString& entry, const QStringList& companions) {
    // Outdate runs whether or not the delete succeeded.
    const bool deleted = Library.Delete(entry, companions);
    Outdate();
    return deleted;
}

QString TWizardSession::TakeImportedSelection() {
    if (!Data.SelectAfterImport)
        return {};
    // Cleared before returning, so a second call yields an empty string.
    Data.SelectAfterImport = false;
    return Data.ImportedName;
}

void TWizardSession::ForgetImportedSelection() {
    Data.SelectAfterImport = false;
}

void TWizardSession::SetCaptureDevice(int device) {
    Data.CaptureDevice = device;
}

void TWizardSession::SetPolish(bool on) {
    Data.Polish = on;
}

TTakeOutcome
TWizardSession::CommitTake(const QString& wavName, const QString& mp3Name,
                           const std::function<QString(const QString& partName)>& encode) {
    // Only a committed take that replaced an earlier recording outdates the set; a failed take or
    // a new name leaves it current.
    const TTakeOutcome out = ::CommitTake(wavName, mp3Name, encode);
    // the published set and its upload were made from the earlier take
    if (out.Kind == TTakeOutcome::Committed && out.Replaced)
        Outdate();
    return out;
}

// --- Step 2 ------------------------------------------------------------------------

void TWizardSession::ChoosePlayer(const QString& player) {
    // SwfFolder ends with a separator: player "round" becomes SwfFolder followed by "round.htm".
    Data.TemplateFileName = Data.SwfFolder + player + QStringLiteral(".htm");
    Outdate();
}

void TWizardSession::SetPlayBtn(bool on) {
    // Goes through the group's method so that turning Play off also turns AutoStart on; a plain
    // assignment would skip that rule.
    Data.TPlayerChoice::SetPlayBtn(on);
}

void TWizardSession::SetAutoStart(bool on) {
    Data.TPlayerChoice::SetAutoStart(on);
}

void TWizardSession::SetStopBtn(bool on) {
    // Stop and Pause have no paired rule, so they are set directly.
    Data.StopBtn = on;
}

void TWizardSession::SetPauseBtn(bool on) {
    Data.PauseBtn = on;
}

void TWizardSession::SetLinkOptions(const TLinkOptions& links) {
    // Replaces the whole link group through its base; this does not call Outdate.
    static_cast<TLinkOptions&>(Data) = links;
}

void TWizardSession::SetParamLine(const QString& line) {
    Data.ParamLines = QStringList{line};
}

// --- Step 3 ------------------------------------------------------------------------

void TWizardSession::SetPageLines(const QStringList& lines) {
    Data.PageLines = lines;
}

// Advancing CurrentSet here means an upload started before this Generate is not credited when it
// ends.
void TWizardSession::PublishedSetGenerated(const QString& paramLine) {
    Data.ParamLines = QStringList{paramLine};
    Data.Generated = true;
    ++CurrentSet;
}

void TWizardSession::TranscriptEdited() {
    Outdate();
}

// --- Step 4 ------------------------------------------------------------------------

void TWizardSession::SetSiteName(const QString& host) {
    // In hosted mode the site name and folder boxes are ignored.
    if (Data.OwnServerMode)
        Data.FtpHost = host;
}

void TWizardSession::SetUserName(const QString& user) {
    if (Data.OwnServerMode) {
        Data.FtpUser = user;
        return;
    }
    Data.HostedUser = user;
    // The hosted folder is always reset to the root whenever its user name is set.
    Data.HostedFolder = QStringLiteral("/");
}

void TWizardSession::SetPassword(const QString& pass) {
    if (Data.OwnServerMode)
        Data.FtpPass = pass;
    else
        Data.HostedPass = pass;
}

void TWizardSession::SetUploadFolder(const QString& folder) {
    if (Data.OwnServerMode)
        Data.FtpFolder = folder;
}

void TWizardSession::SetSiteAddress(const QString& url) {
    Data.FtpUrl = url;
}

void TWizardSession::SetAccounts(const TUploadAccounts& accounts) {
    static_cast<TUploadAccounts&>(Data) = accounts;
}

void TWizardSession::SetCopyFolder(const QString& folder) {
    Data.FilesCopyPath = folder;
}

void TWizardSession::UploadStarted() {
    OwnUploadOk = false;
    // Records which set this upload sends, for UploadEnded to compare against.
    SentSet = CurrentSet;
}

void TWizardSession::UploadEnded(bool ok) {
    // Succeeds only if no Outdate or Generate ran meanwhile: SentSet 5 and CurrentSet 5 with ok
    // true gives true, while CurrentSet 6 gives false.
    OwnUploadOk = ok && SentSet == CurrentSet;
}

// --- Step 5 ------------------------------------------------------------------------

void TWizardSession::SetCode(const QStringList& code, const QString& pageCode) {
    Data.CodeLines = code;
    Data.WebCodeLines = QStringList{pageCode};
    // Both views are rebuilt by this call, so both are signalled, code first.
    emit CodeChanged(QStringLiteral("code"));
    emit CodeChanged(QStringLiteral("page"));
}

void TWizardSession::SetEmailLink(const QString& link) {
    Data.EmailLines = QStringList{link};
    emit CodeChanged(QStringLiteral("email"));
}

void TWizardSession::SetCodeMode(const QString& mode) {
    Data.CodeMode = mode;
}

// --- the options -----------------------------------------------------------------

void TWizardSession::SetRecordingFormat(const TRecordingFormat& format) {
    static_cast<TRecordingFormat&>(Data) = format;
}

bool TWizardSession::ChangeMp3Folder(const QString& folder) {
    // The same folder is a no-op: nothing is outdated and nothing needs closing.
    if (folder == Data.Mp3Folder)
        return false;
    Data.Mp3Folder = folder;
    Mp3FolderSet();
    FolderOutdated();
    // a file of the old folder must not stay ready to play
    if (Data.SourceMode != QLatin1String("play"))
        return false;
    // Closes the file the transport had open from the old folder; true tells the caller to cover
    // its buttons.
    Transport.FileClosed();
    return true;
}

void TWizardSession::ChangeGenFolder(const QString& folder) {
    if (folder == Data.GenFolder)
        return;
    Data.GenFolder = folder;
    FolderOutdated();
}

bool TWizardSession::AlertOn(TAlert alert) const {
    return Data.*FlagOf(alert);
}

void TWizardSession::SetAlert(TAlert alert, bool on) {
    Data.*FlagOf(alert) = on;
}

void TWizardSession::ResetAlerts() {
    static_cast<TAlertFlags&>(Data) = TAlertFlags{};
}

// --- the guards ---------------------------------------------------------------------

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
    if (!Data.Generated || !setComplete())
        return TGuardAnswer::Refuse("MainFormGenPlyerDlg");
    return TGuardAnswer::Allow();
}

TGuardAnswer TWizardSession::NextFromUpload() const {
    // No prompt when the last upload counted or the user turned the reminder off; otherwise the
    // caller is asked to confirm.
    if (UploadOk() || !Data.AlertUploadNotComplete)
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
    if (!Data.Generated)
        return TGuardAnswer::Refuse("MainFormGenPlayerBefPrevDlg");
    return TGuardAnswer::Allow();
}

TGuardAnswer TWizardSession::CanCopyFiles(const QString& recording) const {
    if (recording.isEmpty())
        return TGuardAnswer::Refuse("MainFormSelSoundUploadDlg");
    if (!Data.Generated)
        return TGuardAnswer::Refuse("MainFormGenPlyerDlg");
    return TGuardAnswer::Allow();
}

TGuardAnswer TWizardSession::CanUpload(const TUploadInputs& in) const {
    if (in.Recording.isEmpty())
        return TGuardAnswer::Refuse("MainFormSelSoundUploadDlg");
    if (!Data.Generated)
        return TGuardAnswer::Refuse("MainFormGenPlyerDlg");
    // A null callback is treated as no missing file.
    const QString missing = in.MissingFile ? in.MissingFile() : QString();
    if (!missing.isEmpty())
        return TGuardAnswer::RefuseAround("MainFormFileNotExistsDlg0", missing,
                                          "MainFormFileNotExistsDlg1");
    if (in.User.isEmpty())
        return TGuardAnswer::Refuse("MainFormEmptyUserNameDlg");
    // over SSH an empty password means the user's key
    if (in.Pass.isEmpty() && !Data.UsesSftp())
        return TGuardAnswer::Refuse("MainFormEmptyPasswDlg");
    // A null SiteNameOk skips this check; the typed site is passed to the dialog as its argument.
    if (in.SiteNameOk && !in.SiteNameOk())
        return TGuardAnswer::Refuse("MainFormBadPortDlg", {in.Site});
    return TGuardAnswer::Allow();
}
