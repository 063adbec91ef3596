// The session's verbs without a window: what each changes in the state,
// whether it outdates the published set (and its upload), and the signals
// the pages follow.

#include "core/WizardSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A session with a generated set that was uploaded, listening to its signals.
struct ReadySession {
    // The session under test, already holding a generated and uploaded set when the constructor
    // ends.
    TWizardSession S;
    // Counts PublishedOutdated emissions; it starts at zero after set-up because the connections
    // are made last.
    int Outdated = 0;
    QStringList Views; // CodeChanged, in order
    // Sets both folders, marks a set generated from "p=1" and runs an upload that ends with
    // success, so every case starts with Generated and UploadOk both true; mp3Folder decides where
    // names resolve, e.g. "talk" under the default "/m/" becomes "/m/talk.mp3". The signals are
    // connected only after these steps so the set-up's own emissions are not counted.
    explicit ReadySession(const QString& mp3Folder = QStringLiteral("/m/")) {
        S.ChangeMp3Folder(mp3Folder);
        S.ChangeGenFolder(QStringLiteral("/g/"));
        S.PublishedSetGenerated(QStringLiteral("p=1"));
        S.UploadStarted();
        S.UploadEnded(true);
        QObject::connect(&S, &TWizardSession::PublishedOutdated, [this] { ++Outdated; });
        QObject::connect(&S, &TWizardSession::CodeChanged,
                         [this](const QString& view) { Views << view; });
    }
};

