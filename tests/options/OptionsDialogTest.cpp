// The options dialog on the wizard's values: the recording-format rules, the
// folder checks of OK and what a folder change does to the wizard, Cancel,
// the folder pickers and Reset.

#include "OptionsFixture.h"

#include "audio/MP3Player.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

using DialogTest = OptionsTest;

// A sample rate in Hz with a bit rate in kbit/s. Each case uses one for its start, one for its
// stored defaults and one for the expected end.
struct Format {
    int Hz, Kbps;
};

// Which sample-rate radio is checked (0 for none) and which bit-rate entry shows.
int CheckedHz(const TOptionsForm* f) {
    if (f->hz11025Radio->isChecked())
        return 11025;
    if (f->hz22050Radio->isChecked())
        return 22050;
    if (f->hz44100radio->isChecked())
        return 44100;
    // 0 is what a stored rate without a radio gives, for example 8000.
    return 0;
}

TEST_F(DialogTest, FormatRulesFollowEachUserStep) {
    // each step: "kbps N" picks a bit rate, "hz N" clicks a radio, "defaults"
    struct Case {
        const char* Name;
        Format Start;
        Format Defaults;
        std::vector<QString> Steps;
        Format End;
    };
    // Read each row as start, stored defaults, steps and end. Row one starts at 22050/32, the step
    // "kbps 16" is taken, and the end must be 11025/16. The defaults rows show that defaults go
    // through the same rules as a user pick: stored 44100/8 ends as 11025/8.
    const Case cases[] = {
        {"16 kbit/s needs 11025 Hz", {22050, 32}, {22050, 32}, {"kbps 16"}, {11025, 16}},
        {"then 44100 lifts it to 32",
         {22050, 32},
         {22050, 32},
         {"kbps 16", "hz 44100"},
         {44100, 32}},
        {"22050 lifts 8 to 32", {11025, 8}, {22050, 32}, {"hz 22050"}, {22050, 32}},
        {"22050 keeps 64", {11025, 64}, {22050, 32}, {"hz 22050"}, {22050, 64}},
        {"11025 keeps the rate", {44100, 128}, {22050, 32}, {"hz 11025"}, {11025, 128}},
        {"24 at 11025 stays", {11025, 32}, {22050, 32}, {"kbps 24"}, {11025, 24}},
        {"high rate keeps the sample rate", {44100, 32}, {22050, 32}, {"kbps 320"}, {44100, 320}},
        {"defaults as stored", {44100, 128}, {22050, 32}, {"defaults"}, {22050, 32}},
        {"defaults of 24 at 22050", {44100, 128}, {22050, 24}, {"defaults"}, {11025, 24}},
        {"defaults of 8 at 44100", {22050, 64}, {44100, 8}, {"defaults"}, {11025, 8}},
        // loading never applies a rule: the main window's values show as they are
        {"loaded 16 at 44100", {44100, 16}, {22050, 32}, {}, {44100, 16}},
    };
    // The main window is opened once. Each case rewrites the format in the session and shows the
    // dialog again, so it loads that case's values.
    Open();
    for (const Case& c : cases) {
        ChangeFormat(Main->Session, [&](TRecordingFormat& f) {
            f.SampleRate = c.Start.Hz;
            f.BitRate = c.Start.Kbps;
            f.DefSampleRate = c.Defaults.Hz;
            f.DefBitRate = c.Defaults.Kbps;
        });
        ShowDialog();
        for (const QString& step : c.Steps) {
            // Splits a step such as "hz 22050" into its word and its number.
            const QStringList w = step.split(' ');
            if (w[0] == "kbps")
                Pick(Opt->bitRateCombo, w[1]);
            else if (w[0] == "hz")
                Opt->findChild<QRadioButton*>(w[1] == "44100" ? "hz44100radio"
                                                              : "hz" + w[1] + "Radio")
                    ->click();
            else
                Opt->DefaultsBtn1->click();
        }
        // Both the dialog's own fields and what its controls show must agree with the expected
        // end.
        EXPECT_EQ(Opt->DlgSampleRate, c.End.Hz) << c.Name;
        EXPECT_EQ(Opt->DlgBitRate, c.End.Kbps) << c.Name;
        EXPECT_EQ(CheckedHz(Opt), c.End.Hz) << c.Name;
        EXPECT_EQ(Opt->bitRateCombo->currentText(), QString::number(c.End.Kbps)) << c.Name;
    }
}

