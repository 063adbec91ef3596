#pragma once
// The recordings of Step 1: the MP3 files in the MP3 folder, the name
// proposed for a new recording, which names a recording may have, importing
// files (with the question whether to replace one of the same name) and
// deleting.

#include "core/GuardAnswer.h"
#include "core/RecordingFiles.h"
#include "core/WizardState.h"

#include <QStringList>
#include <functional>

// The answers to "replace the file of the same name?" and what they mean for
// the files that follow: "all" answers are not asked again.
class TReplacePolicy {
  public:
    enum TAnswer { Yes, No, YesToAll, NoToAll, Cancel };
    enum TDecision { Copy, Skip, Stop };
    // `exists`: the target is there already; `ask` is called only when the
    // user is to be asked.
    TDecision Decide(bool exists, const std::function<TAnswer()>& ask);

  private:
    bool AskUser = true, ReplaceAll = false;
};

class TAudioLibrary {
  public:
    // Reads the MP3 folder of the state and keeps its import memory there.
    explicit TAudioLibrary(WizardState& state) : S(state) {}

    // The name rule for a recording; the window sets it (it knows every file
    // a name makes). Unset, every name passes.
    std::function<TNameProblem(const QString&)> CheckName;
    // The names of the files a recording is published as (set by the window
    // too). Unset, no two names share a file.
    std::function<QStringList(const QString&)> PublishedAs;

    // The entries of the MP3 folder (names without ".mp3", any letter case
    // of the extension, hidden files included), one per recording, in the
    // folder's order.
    QStringList Entries() const;
    // "My New File Name", numbered past any recording already there and any
    // name that would publish another recording's files.
    QString ProposeName() const;
    QString FileOf(const QString& entry) const { return Mp3FileOf(S.Mp3Folder, entry); }
    // Another recording whose published files have a name that `name`'s
    // would have too ("a b" and "a_b", or "X" whose e-mail page is
    // "X_email.htm" and "X_email"); empty when there is none.
    QString SharesFilesWith(const QString& name) const;
    // Why the name cannot be a recording's (one whose files would be another
    // recording's included), or Allowed.
    TGuardAnswer NameRefusal(const QString& name) const;
    // Whether a new take may be recorded under the name typed: a capture
    // device, a name, an acceptable name, and a question when it replaces
    // a recording.
    TGuardAnswer CanRecord(const QString& typed) const;

    struct TImportHooks {
        // the question for a file that is there already
        std::function<TReplacePolicy::TAnswer()> AskReplace;
        // whether the file holds MPEG audio (says why not itself)
        std::function<bool(const QString& file)> Acceptable;
        // copies the file over its target whole or not at all
        std::function<bool(const QString& from, const QString& to, QString* why)> Copy;
        std::function<void(const QString& file, const TGuardAnswer& why)> NameRefused;
        std::function<void(const QString& file, const QString& why)> CopyFailed;
    };
    // Imports the files chosen into the MP3 folder. False when the user
    // cancelled (the files copied by then stay). The last file handled is
    // the one to select once the list is read again.
    bool Import(const QStringList& files, const TImportHooks& hooks);

    // Deletes the recording and, once it is gone, the files that go with it
    // (`companions`); false when the recording could not be deleted.
    bool Delete(const QString& entry, const QStringList& companions);

  private:
    WizardState& S;
};