// Each case runs on its own fresh ReadySession, so one verb's effect never carries into the next;
// Changed checks the verb's own change and the effect column checks Generated, the outdated signal
// and the upload's standing.
TEST(SessionVerbs, WhatEachVerbChangesAndWhatItOutdates) {
    // Outdates: the set counts as not generated, the pages hear it and the
    // upload of it no longer counts; OutdatesSet keeps the upload's outcome
    enum Effect { Keeps, Outdates, OutdatesSet };
    // Views holds the view names CodeChanged must send, comma-joined, with "" meaning none;
    // Changed gets the state after Do has run.
    struct Case {
        const char* Verb;
        Effect What;
        const char* Views; // the code views made anew, in order
        std::function<void(TWizardSession&)> Do;
        std::function<bool(const WizardState&)> Changed;
    };
    // links, sftp and format are captured by value into the lambdas, so the action and its check
    // see the same values.
    TLinkOptions links;
    links.Reseller = links.RemoveLink = true;
    links.Affiliate = QStringLiteral("aff7");
    TUploadAccounts sftp;
    sftp.FtpHost = QStringLiteral("ssh.example");
    sftp.FtpSftp = true;
    TRecordingFormat format;
    format.BitRate = 64;
    format.Polish = true;
    const std::vector<Case> cases = {
        // Step 1
        {"recording name", Keeps, "", [](auto& s) { s.SetRecordingName("talk"); },
         [](auto& st) { return st.RecFileName == "/m/talk.mp3"; }},
        {"play file", Keeps, "", [](auto& s) { s.SetPlayFile("talk"); },
         [](auto& st) { return st.PlayFileName == "/m/talk.mp3"; }},
        {"another recording", Outdates, "", [](auto& s) { s.RecordingChosen(); },
         [](auto&) { return true; }},
        {"recording deleted, even one not there", Outdates, "",
         [](auto& s) { EXPECT_FALSE(s.DeleteRecording("gone", {})); }, [](auto&) { return true; }},
        {"capture device", Keeps, "", [](auto& s) { s.SetCaptureDevice(2); },
         [](auto& st) { return st.CaptureDevice == 2; }},
        {"polish", Keeps, "", [](auto& s) { s.SetPolish(true); },
         [](auto& st) { return st.Polish; }},
        // Step 2: the buttons outdate the set through the player chosen again
        {"player", Outdates, "", [](auto& s) { s.ChoosePlayer("Round"); },
         [](auto& st) { return st.TemplateFileName == "Round.htm"; }},
        {"stop button", Keeps, "", [](auto& s) { s.SetStopBtn(false); },
         [](auto& st) { return !st.StopBtn; }},
        {"pause button", Keeps, "", [](auto& s) { s.SetPauseBtn(false); },
         [](auto& st) { return !st.PauseBtn; }},
        {"no play button starts by itself", Keeps, "", [](auto& s) { s.SetPlayBtn(false); },
         [](auto& st) { return !st.PlayBtn && st.AutoStart; }},
        {"link options", Keeps, "", [links](auto& s) { s.SetLinkOptions(links); },
         [links](auto& st) { return static_cast<const TLinkOptions&>(st) == links; }},
        {"parameter line", Keeps, "", [](auto& s) { s.SetParamLine("a=1"); },
         [](auto& st) { return st.ParamLines == QStringList{"a=1"}; }},
        // Step 3
        {"page lines", Keeps, "",
         [](auto& s) {
             // New page lines leave the set generated, unlike a transcript edit.
             s.SetPageLines({"<html>", "</html>"});
         },
         [](auto& st) { return st.PageLines.size() == 2 && st.Generated; }},
        {"transcript", Outdates, "", [](auto& s) { s.TranscriptEdited(); },
         [](auto&) { return true; }},
        // Step 4
        {"site name", Keeps, "", [](auto& s) { s.SetSiteName("ftp.x"); },
         [](auto& st) { return st.FtpHost == "ftp.x"; }},
        {"user", Keeps, "", [](auto& s) { s.SetUserName("anna"); },
         [](auto& st) { return st.FtpUser == "anna" && st.HostedUser.isEmpty(); }},
        {"password", Keeps, "", [](auto& s) { s.SetPassword("pw"); },
         [](auto& st) { return st.FtpPass == "pw" && st.HostedPass.isEmpty(); }},
        {"upload folder", Keeps, "", [](auto& s) { s.SetUploadFolder("/www"); },
         [](auto& st) { return st.FtpFolder == "/www"; }},
        {"site address", Keeps, "", [](auto& s) { s.SetSiteAddress("example.com/v"); },
         [](auto& st) { return st.FtpUrl == "example.com/v"; }},
        {"accounts", Keeps, "", [sftp](auto& s) { s.SetAccounts(sftp); },
         [](auto& st) { return st.FtpHost == "ssh.example" && st.UsesSftp(); }},
        {"copy folder", Keeps, "", [](auto& s) { s.SetCopyFolder("/c/"); },
         [](auto& st) { return st.FilesCopyPath == "/c/"; }},
        // Step 5
        {"code", Keeps, "code,page",
         [](auto& s) {
             // SetCode alone makes CodeChanged send "code" and then "page", as this row's Views
             // shows; SetEmailLink sends only "email".
             s.SetCode({"<object>", "</object>"}, "<iframe>");
         },
         [](auto& st) {
             return st.CodeLines.size() == 2 && st.WebCodeLines == QStringList{"<iframe>"};
         }},
        {"e-mail link", Keeps, "email", [](auto& s) { s.SetEmailLink("http://x/a_email.htm"); },
         [](auto& st) { return st.EmailLines == QStringList{"http://x/a_email.htm"}; }},
        {"code view", Keeps, "", [](auto& s) { s.SetCodeMode("page"); },
         [](auto& st) { return st.CodeMode == "page"; }},
        // the options: a new folder outdates the set, an upload of it stays
        {"recording format", Keeps, "", [format](auto& s) { s.SetRecordingFormat(format); },
         [](auto& st) { return st.BitRate == 64 && st.Polish; }},
        {"new MP3 folder", OutdatesSet, "", [](auto& s) { EXPECT_FALSE(s.ChangeMp3Folder("/n/")); },
         [](auto& st) { return st.Mp3Folder == "/n/" && st.TempWavName == "/n/MRL_TMP.WAV"; }},
        {"same MP3 folder", Keeps, "", [](auto& s) { s.ChangeMp3Folder("/m/"); },
         [](auto& st) { return st.TempWavName == "/m/MRL_TMP.WAV"; }},
        {"new generated-files folder", OutdatesSet, "", [](auto& s) { s.ChangeGenFolder("/h/"); },
         [](auto& st) { return st.GenFolder == "/h/"; }},
        {"same generated-files folder", Keeps, "", [](auto& s) { s.ChangeGenFolder("/g/"); },
         [](auto&) { return true; }},
        {"alert", Keeps, "", [](auto& s) { s.SetAlert(TAlert::FilesGenerated, false); },
         [](auto& st) { return !st.AlertFilesGenerated; }},
        // the start of a show and the close
        {"start showing", Keeps, "",
         [](auto& s) {
             // Before StartShowing the code view is "code" and the hosted account is chosen; the
             // check shows StartShowing puts the source mode to "rec", turns own-server mode back
             // on and switches the code view to "email", all without outdating the set.
             s.SetCodeMode("code");
             TUploadAccounts hosted;
             hosted.OwnServerMode = false;
             s.SetAccounts(hosted);
             s.StartShowing();
         },
         [](auto& st) {
             return st.SourceMode == "rec" && st.OwnServerMode && st.CodeMode == "email";
         }},
        {"forget output", Keeps, "code,page,email",
         [](auto& s) {
             // The three setters send "code,page" and "email" between them, and that is the whole
             // expected list, so ForgetOutput itself sends no CodeChanged; it empties page, code,
             // e-mail and parameter lines yet leaves the set generated.
             s.SetPageLines({"<html>"});
             s.SetCode({"<object>"}, "<iframe>");
             s.SetEmailLink("x");
             s.ForgetOutput();
         },
         [](auto& st) {
             return st.PageLines.isEmpty() && st.CodeLines.isEmpty() && st.EmailLines.isEmpty() &&
                    st.ParamLines.isEmpty() && st.Generated;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Verb);
        ReadySession r;
        // Every expectation below is measured against a generated, uploaded set, so the set-up is
        // checked first.
        ASSERT_TRUE(r.S.State().Generated && r.S.UploadOk());
        c.Do(r.S);
        EXPECT_TRUE(c.Changed(r.S.State()));
        // Keeps leaves Generated true with no signal; both outdating effects clear it and signal
        // once; only Outdates also drops UploadOk, while OutdatesSet keeps the upload's outcome,
        // as the folder changes do.
        EXPECT_EQ(r.S.State().Generated, c.What == Keeps);
        EXPECT_EQ(r.Outdated, c.What == Keeps ? 0 : 1);
        EXPECT_EQ(r.S.UploadOk(), c.What != Outdates);
        EXPECT_EQ(r.Views.join(','), QString::fromLatin1(c.Views));
    }
}

// Every upload goes to the own server, but the hosted account's rules stay:
// its user name makes the host, its folder is the root, and the boxes of the
// own server's host and folder are not its.
TEST(SessionVerbs, HostedAccountTakesOnlyItsOwnBoxes) {
    TWizardSession s;
    TUploadAccounts own;
    own.OwnServerMode = false;
    own.FtpHost = "own.host";
    own.FtpUser = "own";
    own.FtpPass = "ownpw";
    own.FtpFolder = "/own";
    // Hosted mode is chosen here, so the four setters that follow show which boxes the hosted
    // account takes.
    s.SetAccounts(own);
    s.SetSiteName("typed.host");
    s.SetUploadFolder("/typed");
    s.SetUserName("anna");
    s.SetPassword("pw");
    // The expected accounts are the given ones plus the hosted user, password and root folder "/":
    // the typed "typed.host" and "/typed" leave FtpHost and FtpFolder as they were.
    TUploadAccounts expected = own;
    expected.HostedUser = "anna";
    expected.HostedPass = "pw";
    expected.HostedFolder = "/";
    // The cast compares only the TUploadAccounts part of the state, leaving the rest of
    // WizardState out.
    EXPECT_TRUE(static_cast<const TUploadAccounts&>(s.State()) == expected);
}

TEST(SessionVerbs, EachAlertIsItsOwnFlagAndResetBringsAllBack) {
    // Each alert is paired with its member pointer, so one loop can check that turning that alert
    // off changes exactly that flag.
    const std::pair<TAlert, bool TAlertFlags::*> alerts[] = {
        {TAlert::FtpSettings, &TAlertFlags::AlertFtpSettings},
        {TAlert::FileSettings, &TAlertFlags::AlertFileSettings},
        {TAlert::FilesGenerated, &TAlertFlags::AlertFilesGenerated},
        {TAlert::RecordingComplete, &TAlertFlags::AlertRecordingComplete},
        {TAlert::UploadNotComplete, &TAlertFlags::AlertUploadNotComplete},
        {TAlert::UploadComplete, &TAlertFlags::AlertUploadComplete},
        {TAlert::Mp3FolderChanged, &TAlertFlags::AlertMp3FolderChanged},
    };
    TWizardSession s;
    for (const auto& [alert, field] : alerts) {
        s.SetAlert(alert, false);
        TAlertFlags expected;
        expected.*field = false;
        EXPECT_TRUE(static_cast<const TAlertFlags&>(s.State()) == expected) << int(alert);
        EXPECT_FALSE(s.AlertOn(alert));
        // Turned back on before the next alert, so each comparison against a default TAlertFlags
        // with a single flag off holds.
        s.SetAlert(alert, true);
    }
    // All alerts go off first, so ResetAlerts has every flag to bring back to its default.
    for (const auto& a : alerts)
        s.SetAlert(a.first, false);
    s.ResetAlerts();
    EXPECT_TRUE(static_cast<const TAlertFlags&>(s.State()) == TAlertFlags{});
}

// Only a take that replaced a recording outdates the set made from that one.
TEST(SessionVerbs, ACommittedTakeOutdatesOnlyWhenItReplacedARecording) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + '/';
    // Returns false when the file cannot be opened or the write is short.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // An encoder that writes "new" to the path it is given and returns an empty text on success or
    // an error text otherwise; fail always returns an error text.
    const auto encode = [&](const QString& part) {
        return write(part, "new") ? QString() : QStringLiteral("cannot write");
    };
    const auto fail = [](const QString&) { return QStringLiteral("encoder failed"); };
    struct Case {
        const char* What;
        bool Earlier; // a recording of the name is there
        std::function<QString(const QString&)> Encode;
        bool Outdates;
    } cases[] = {
        {"a new name", false, encode, false},
        {"over an earlier take", true, encode, true},
        {"a failed take over an earlier one", true, fail, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The ReadySession's MP3 folder is the temporary folder, so the take's WAV and MP3 are
        // real files there.
        ReadySession r(folder);
        const QString mp3 = folder + "talk.mp3", wav = folder + "MRL_TMP.WAV";
        // All cases share the folder, so a talk.mp3 left by the previous case is removed first;
        // only the case that wants an earlier recording writes one back.
        QFile::remove(mp3);
        if (c.Earlier) {
            ASSERT_TRUE(write(mp3, "old"));
        }
        ASSERT_TRUE(write(wav, "RIFF"));
        // Traced: a new name gives no outdating; an encode over an existing talk.mp3 outdates
        // once; the failing encoder over it leaves the set generated.
        r.S.CommitTake(wav, mp3, c.Encode);
        EXPECT_EQ(r.Outdated, c.Outdates ? 1 : 0);
        EXPECT_EQ(r.S.State().Generated, !c.Outdates);
    }
}

} // namespace