TEST_F(DialogTest, ChannelsDefaultsAndValuesOutsideTheChoices) {
    Open();
    const WizardState& s = Main->Session.State();
    ChangeFormat(Main->Session, [](TRecordingFormat& f) {
        f.Channels = 2;
        f.DefChannels = 1;
    });
    ShowDialog();
    EXPECT_TRUE(Opt->Chan2Radio->isChecked());
    // Clicking mono sets the dialog's channel value at once.
    Opt->chan1Radio->click();
    EXPECT_EQ(Opt->DlgChannels, 1);
    Opt->Chan2Radio->click();
    // Stereo is chosen first, so the defaults button visibly has to bring back the stored one
    // channel.
    Opt->DefaultsBtn1->click();
    EXPECT_EQ(Opt->DlgChannels, 1);
    EXPECT_TRUE(Opt->chan1Radio->isChecked());
    // The dialog's sample size stays at 16 bits.
    EXPECT_EQ(Opt->DlgSampleBits, 16);

    // a stored format the dialog does not offer shows nothing chosen and
    // goes back unchanged
    ChangeFormat(Main->Session, [](TRecordingFormat& f) {
        f.SampleRate = 8000;
        f.Channels = 6;
        f.BitRate = 44;
    });
    ShowDialog();
    EXPECT_EQ(CheckedHz(Opt), 0);
    EXPECT_FALSE(Opt->chan1Radio->isChecked() || Opt->Chan2Radio->isChecked());
    // An index of -1 means no bit-rate entry is shown as chosen.
    EXPECT_EQ(Opt->bitRateCombo->currentIndex(), -1);
    // OK on the recording page must hand back 8000 Hz, 6 channels and 44 kbit/s untouched,
    // although none of them can be picked.
    Opt->OKBtn[1]->click();
    EXPECT_EQ(Result(), mrOk);
    EXPECT_EQ(s.SampleRate, 8000);
    EXPECT_EQ(s.Channels, 6);
    EXPECT_EQ(s.BitRate, 44);
}

TEST_F(DialogTest, OkRefusesFoldersThatCannotBeUsed) {
    // Creates a plain file, so that one case names a path that exists but is not a folder.
    Touch(ProgramDir() + "afile");
    struct Case {
        QString Mp3, Gen, Message;
    };
    const QString mp3Bad = "Invalid MP3 Path!", genBad = "Invalid Generated Files Path!";
    const QString p = ProgramDir(), gen = GenDir();
    const Case cases[] = {
        {"", gen, mp3Bad}, // empty: would be the root folder
        {p + "MP3/missing", gen, mp3Bad},
        {p + "MP3", "", genBad},
        {p + "MP3", p + "MRL/missing/", genBad},
        {p + "afile", gen, mp3Bad},
        {"MP3", gen, mp3Bad}, // relative to wherever the program was started
        {"", "", mp3Bad},     // only the first check speaks
    };
    Open();
    const WizardState before = Main->Session.State();
    // Places the dialog at a known spot, so the message's position can be checked.
    Opt->move(200, 100);
    for (const Case& c : cases) {
        ShowDialog();
        Responder.Messages.clear();
        Opt->MP3Edit->setText(c.Mp3);
        Opt->ZEPEdit->setText(c.Gen);
        // Also changing the account proves that a refused OK applies nothing at all.
        Opt->FTPEdit->setText("changed.example");
        Opt->OKBtn[0]->click();
        ASSERT_EQ(Responder.Messages.size(), 1u) << c.Mp3.toStdString();
        const TMessageCall& m = Responder.Messages[0];
        EXPECT_EQ(m.Text, c.Message);
        EXPECT_EQ(m.Kind, TMsgDlgType::mtError);
        EXPECT_EQ(m.Buttons, unsigned(mbOK));
        // centre of the 660 x 400 dialog, 100 left and 30 up
        EXPECT_EQ(QPoint(m.X, m.Y), QPoint(200 + 330 - 100, 100 + 200 - 30));
        EXPECT_EQ(Result(), mrNone) << "the dialog stays open";
        EXPECT_EQ(Main->Session.State().FtpHost, before.FtpHost) << "nothing is applied";
        EXPECT_EQ(Main->Session.State().Mp3Folder, before.Mp3Folder);
        EXPECT_EQ(Main->Session.State().GenFolder, before.GenFolder);
    }
    // Folder errors go through plain messages, never through the alert windows.
    EXPECT_TRUE(Responder.Alerts.empty());
}

