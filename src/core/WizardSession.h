#pragma once
// One run of the wizard without its windows: the shared state, the audio
// library, the Rec/Stop/Play/Pause machine, the outcome of the last upload,
// the guards of the moves between the steps and what outdates the published
// set. The session is the only writer of the state: the windows read it,
// change it through the verbs below and follow its signals.

#include "core/AudioLibrary.h"
#include "core/GuardAnswer.h"
#include "core/TakeCommit.h"
#include "core/Transport.h"
#include "core/UploadRequest.h"
#include "core/WizardState.h"

#include <QObject>
#include <functional>

class TSettingsStore;
class TSettingsBatch;
struct TWorkingFolders;

// The advice dialogs a user may turn off, one flag each.
enum class TAlert {
    FtpSettings,
    FileSettings,
    FilesGenerated,
    RecordingComplete,
    UploadNotComplete,
    UploadComplete,
    Mp3FolderChanged,
};

class TWizardSession : public QObject {
    Q_OBJECT
  private:
    // first, so the library and the transport below are built on it
    WizardState Data;

  public:
    explicit TWizardSession(QObject* parent = nullptr) : QObject(parent) {}

    const WizardState& State() const { return Data; }
    TAudioLibrary Library{Data};
    TTransport Transport{Data};

    // --- the settings ------------------------------------------------------
    void LoadFolders(const TSettingsStore& store, const TWorkingFolders& defaults);
    void LoadRecordingFormat(const TSettingsStore& store);
    // `playerFlagRead` hears each of the four player flags right after it is read.
    void LoadAccountsAndOptions(
        const TSettingsStore& store,
        const std::function<void(const QString& name, bool value)>& playerFlagRead);
    void SaveSettings(TSettingsBatch& batch, bool maximised) const;
    // Every show of the wizard starts with a new recording, the own server's
    // account and the e-mail link.
    void StartShowing();
    // Forgets the lines of the page, the code, the link and the parameters.
    void ForgetOutput();

    // --- Step 1: the recording ----------------------------------------------
    // the name typed for a new take: where its MP3 file will be
    void SetRecordingName(const QString& typed);
    // the list entry opened for playback
    void SetPlayFile(const QString& recording);
    // Another recording was chosen and opened: the published set and its
    // upload belonged to the one before.
    void RecordingChosen();
    // Deletes the recording and its companions (Library.Delete); the set made
    // from it is outdated either way. False when it could not be deleted.
    bool DeleteRecording(const QString& entry, const QStringList& companions);
    // The entry the last import asked to have selected, once: empty after.
    QString TakeImportedSelection();
    void ForgetImportedSelection();
    void SetCaptureDevice(int device);
    void SetPolish(bool on);
    // Commits a new take (CommitTake of core/TakeCommit.h); a take that
    // replaced an earlier recording outdates the set made from that one.
    TTakeOutcome CommitTake(const QString& wavName, const QString& mp3Name,
                            const std::function<QString(const QString& partName)>& encode);

    // --- Step 2: the player --------------------------------------------------
    // The player shown and published, by its name in the players folder;
    // the set made with another player or other options is outdated.
    void ChoosePlayer(const QString& player);
    // The buttons; the Play button and the start by itself keep each other on.
    void SetPlayBtn(bool on);
    void SetAutoStart(bool on);
    void SetStopBtn(bool on);
    void SetPauseBtn(bool on);
    void SetLinkOptions(const TLinkOptions& links);
    // the parameter line of the player file last written
    void SetParamLine(const QString& line);

    // --- Step 3: the published set ---------------------------------------------
    // the web page a Generate run built, kept whether or not the set is whole
    void SetPageLines(const QStringList& lines);
    // A Generate run wrote the whole set anew, with this parameter line.
    void PublishedSetGenerated(const QString& paramLine = {});
    // What the message says was edited: the pages carry it.
    void TranscriptEdited();

