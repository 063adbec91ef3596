// The step guards and what outdates the published set, without a window.

#include "core/TextCatalogue.h"
#include "core/WizardSession.h"

#include <gtest/gtest.h>

namespace {

// a key the window would find no text for shows an empty box
void ExpectKnownKey(const TGuardAnswer& a) {
    // An allowed answer has an empty key, so there is nothing to look up.
    if (a.IsAllowed())
        return;
    // A refusal or a question names its text by key. The key must equal a built-in key exactly,
    // with case.
    bool known = false;
    for (const TCatalogueEntry& e : CatalogueDefaults())
        known = known || a.Key == QLatin1String(e.Key);
    EXPECT_TRUE(known) << a.Key.toStdString();
}

// One row per guard call: the session state to set up, the inputs to pass, and the answer and text
// key expected.
struct GuardCase {
    const char* Name;
    bool Generated;
    bool SetComplete;
    bool UploadOk;
    bool Remind; // AlertUploadNotComplete
    QString Recording, Player;
    // the guard asked, and what it answers
    TGuardAnswer (*Ask)(const TWizardSession&, const GuardCase&);
    TGuardAnswer::TKind Kind;
    const char* Key;
};

// Each adapter calls one guard with only the inputs that guard takes, so a single table covers
// guards with different signatures.
TGuardAnswer Next1(const TWizardSession& s, const GuardCase& c) {
    return s.NextFromSource(c.Recording);
}
TGuardAnswer Next2(const TWizardSession& s, const GuardCase& c) {
    return s.NextFromPlayer(c.Player);
}
TGuardAnswer Next3(const TWizardSession& s, const GuardCase& c) {
    // Whether the set is whole on disk is asked through a callback, so the guard can skip that
    // look; a later test counts the calls.
    return s.NextFromGenerate(c.Recording, [&] { return c.SetComplete; });
}
TGuardAnswer Next4(const TWizardSession& s, const GuardCase&) {
    return s.NextFromUpload();
}
TGuardAnswer Generate(const TWizardSession& s, const GuardCase& c) {
    return s.CanGenerate(c.Recording, c.Player);
}
TGuardAnswer Preview(const TWizardSession& s, const GuardCase& c) {
    return s.CanPreview(c.Recording);
}
TGuardAnswer CopyFiles(const TWizardSession& s, const GuardCase& c) {
    return s.CanCopyFiles(c.Recording);
}

constexpr auto OK = TGuardAnswer::Allowed;
constexpr auto NO = TGuardAnswer::Refused;
constexpr auto ASK = TGuardAnswer::Confirm;
// Rows pass either these names or empty strings, and an empty string stands for nothing chosen.
const QString R = QStringLiteral("talk"), P = QStringLiteral("Round");

// When both the recording and the player are empty, the refusal names the recording, so that check
// comes first. The next3 rows show the recording is checked before generation. Not generated and
// an incomplete set share one key. next4 depends only on the upload flag and the reminder.
const GuardCase kGuards[] = {
    // name                      gen    set    upl    remind rec  player
    {"next1 no recording", false, false, false, true, {}, P, Next1, NO, "MainFormSelSoundDlg"},
    {"next1 allowed", false, false, false, true, R, {}, Next1, OK, ""},
    {"next2 no player", false, false, false, true, R, {}, Next2, NO, "MainFormSelBtnStyleDlg"},
    {"next2 allowed", false, false, false, true, {}, P, Next2, OK, ""},
    // the recording comes first, then generation, then the files on disk
    {"next3 no recording", true, true, false, true, {}, P, Next3, NO, "MainFormSelSoundDlg"},
    {"next3 not generated", false, true, false, true, R, P, Next3, NO, "MainFormGenPlyerDlg"},
    {"next3 set incomplete", true, false, false, true, R, P, Next3, NO, "MainFormGenPlyerDlg"},
    {"next3 allowed", true, true, false, true, R, P, Next3, OK, ""},
    {"next4 uploaded", true, true, true, true, R, P, Next4, OK, ""},
    {"next4 reminder off", true, true, false, false, R, P, Next4, OK, ""},
    {"next4 reminds", true, true, false, true, R, P, Next4, ASK, "MainFormUploadNotCompleteDlg"},
    {"generate no recording", false, true, false, true, {}, {}, Generate, NO,
     "MainFormSelSoundFlashDlg"},
    {"generate no player", false, true, false, true, R, {}, Generate, NO,
     "MainFormSelBtnStyleFlashDlg"},
    {"generate allowed", false, true, false, true, R, P, Generate, OK, ""},
    {"preview no recording", false, true, false, true, {}, P, Preview, NO,
     "MainFormSelSoundPrevFlashDlg"},
    {"preview not generated", false, true, false, true, R, P, Preview, NO,
     "MainFormGenPlayerBefPrevDlg"},
    {"preview allowed", true, true, false, true, R, P, Preview, OK, ""},
    {"copy no recording", true, true, false, true, {}, P, CopyFiles, NO,
     "MainFormSelSoundUploadDlg"},
    {"copy not generated", false, true, false, true, R, P, CopyFiles, NO, "MainFormGenPlyerDlg"},
    {"copy allowed", true, true, false, true, R, P, CopyFiles, OK, ""},
};

// A fresh session for each row keeps state from leaking into the next case. The alert and the
// upload flag are set on every row; generation is set only where the row asks.
TEST(WizardGuards, EachRefusalAndTheAllowedCase) {
    for (const GuardCase& c : kGuards) {
        SCOPED_TRACE(c.Name);
        TWizardSession s;
        if (c.Generated)
            s.PublishedSetGenerated();
        s.SetAlert(TAlert::UploadNotComplete, c.Remind);
        s.SetUploadOk(c.UploadOk);
        const TGuardAnswer a = c.Ask(s, c);
        EXPECT_EQ(a.Kind, c.Kind);
        EXPECT_EQ(a.Key, QString::fromLatin1(c.Key));
        ExpectKnownKey(a);
    }
}

TEST(WizardGuards, Step3LooksOnDiskOnlyOnceTheOtherChecksPass) {
    TWizardSession s;
    int looks = 0;
    // The comma operator counts the call and still answers true.
    const auto complete = [&] { return ++looks, true; };
    s.NextFromGenerate({}, complete);
    s.NextFromGenerate(R, complete); // not generated
    // Both refusals return before the callback runs: one lacks a recording, the other a generated
    // set.
    EXPECT_EQ(looks, 0);
    s.PublishedSetGenerated();
    EXPECT_TRUE(s.NextFromGenerate(R, complete).IsAllowed());
    EXPECT_EQ(looks, 1);
}

// The upload button's checks in their order; the disk and the site name are
// looked at only once the checks before them pass.
TEST(WizardGuards, UploadChecksInOrder) {
    struct Case {
        const char* Name;
        QString Recording;
        bool Generated;
        QString Missing; // first published file not on disk
        QString User, Pass;
        bool Sftp;
        bool SiteOk;
        TGuardAnswer::TKind Kind;
        const char* Key;
        int Looks; // how many of the two questions were asked
    };
    const QString M = QStringLiteral("talk.swf"), U = QStringLiteral("me"),
                  W = QStringLiteral("pw");
    // Looks counts the callbacks. The missing-file question is asked only after the recording and
    // generation checks pass. The site question is asked only after the user and password checks
    // pass. So refusals on the user or password show one look, and the bad port shows two.
    const Case cases[] = {
        {"no recording", {}, true, M, {}, {}, false, false, NO, "MainFormSelSoundUploadDlg", 0},
        {"not generated", R, false, M, {}, {}, false, false, NO, "MainFormGenPlyerDlg", 0},
        {"a file missing", R, true, M, {}, {}, false, false, NO, "MainFormFileNotExistsDlg0", 1},
        {"no user", R, true, {}, {}, W, false, false, NO, "MainFormEmptyUserNameDlg", 1},
        {"no password", R, true, {}, U, {}, false, false, NO, "MainFormEmptyPasswDlg", 1},
        {"bad port", R, true, {}, U, W, false, false, NO, "MainFormBadPortDlg", 2},
        // over SSH an empty password means the user's key
        {"sftp without password", R, true, {}, U, {}, true, true, OK, "", 2},
        {"allowed", R, true, {}, U, W, false, true, OK, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWizardSession s;
        if (c.Generated)
            s.PublishedSetGenerated();
        // Only the SFTP flag is set; the other account fields keep their defaults.
        TUploadAccounts accounts;
        accounts.FtpSftp = c.Sftp;
        s.SetAccounts(accounts);
        int looks = 0;
        TWizardSession::TUploadInputs in;
        in.Recording = c.Recording;
        in.User = c.User;
        in.Pass = c.Pass;
        // A site with an out-of-range port. Whether it is accepted is left to the SiteNameOk
        // callback below, and a refusal carries the site as its argument.
        in.Site = QStringLiteral("ftp.example.com:99999");
        // Both callbacks count before they answer, so the test sees which checks were reached.
        in.MissingFile = [&] { return ++looks, c.Missing; };
        in.SiteNameOk = [&] { return ++looks, c.SiteOk; };
        const TGuardAnswer a = s.CanUpload(in);
        EXPECT_EQ(a.Kind, c.Kind);
        EXPECT_EQ(a.Key, QString::fromLatin1(c.Key));
        EXPECT_EQ(looks, c.Looks);
        ExpectKnownKey(a);
        // The missing-file refusal has two parts: the file name fills the first text, and a second
        // key follows it.
        if (a.Key == QLatin1String("MainFormFileNotExistsDlg0")) {
            EXPECT_EQ(a.Args, QStringList{M});
            EXPECT_EQ(a.KeyAfter, QLatin1String("MainFormFileNotExistsDlg1"));
        }
        if (a.Key == QLatin1String("MainFormBadPortDlg")) {
            EXPECT_EQ(a.Args, QStringList{in.Site});
        }
    }
}

// An upload's outcome belongs to the set it sent: a set outdated or
// generated anew while the upload runs is not the one that reached the server.
TEST(WizardUpload, AnUploadCountsOnlyForTheSetItSent) {
    using Step = std::function<void(TWizardSession&)>;
    const Step none = [](TWizardSession&) {};
    const Step otherChoice = [](TWizardSession& s) { s.RecordingChosen(); };
    const Step generated = [](TWizardSession& s) { s.PublishedSetGenerated(); };
    struct Case {
        const char* What;
        Step During;
        bool Sent; // the session stored every file
        Step After;
        bool Counts;
    } cases[] = {
        {"nothing changes", none, true, none, true},
        {"the session fails", none, false, none, false},
        {"another choice while it runs", otherChoice, true, none, false},
        {"another set generated while it runs", generated, true, none, false},
        {"another choice after it ended", none, true, otherChoice, false},
        {"the same set generated again after it ended", none, true, generated, true},
    };
    // Each case starts with a generated set and an earlier upload marked good, so a false result
    // must come from this upload.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TWizardSession s;
        s.PublishedSetGenerated();
        s.SetUploadOk(true); // an earlier upload
        // Starting an upload clears the earlier success at once, so the Next guard cannot pass
        // while this upload runs.
        s.UploadStarted();
        EXPECT_FALSE(s.UploadOk());
        c.During(s);
        // The outcome counts only if the set current when the upload started is still current. A
        // recording choice or a new generation during the run outdates it, and so does a recording
        // choice afterwards. Generating again after the end leaves the success in place.
        s.UploadEnded(c.Sent);
        c.After(s);
        EXPECT_EQ(s.UploadOk(), c.Counts);
        EXPECT_EQ(s.NextFromUpload().IsAllowed(), c.Counts);
        // the set current now counts once an upload of it ends well
        s.PublishedSetGenerated();
        s.UploadStarted();
        s.UploadEnded(true);
        EXPECT_TRUE(s.UploadOk());
    }
}

TEST(WizardInvalidation, WhatEachChangeOutdates) {
    // Each block below rebuilds the generated and uploaded state with ready, so each change's
    // effect is seen alone.
    TWizardSession s;
    s.ChangeMp3Folder("/a/");
    s.ChangeGenFolder("/g/");
    const auto ready = [&] {
        s.PublishedSetGenerated();
        s.SetUploadOk(true);
    };

    ready();
    // Choosing a recording outdates both the generated set and the upload result.
    s.RecordingChosen();
    EXPECT_FALSE(s.State().Generated);
    EXPECT_FALSE(s.UploadOk());

    // the same folder again changes nothing
    ready();
    // The result is false in both folder changes here, with nothing open for playback; the next
    // test shows it true when a paused file is open.
    EXPECT_FALSE(s.ChangeMp3Folder("/a/"));
    s.ChangeGenFolder("/g/");
    EXPECT_TRUE(s.State().Generated);

    // a new folder outdates the set; what was uploaded stays uploaded
    s.Transport.ChooseRecording();
    EXPECT_FALSE(s.ChangeMp3Folder("/b/"));
    EXPECT_EQ(s.State().Mp3Folder, "/b/");
    EXPECT_FALSE(s.State().Generated);
    EXPECT_TRUE(s.UploadOk());

    ready();
    // A new folder for generated files outdates the set but leaves the upload result.
    s.ChangeGenFolder("/h/");
    EXPECT_EQ(s.State().GenFolder, "/h/");
    EXPECT_FALSE(s.State().Generated);
    EXPECT_TRUE(s.UploadOk());
}

// The paused file is closed, so the transport shows no buttons and the paused flag the window
// reads is cleared.
TEST(WizardInvalidation, NewMp3FolderClosesTheFileOpenForPlayback) {
    TWizardSession s;
    s.ChangeMp3Folder("/a/");
    s.Transport.ChoosePlayback(true);
    s.Transport.Play();
    s.Transport.Pause();
    EXPECT_TRUE(s.ChangeMp3Folder("/b/"));
    EXPECT_EQ(s.Transport.Look(), TTransportLook::None);
    EXPECT_FALSE(s.State().Paused);
}

// At least one of the Play button and auto start stays on. Turning one off forces the other on,
// and turning one on changes nothing else.
TEST(PlayerChoice, PlayButtonOrAutoStartStaysOn) {
    struct Case {
        bool Play, Auto; // before
        bool PlayBox;    // which box is set
        bool On;
        bool PlayAfter, AutoAfter;
    };
    // In the first row, Play is on and auto start off; turning Play off forces auto start on,
    // giving false and true.
    const Case cases[] = {
        {true, false, true, false, false, true}, // no Play button: starts by itself
        {false, true, false, false, true, false}, // no auto start: a Play button
        {true, true, true, false, false, true},
        {true, true, false, false, true, false},
        {false, true, true, true, true, true},   // turning on forces nothing off
        {true, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        TPlayerChoice p;
        p.PlayBtn = c.Play;
        p.AutoStart = c.Auto;
        // PlayBox picks which setter the row drives; the other flag changes only through the rule
        // that one must stay on.
        c.PlayBox ? p.SetPlayBtn(c.On) : p.SetAutoStart(c.On);
        EXPECT_EQ(p.PlayBtn, c.PlayAfter);
        EXPECT_EQ(p.AutoStart, c.AutoAfter);
        EXPECT_TRUE(p.PlayBtn || p.AutoStart);
    }
}

} // namespace