TEST_F(DialogTest, MP3FolderChangeIsDetectedOnTheExactText) {
    QDir(ProgramDir()).mkdir("mp3"); // differs from MP3 in letter case only
    QDir(ProgramDir()).mkdir("Other");
    Touch(ProgramDir() + "mp3/lower.mp3");
    Touch(ProgramDir() + "Other/other.mp3");
    Touch(Mp3Dir() + "old.mp3");
    struct Case {
        QString Box;
        bool AlertOn;
        bool TickNotShow;
        bool Changed;
        QString Listed;
    };
    const Case cases[] = {
        {"MP3", true, false, false, "old"},  // without the separator: the same folder
        {"MP3/", true, false, false, "old"}, // exactly as it was
        {"mp3", true, true, true, "lower"},  // letter case counts
        {"Other/", false, false, true, "other"},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh main window, because the window is deleted at the end of the
        // loop.
        Open();
        const WizardState& s = Main->Session.State();
        Main->Session.SetAlert(TAlert::Mp3FolderChanged, c.AlertOn);
        // Marks the files as generated, fills the progress bar and types a take name, so the
        // effects of a folder change become visible.
        Main->Session.PublishedSetGenerated();
        Main->GeneratePage().GenerateProgress->setValue(100);
        Main->SourcePage().FnameEdit->setText("next take");
        ShowDialog();
        Opt->MP3Edit->setText(ProgramDir() + c.Box);
        Responder.Alerts.clear();
        // For this case the alert's responder ticks "do not show again" and answers OK, which must
        // switch the alert flag off.
        if (c.TickNotShow)
            Responder.AlertActions.push_back([](QDialog* d) {
                d->findChild<QCheckBox*>("NotShowCheckBox")->setChecked(true);
                return int(mrOk);
            });
        Opt->OKBtn[0]->click();
        const std::string box = c.Box.toStdString();
        EXPECT_EQ(Result(), mrOk) << box;
        // An alert appears only when the folder really changed and the alert is switched on.
        const bool alerted = c.Changed && c.AlertOn;
        ASSERT_EQ(Responder.Alerts.size(), alerted ? 1u : 0u) << box;
        if (alerted) {
            EXPECT_EQ(Responder.Alerts[0].ClassName, "TMessageCloseForm");
            EXPECT_TRUE(Responder.Alerts[0].Text.startsWith(
                "You are about to change the path's where the software will store generated"));
            EXPECT_TRUE(Responder.Alerts[0].Text.endsWith("previously made files are located."));
        }
        EXPECT_EQ(s.AlertMp3FolderChanged, c.AlertOn && !c.TickNotShow);
        const QString expectFolder = c.Changed ? ProgramDir() + c.Box : Mp3Dir();
        // The folder is stored with a trailing separator: "mp3" becomes "mp3/", and "Other/" stays
        // as typed.
        EXPECT_EQ(s.Mp3Folder, expectFolder.endsWith('/') ? expectFolder : expectFolder + '/');
        // The list shows the files of the folder now in use, without extension. For mp3/lower.mp3
        // that is "lower".
        ASSERT_EQ(Main->SourcePage().FilesList->count(), 1);
        EXPECT_EQ(Main->SourcePage().FilesList->item(0)->text(), c.Listed);
        // Only a change clears the generated mark and resets the progress bar to 0.
        EXPECT_EQ(s.Generated, !c.Changed);
        EXPECT_EQ(Main->GeneratePage().GenerateProgress->value(), c.Changed ? 0 : 100);
        // Rec now records into the folder in use
        EXPECT_EQ(s.RecFileName, s.Mp3Folder + "next take.mp3");
        EXPECT_EQ(s.TempWavName, s.Mp3Folder + "MRL_TMP.WAV");
        // Nulled after deleting, so nothing later deletes the same window a second time.
        delete Main;
        Main = nullptr;
    }
}