    // --- Step 4: the account, the upload and the copy ---------------------------
    // The boxes of the upload page. The own server's account takes them; the
    // hosted account's rules stay ready: its user name makes the host, its
    // folder is the root, and host and folder boxes are not its.
    void SetSiteName(const QString& host);
    void SetUserName(const QString& user);
    void SetPassword(const QString& pass);
    void SetUploadFolder(const QString& folder);
    // the "URL to this folder", as the box leaves it
    void SetSiteAddress(const QString& url);
    // both accounts and the upload modes at once (the options dialog's OK)
    void SetAccounts(const TUploadAccounts& accounts);
    void SetCopyFolder(const QString& folder);

    // Outcome of the most recent upload, credited to the published set it
    // sent: an upload still running when the set is outdated or generated
    // anew sent files that are no longer the ones the wizard goes on with,
    // so its end counts as no upload.
    bool UploadOk() const { return OwnUploadOk; }
    void SetUploadOk(bool ok) { OwnUploadOk = ok; }
    void UploadStarted();      // an upload of the current set begins
    void UploadEnded(bool ok); // and ends, well or not

    // --- Step 5: the code -------------------------------------------------------
    // the embed code and the one-line page code; the e-mail link
    void SetCode(const QStringList& code, const QString& pageCode);
    void SetEmailLink(const QString& link);
    // the view shown: "code", "email" or "page"
    void SetCodeMode(const QString& mode);

    // --- the options ------------------------------------------------------------
    void SetRecordingFormat(const TRecordingFormat& format);
    // A new MP3 folder outdates the published set (an upload of it stays
    // what it was). True when the recording open for playback came from the
    // old folder and is to be closed (its buttons are covered then).
    bool ChangeMp3Folder(const QString& folder);
    void ChangeGenFolder(const QString& folder);
    bool AlertOn(TAlert alert) const;
    void SetAlert(TAlert alert, bool on);
    void ResetAlerts(); // every alert shows again

    // --- the guards ------------------------------------------------------------
    // `recording` and `player` are the entries chosen in the lists, empty
    // when none is.
    TGuardAnswer NextFromSource(const QString& recording) const;                   // Step 1
    TGuardAnswer NextFromPlayer(const QString& player) const;                      // Step 2
    // Step 3: `setComplete` says whether the published files are all on disk;
    // asked only once the other checks pass.
    TGuardAnswer NextFromGenerate(const QString& recording,
                                  const std::function<bool()>& setComplete) const;
    // Step 4: a reminder (unless turned off) when nothing has been uploaded.
    TGuardAnswer NextFromUpload() const;
    TGuardAnswer CanGenerate(const QString& recording, const QString& player) const;
    TGuardAnswer CanPreview(const QString& recording) const;
    TGuardAnswer CanCopyFiles(const QString& recording) const;
    // The upload button, before a session starts: what the upload page holds
    // and two questions asked only once the checks before them pass.
    struct TUploadInputs {
        QString Recording; // the chosen entry, empty when none is
        QString User, Pass;
        QString Site;                           // the site name as typed
        std::function<QString()> MissingFile;   // first published file not on disk, or empty
        std::function<bool()> SiteNameOk;       // the site name parses (host, port)
    };
    TGuardAnswer CanUpload(const TUploadInputs& in) const;
    // The upload of `files` to the account the page's boxes show, with the
    // protocol and modes the options chose.
    TUploadRequest UploadRequestFor(const QStringList& files,
                                    const TUploadAccountEdits& edits) const;

  signals:
    // The published set no longer matches the choices (another recording,
    // player, option, take, transcript or folder): it counts as not
    // generated until the next Generate.
    void PublishedOutdated();
    // Lines of one view of Step 5 were made anew: "code", "page" or "email".
    void CodeChanged(const QString& view);

  private:
    // another recording or player, a player option, a new take over the
    // recording, a deleted recording, an edited transcript: the set and its
    // upload are forgotten
    void Outdate();
    // a new folder: the set is outdated, an upload of it stays what it was
    void FolderOutdated();
    void Mp3FolderSet();
    bool OwnUploadOk = false;
    // which published set is current, and which one the running upload sends
    unsigned CurrentSet = 0, SentSet = 0;
};
