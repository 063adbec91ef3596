#pragma once
// One run of the wizard without its windows: the shared state, the audio
// library, the Rec/Stop/Play/Pause machine, the outcome of the last upload,
// the guards of the moves between the steps and what outdates the published
// set. The windows ask here and show the answers.

#include "core/AudioLibrary.h"
#include "core/GuardAnswer.h"
#include "core/Transport.h"
#include "core/UploadRequest.h"
#include "core/WizardState.h"

#include <functional>

class TWizardSession {
  public:
    TWizardSession() = default;
    TWizardSession(const TWizardSession&) = delete;
    TWizardSession& operator=(const TWizardSession&) = delete;

    WizardState State;
    TAudioLibrary Library{State};
    TTransport Transport{State};

    // Outcome of the most recent upload, credited to the published set it
    // sent: an upload still running when the set is outdated or generated
    // anew sent files that are no longer the ones the wizard goes on with,
    // so its end counts as no upload.
    bool UploadOk() const { return OwnUploadOk; }
    void SetUploadOk(bool ok) { OwnUploadOk = ok; }
    void UploadStarted();         // an upload of the current set begins
    void UploadEnded(bool ok);    // and ends, well or not
    void PublishedSetGenerated(); // a Generate run wrote the whole set anew

    // The guards. `recording` and `player` are the entries chosen in the
    // lists, empty when none is.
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

    // What outdates the published set and its upload: another recording or
    // player chosen, a player option, a new take over the recording, a
    // deleted recording, an edited transcript.
    void PublishedOutdated();
    // A new MP3 folder outdates the published set (an upload of it stays
    // what it was). True when the recording open for playback came from the
    // old folder and is to be closed (its buttons are covered then).
    bool ChangeMp3Folder(const QString& folder);
    void ChangeGenFolder(const QString& folder);

  private:
    bool OwnUploadOk = false;
    // which published set is current, and which one the running upload sends
    unsigned CurrentSet = 0, SentSet = 0;
};