TEST_F(DialogTest, GeneratedFilesFolderChangeAsksForNewFiles) {
    QDir(ProgramDir()).mkdir("Pub");
    Touch(Mp3Dir() + "kept.mp3");
    Open();
    const WizardState& s = Main->Session.State();
    Main->Session.PublishedSetGenerated();
    Main->GeneratePage().GenerateProgress->setValue(100);
    ShowDialog();
    // chopped(1) drops the trailing separator. The same folder written without it must not count
    // as a change.
    Opt->ZEPEdit->setText(GenDir().chopped(1)); // same folder without separator
    Opt->OKBtn[0]->click();
    EXPECT_TRUE(s.Generated);
    EXPECT_EQ(Main->GeneratePage().GenerateProgress->value(), 100);

    ShowDialog();
    Opt->ZEPEdit->setText(ProgramDir() + "Pub");
    Opt->OKBtn[0]->click();
    // A new generated-files folder is stored with a separator and clears the generated mark, while
    // the MP3 folder stays as it was.
    EXPECT_EQ(s.GenFolder, ProgramDir() + "Pub/");
    EXPECT_FALSE(s.Generated);
    EXPECT_EQ(Main->GeneratePage().GenerateProgress->value(), 0);
    EXPECT_EQ(s.Mp3Folder, Mp3Dir());
    EXPECT_TRUE(Responder.Alerts.empty()) << "only an MP3 folder change warns";
}

// Fills every page with values that differ from the wizard's.
void EditAllPages(TOptionsForm* f, const QString& folder) {
    f->MP3Edit->setText(folder);
    f->ZEPEdit->setText(folder);
    f->hz44100radio->click();
    f->Chan2Radio->click();
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice. The
    // signal is emitted by hand so the dialog reacts as it would to a pick.
    const int i = f->bitRateCombo->findText("192");
    f->bitRateCombo->setCurrentIndex(i);
    emit f->bitRateCombo->activated(i);
    f->FTPEdit->setText("ftp.new.example");
    f->UserEdit->setText("new user");
    f->PassEdit->setText("new pass");
    f->FolderEdit->setText("/new/folder");
    f->URLEdit->setText("www.new.example/voice");
}

TEST_F(DialogTest, CancelAfterEditingEveryPageChangesNothing) {
    QDir(ProgramDir()).mkdir("Elsewhere");
    Open();
    // The old host and URL are set through the upload page's boxes before the snapshot, so the
    // cancel checks compare against them.
    Main->UploadPage().FTPEdit->setText("ftp.old.example");
    Main->UploadPage().URLEdit->setText("www.old.example");
    const WizardState before = Main->Session.State();
    // The unary plus turns each capture-less lambda into a plain function pointer, so both share
    // one type in the list. One cancels with the button, the other with reject().
    for (auto cancel : {+[](TOptionsForm* f) { f->CancelBtn[1]->click(); },
                        +[](TOptionsForm* f) { f->reject(); }}) {
        ShowDialog();
        EditAllPages(Opt, ProgramDir() + "Elsewhere");
        Opt->ResetBtn->setFocus();
        cancel(Opt);
        EXPECT_EQ(Result(), mrCancel);
        const WizardState& s = Main->Session.State();
        EXPECT_EQ(s.Mp3Folder, before.Mp3Folder);
        EXPECT_EQ(s.GenFolder, before.GenFolder);
        EXPECT_EQ(s.SampleRate, before.SampleRate);
        EXPECT_EQ(s.Channels, before.Channels);
        EXPECT_EQ(s.BitRate, before.BitRate);
        // The host must still be the value typed on the upload page, not the "ftp.new.example"
        // entered in the dialog.
        EXPECT_EQ(s.FtpHost, "ftp.old.example");
        EXPECT_EQ(s.FtpUser, before.FtpUser);
        EXPECT_EQ(s.FtpUrl, before.FtpUrl);
        EXPECT_EQ(Main->UploadPage().URLEdit->text(), "www.old.example");
        EXPECT_TRUE(Responder.Alerts.empty());
    }
    // the next showing starts from the wizard's values again
    ShowDialog();
    EXPECT_EQ(Opt->MP3Edit->text(), before.Mp3Folder);
    EXPECT_EQ(Opt->FTPEdit->text(), "ftp.old.example");
    EXPECT_EQ(Opt->DlgBitRate, before.BitRate);
}

TEST_F(DialogTest, OkOnTheFtpPageAppliesEveryPage) {
    QDir(ProgramDir()).mkdir("Elsewhere");
    Open();
    // The alert is off, so the MP3 folder change applies without an alert window.
    Main->Session.SetAlert(TAlert::Mp3FolderChanged, false);
    ShowDialog();
    // Switches to the FTP page, so OK there has to apply the edits made on all three pages.
    Opt->FTPBtnClick();
    EditAllPages(Opt, ProgramDir() + "Elsewhere");
    Opt->OKBtn[2]->click();
    EXPECT_EQ(Result(), mrOk);
    const WizardState& s = Main->Session.State();
    EXPECT_EQ(s.Mp3Folder, ProgramDir() + "Elsewhere/");
    EXPECT_EQ(s.GenFolder, ProgramDir() + "Elsewhere/");
    EXPECT_EQ(s.SampleRate, 44100);
    EXPECT_EQ(s.Channels, 2);
    EXPECT_EQ(s.BitRate, 192);
    EXPECT_EQ(s.SampleBits, 16);
    EXPECT_EQ(s.FtpHost, "ftp.new.example");
    EXPECT_EQ(s.FtpPass, "new pass");
    EXPECT_EQ(s.FtpFolder, "/new/folder");
    EXPECT_EQ(s.FtpUrl, "www.new.example/voice");
    // the upload page shows the account, and its own handlers keep it
    EXPECT_EQ(Main->UploadPage().FTPEdit->text(), "ftp.new.example");
    EXPECT_EQ(Main->UploadPage().UserEdit->text(), "new user");
    EXPECT_EQ(Main->UploadPage().PassEdit->text(), "new pass");
    EXPECT_EQ(Main->UploadPage().FolderEdit->text(), "/new/folder");
    EXPECT_EQ(Main->UploadPage().URLEdit->text(), "www.new.example/voice");
    // The profile name comes from the FTP page's combo, still at its starting text.
    EXPECT_EQ(Opt->ProfileName, "Current Settings");
}

TEST_F(DialogTest, FolderPickersStartInTheBoxFolderAndFillIt) {
    Open();
    ShowDialog();
    // an existing folder in the box: the picker starts there
    Responder.FolderAnswers.push_back(ProgramDir() + "Chosen");
    Opt->MP3Btn0->click();
    ASSERT_EQ(Responder.FolderDialogs.size(), 1u);
    EXPECT_EQ(Responder.FolderDialogs[0].Title, "Select the MP3 Folder");
    // The picker must open on the folder named in the MP3 box.
    EXPECT_EQ(Responder.FolderDialogs[0].InitialDir, Mp3Dir());
    EXPECT_EQ(Opt->MP3Edit->text(), ProgramDir() + "Chosen");
    // a box naming no folder: the picker starts beside the program; cancel keeps the box
    Opt->ZEPEdit->setText("/no/such/folder");
    Opt->ZEPBtn0->click();
    ASSERT_EQ(Responder.FolderDialogs.size(), 2u);
    EXPECT_EQ(Responder.FolderDialogs[1].Title, "Select the Generated Files Folder");
    EXPECT_EQ(Responder.FolderDialogs[1].InitialDir, ProgramDir());
    EXPECT_EQ(Opt->ZEPEdit->text(), "/no/such/folder");
}

TEST_F(DialogTest, ResetBringsEveryAlertBack) {
    Open();
    const WizardState& s = Main->Session.State();
    // Switches all seven alerts off, so the Reset click has to turn every one back on.
    for (TAlert a : {TAlert::FtpSettings, TAlert::FileSettings, TAlert::FilesGenerated,
                     TAlert::RecordingComplete, TAlert::UploadNotComplete, TAlert::UploadComplete,
                     TAlert::Mp3FolderChanged})
        Main->Session.SetAlert(a, false);
    ShowDialog();
    Opt->ResetBtn->click();
    // The flags are read after the click, through the reference to the live state.
    for (bool flag :
         {s.AlertFtpSettings, s.AlertFileSettings, s.AlertFilesGenerated, s.AlertRecordingComplete,
          s.AlertUploadNotComplete, s.AlertUploadComplete, s.AlertMp3FolderChanged})
        EXPECT_TRUE(flag);
    EXPECT_EQ(Result(), mrNone) << "Reset does not close the dialog";
}

} // namespace

namespace {
TEST_F(DialogTest, AShowingOfTheWindowItselfLoadsTheWizardValues) {
    Open();
    ChangeFormat(Main->Session, [](TRecordingFormat& f) { f.BitRate = 96; });
    // Shows the window directly instead of through the fixture's helper. Showing alone must load
    // the wizard's values and list the profiles.
    Opt->show();
    EXPECT_EQ(Opt->MP3Edit->text(), Main->Session.State().Mp3Folder);
    EXPECT_EQ(Opt->bitRateCombo->currentText(), "96");
    EXPECT_TRUE(Opt->ProfilesListed);
    // Picks another entry and hides the dialog, so the next showing has to load 128 from the
    // wizard rather than keep this pick.
    Opt->bitRateCombo->setCurrentIndex(0);
    Opt->hide();
    ChangeFormat(Main->Session, [](TRecordingFormat& f) { f.BitRate = 128; });
    Opt->show();
    EXPECT_EQ(Opt->bitRateCombo->currentText(), "128");
    Opt->CancelBtn[1]->click();
    EXPECT_FALSE(Opt->isVisible());
}
} // namespace

namespace {
TEST_F(DialogTest, ANewMP3FolderLeavesNoOldFileReadyToPlay) {
    const QString wav = ProgramDir() + "beep.wav";
    // Needs sox and lame on the path. sox writes a 0.3 s, 440 Hz sine tone as 22050 Hz, mono,
    // 16-bit WAV, and lame encodes it into the MP3 folder.
    ASSERT_EQ(QProcess::execute("sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", wav, "synth",
                                        "0.3", "sine", "440"}),
              0);
    ASSERT_EQ(QProcess::execute("lame", {"--quiet", wav, Mp3Dir() + "beep.mp3"}), 0);
    QDir(ProgramDir()).mkdir("Other");
    Open();
    Main->Session.SetAlert(TAlert::Mp3FolderChanged, false);
    // In play mode, selecting the only listed file opens it in the player and enables the play
    // button.
    Main->SourcePage().PlayRadio->click();
    Main->SourcePage().FilesList->setCurrentRow(0);
    Main->FilesListClick();
    ASSERT_TRUE(Main->SourcePage().Player->IsOpen());
    ASSERT_TRUE(Main->SourcePage().imgPlay->isEnabled());

    ShowDialog();
    // Other is an empty folder, so after OK the list must be empty, the player closed, the play
    // button disabled and no message shown.
    Opt->MP3Edit->setText(ProgramDir() + "Other");
    Opt->OKBtn[0]->click();
    EXPECT_EQ(Main->SourcePage().FilesList->count(), 0);
    EXPECT_FALSE(Main->SourcePage().Player->IsOpen());
    EXPECT_FALSE(Main->SourcePage().imgPlay->isEnabled());
    EXPECT_TRUE(Responder.Messages.empty());
}
} // namespace

namespace {
// The dialog on its own gives back the groups it was given with only its
// edits: the values it has no control for come back as they went in, and
// Cancel gives back nothing.
TEST_F(DialogTest, OnItsOwnOkGivesBackTheGivenGroupsWithTheEdits) {
    TOptionsValues given;
    given.Folders = {Mp3Dir(), GenDir(), "swf/", "import/", "copy/"};
    given.Format.SampleRate = 44100;
    given.Format.BitRate = 64;
    given.Format.Channels = 2;
    // Polish, the default bit rate, the hosted user and the SFTP flag have no control in the
    // dialog, so they must come back exactly as given.
    given.Format.Polish = true;
    given.Format.DefBitRate = 24;
    given.Accounts.OwnServerMode = false;
    given.Accounts.HostedUser = "hosted";
    given.Accounts.FtpHost = "ftp.given";
    given.Accounts.FtpSftp = true;
    TOptionsForm dlg;
    dlg.SetValues(given);
    std::vector<TOptionsValues> sent;
    // Records every emission of ValuesAccepted. Cancel must leave this list empty, and OK must add
    // exactly one entry.
    QObject::connect(&dlg, &TOptionsForm::ValuesAccepted,
                     [&](const TOptionsValues& v) { sent.push_back(v); });

    // FormShow is called directly to load the given values.
    dlg.FormShow();
    dlg.FTPEdit->setText("ftp.cancelled");
    dlg.chan1Radio->click();
    dlg.CancelBtn[2]->click();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(dlg.result(), mrCancel);

    dlg.FormShow();
    EXPECT_EQ(dlg.FTPEdit->text(), "ftp.given") << "each showing starts from the given values";
    EXPECT_TRUE(dlg.Chan2Radio->isChecked());
    dlg.FTPEdit->setText("ftp.edited");
    dlg.chan1Radio->click();
    dlg.OKBtn[2]->click();
    // The expected result is the given groups with only the two edits applied. It is compared
    // whole with the type's ==.
    TOptionsValues expected = given;
    expected.Accounts.FtpHost = "ftp.edited";
    expected.Format.Channels = 1;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0] == expected);
    EXPECT_TRUE(dlg.Values() == expected);
    EXPECT_EQ(dlg.result(), mrOk);
}
} // namespace
