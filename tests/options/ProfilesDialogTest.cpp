// Named profiles through the dialog: the listing at the first showing,
// choosing, Save and Delete with their messages, and a profile restored at a
// later start from the real store file.

#include "OptionsFixture.h"

#include "options/ProfileStore.h"
#include "core/SettingsStore.h"

#include <QDir>
#include <QPushButton>
#include <QRadioButton>

namespace {

using ProfilesTest = OptionsTest;

// Collects every entry text in list order, whatever entry is current.
QStringList Entries(const QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

const QByteArray kHead = "Murmelo Settings Store 1\n";
// Builds one hand-written profile section for a page and a name, so a settings file can be set up
// in the stored layout before the program starts.
QByteArray Profile(const char* page, const char* name, const QByteArray& values) {
    return QByteArray("[Software\\Vantrel Software\\Murmelo.net\\Multiple\\") + page + "\\" + name +
           "]\n" + values;
}

TEST_F(ProfilesTest, ListedOncePerPageAndChosenIntoEveryPage) {
    QDir(ProgramDir()).mkdir("SiteA");
    QDir(ProgramDir()).mkdir("GenA");
    // Site B is written before Site A, and the Recording page gets no profile; the MP3 path of
    // Site A ends in a slash while its other folder path does not.
    WriteSettings(kHead + Profile("Ftp", "Site B", "\"FTP\"=\"ftp.b\"\n") +
                  Profile("Ftp", "Site A",
                          "\"HZ\"=\"44100\"\n\"Channels\"=\"2\"\n\"BitRate\"=\"160\"\n"
                          "\"FTP\"=\"ftp.a\"\n\"User\"=\"ua\"\n\"Pass\"=\"pa\"\n"
                          "\"Folder\"=\"/a\"\n\"URL\"=\"www.a\"\n\"MP3Path\"=\"" +
                              ProgramDir().toUtf8() + "SiteA/\"\n\"ZEPPath\"=\"" +
                              ProgramDir().toUtf8() + "GenA\"\n") +
                  Profile("Folders", "Only folders", "\"MP3Path\"=\"/x/\"\n"));
    Open();
    // A host typed on the main window before the dialog shows tells the values in use apart from
    // those of any profile.
    Main->UploadPage().FTPEdit->setText("ftp.current");
    ShowDialog();
    EXPECT_TRUE(Opt->ProfilesListed);
    // Each page's list starts with "Current Settings" followed by that page's names only; Site A
    // comes before Site B though it was written second.
    EXPECT_EQ(Entries(Opt->SettingsCombo[0]), QStringList({"Current Settings", "Only folders"}));
    EXPECT_EQ(Entries(Opt->SettingsCombo[1]), QStringList({"Current Settings"}));
    EXPECT_EQ(Entries(Opt->SettingsCombo[2]),
              QStringList({"Current Settings", "Site A", "Site B"}));

    // choosing a profile on the FTP page fills all three pages
    Opt->FTPBtnClick();
    Pick(Opt->SettingsCombo[2], "Site A");
    EXPECT_EQ(Opt->ProfileName, "Site A");
    EXPECT_EQ(Opt->FtpPageAccount(), (TFtpAccount{"ftp.a", "ua", "pa", "/a", "www.a"}));
    EXPECT_EQ(Opt->MP3Edit->text(), ProgramDir() + "SiteA/");
    // The second folder loads exactly as stored, without a trailing slash; the slash is added only
    // when OK applies it.
    EXPECT_EQ(Opt->ZEPEdit->text(), ProgramDir() + "GenA");
    EXPECT_EQ(Opt->DlgSampleRate, 44100);
    EXPECT_TRUE(Opt->hz44100radio->isChecked());
    EXPECT_TRUE(Opt->Chan2Radio->isChecked());
    EXPECT_EQ(Opt->bitRateCombo->currentText(), "160");
    EXPECT_EQ(Main->Session.State().FtpHost, "ftp.current") << "choosing changes only the dialog";

    // a profile missing values takes the defaults and empty texts
    Pick(Opt->SettingsCombo[2], "Site B");
    EXPECT_EQ(Opt->FTPEdit->text(), "ftp.b");
    EXPECT_EQ(Opt->MP3Edit->text(), "");
    // Site B has no HZ value, so the sample rate falls back to the session's default.
    EXPECT_EQ(Opt->DlgSampleRate, Main->Session.State().DefSampleRate);

    // the first entry brings the values in use back
    Pick(Opt->SettingsCombo[2], "Current Settings");
    EXPECT_EQ(Opt->FTPEdit->text(), "ftp.current");
    EXPECT_EQ(Opt->MP3Edit->text(), Main->Session.State().Mp3Folder);
    EXPECT_EQ(Opt->ProfileName, "Current Settings");

    // typing a new name loads nothing and becomes the name Save uses
    Opt->FTPEdit->setText("typed before");
    // Type selects the edit's text and sends one key press carrying the new text, so it arrives as
    // typing and not as a choice from the list.
    Type(Opt->SettingsCombo[2], "Brand new");
    EXPECT_EQ(Opt->ProfileName, "Brand new");
    EXPECT_EQ(Opt->FTPEdit->text(), "typed before");
    // typing an existing name loads it
    Type(Opt->SettingsCombo[2], "Site A");
    // Typing a name that is already listed loads that profile as a pick would.
    EXPECT_EQ(Opt->FTPEdit->text(), "ftp.a");

    // OK applies a chosen profile like any edit; the store is listed only once
    ASSERT_TRUE(TProfileStore(SettingsFile()).Write(TProfileStore::Ftp, "Later", {}));
    // The alert for a changed MP3 folder is switched off before OK changes that folder.
    Main->Session.SetAlert(TAlert::Mp3FolderChanged, false);
    Opt->OKBtn[2]->click();
    EXPECT_EQ(Main->Session.State().FtpHost, "ftp.a");
    EXPECT_EQ(Main->Session.State().Mp3Folder, ProgramDir() + "SiteA/");
    // Applied, the second folder has gained its trailing slash.
    EXPECT_EQ(Main->Session.State().GenFolder, ProgramDir() + "GenA/");
    EXPECT_EQ(Main->Session.State().BitRate, 160);
    ShowDialog();
    EXPECT_EQ(Opt->SettingsCombo[2]->count(), 3);
    // A new showing resets the name and every page's list to the first entry, whatever was chosen
    // before OK.
    EXPECT_EQ(Opt->ProfileName, "Current Settings");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Opt->SettingsCombo[i]->currentIndex(), 0);
}

TEST_F(ProfilesTest, BitRateOfAProfileOutsideTheListOrNotANumber) {
    WriteSettings(kHead + Profile("Recording", "Odd", "\"BitRate\"=\"44\"\n\"HZ\"=\"22050\"\n") +
                  Profile("Recording", "Words", "\"BitRate\"=\"fast\"\n"));
    Open();
    // A default bit rate of 96 can be told apart from any value the profiles hold.
    ChangeFormat(Main->Session, [](TRecordingFormat& f) { f.DefBitRate = 96; });
    ShowDialog();
    Pick(Opt->SettingsCombo[1], "Odd");
    EXPECT_EQ(Opt->DlgBitRate, 44);
    // 44 is taken though no list entry has it, so the bit-rate list shows no current entry.
    EXPECT_EQ(Opt->bitRateCombo->currentIndex(), -1);
    EXPECT_TRUE(Opt->hz22050Radio->isChecked());
    Pick(Opt->SettingsCombo[1], "Words");
    // A bit rate that is not a number takes the default of 96, which the list does show.
    EXPECT_EQ(Opt->DlgBitRate, 96);
    EXPECT_EQ(Opt->bitRateCombo->currentText(), "96");
    EXPECT_EQ(Opt->DlgSampleBits, Main->Session.State().SampleBits);
}

TEST_F(ProfilesTest, SaveAndDeleteKeepListAndStoreInStep) {
    Open();
    // The dialog is moved to a known place, so the message position checked at the end is fixed.
    Opt->move(200, 100);
    ShowDialog();
    Opt->FoldersBtnClick();
    const TProfileStore store(SettingsFile());
    Type(Opt->SettingsCombo[0], "Site A");
    Opt->SaveBtn[0]->click();
    Opt->FTPEdit->setText("second save");
    // A second Save under the same name replaces the stored values with the edited host.
    Opt->SaveBtn[0]->click();
    Type(Opt->SettingsCombo[0], "site a"); // the same name for the store
    Opt->SaveBtn[0]->click();
    // Saving under a name that differs only in case leaves one entry with the first spelling.
    EXPECT_EQ(Entries(Opt->SettingsCombo[0]), QStringList({"Current Settings", "Site A"}));
    EXPECT_EQ(Opt->SettingsCombo[0]->currentText(), "Site A");
    // The store object made before the saves still sees them.
    EXPECT_EQ(store.Names(TProfileStore::Folders), QStringList{"Site A"});
    EXPECT_EQ(store.Read(TProfileStore::Folders, "Site A", {}).Ftp.Host, "second save");
    EXPECT_TRUE(store.Names(TProfileStore::Ftp).isEmpty());
    // No Save above brought up a message.
    EXPECT_TRUE(Responder.Messages.empty());

    // Delete removes it from store and list, keeps the values and the name
    Pick(Opt->SettingsCombo[0], "Site A");
    Opt->DeleteBtn[0]->click();
    EXPECT_TRUE(store.Names(TProfileStore::Folders).isEmpty());
    EXPECT_EQ(Entries(Opt->SettingsCombo[0]), QStringList{"Current Settings"});
    // The list goes back to its first entry, though the typed name and the edited values stay in
    // the dialog.
    EXPECT_EQ(Opt->SettingsCombo[0]->currentIndex(), 0);
    EXPECT_EQ(Opt->FTPEdit->text(), "second save");
    // ... so Save right away stores it again
    Opt->SaveBtn[0]->click();
    EXPECT_EQ(store.Names(TProfileStore::Folders), QStringList{"Site A"});
    EXPECT_EQ(Entries(Opt->SettingsCombo[0]), QStringList({"Current Settings", "Site A"}));

    // a typed name of an entry deletes that entry too
    Type(Opt->SettingsCombo[0], "Site A");
    Opt->DeleteBtn[0]->click();
    EXPECT_EQ(Entries(Opt->SettingsCombo[0]), QStringList{"Current Settings"});

    // refusals, at the dialog's message position
    struct Case {
        // Each case types a text, presses a button and expects exactly one error message at the
        // same position.
        QString Typed;
        QPushButton* Button;
        QString Message;
    };
    const Case cases[] = {
        {"", Opt->SaveBtn[0], "You must enter a name!"},
        {"", Opt->DeleteBtn[0], "You must enter a name!"},
        {"Current Settings", Opt->DeleteBtn[0], "Cannot delete this name!"},
    };
    for (const Case& c : cases) {
        Responder.Messages.clear();
        // An empty text is sent as a Backspace, which clears the selected text.
        Type(Opt->SettingsCombo[0], c.Typed);
        c.Button->click();
        ASSERT_EQ(Responder.Messages.size(), 1u) << c.Typed.toStdString();
        EXPECT_EQ(Responder.Messages[0].Text, c.Message);
        EXPECT_EQ(Responder.Messages[0].Kind, TMsgDlgType::mtError);
        EXPECT_EQ(QPoint(Responder.Messages[0].X, Responder.Messages[0].Y), QPoint(430, 270));
    }
    // None of the refused presses changed the list or the store.
    EXPECT_EQ(Entries(Opt->SettingsCombo[0]), QStringList{"Current Settings"});
    EXPECT_TRUE(store.Names(TProfileStore::Folders).isEmpty());
}

TEST_F(ProfilesTest, CurrentSettingsSavedAsANameAtTheNextStart) {
    QDir(ProgramDir()).mkdir("Saved");
    Open();
    // The bit rate in use is 64, while the dialog is set to 128 below and never applied, since the
    // dialog ends with Cancel.
    ChangeFormat(Main->Session, [](TRecordingFormat& f) { f.BitRate = 64; });
    ShowDialog();
    Opt->RecordingBtnClick();
    Opt->MP3Edit->setText(ProgramDir() + "Saved/");
    Pick(Opt->bitRateCombo, "128");
    Opt->SaveBtn[1]->click(); // "Current Settings" is shown: any name is accepted
    Type(Opt->SettingsCombo[1], "Zeta");
    Opt->SaveBtn[1]->click();
    Type(Opt->SettingsCombo[1], "alpha");
    Opt->SaveBtn[1]->click();
    EXPECT_TRUE(Responder.Messages.empty());
    Opt->CancelBtn[1]->click();
    // Deleting the main window ends this start; the next Open builds everything again from the
    // settings file.
    delete Main;

    // a later start: that page lists only the saved names, in store order
    Open();
    ChangeFormat(Main->Session, [](TRecordingFormat& f) { f.BitRate = 64; });
    ShowDialog();
    // The three saved names sort without regard to case, and no extra first entry is added for the
    // name already present.
    EXPECT_EQ(Entries(Opt->SettingsCombo[1]), QStringList({"alpha", "Current Settings", "Zeta"}));
    EXPECT_EQ(Entries(Opt->SettingsCombo[0]), QStringList{"Current Settings"});
    // the first entry stands for the values in use, whatever its text ...
    Pick(Opt->SettingsCombo[1], "Current Settings");
    // "Current Settings" is now the second entry, a stored profile, so it loads the saved 128 and
    // the saved folder.
    EXPECT_EQ(Opt->DlgBitRate, 128);
    EXPECT_EQ(Opt->MP3Edit->text(), ProgramDir() + "Saved/");
    Pick(Opt->SettingsCombo[1], "alpha");
    // "alpha" is the first entry, so picking it gives the values in use: the bit rate of 64 and
    // the session's folder.
    EXPECT_EQ(Opt->DlgBitRate, 64);
    EXPECT_EQ(Opt->MP3Edit->text(), Main->Session.State().Mp3Folder);
}

TEST_F(ProfilesTest, OddNamesRestoredAtALaterStart) {
    // Brackets, an equals sign, quotes, a backslash and non-ASCII letters must all survive saving
    // through the dialog and a new start.
    const QString names[] = {"Site [A] = \"main\"", "back\\slash", "Grüße"};
    Open();
    ShowDialog();
    Opt->FTPBtnClick();
    for (const QString& n : names) {
        Opt->FTPEdit->setText("host of " + n);
        Type(Opt->SettingsCombo[2], n);
        Opt->SaveBtn[2]->click();
    }
    delete Main;
    Open();
    ShowDialog();
    // Four entries are the first entry and the three saved names, none of them split or lost.
    EXPECT_EQ(Opt->SettingsCombo[2]->count(), 4);
    for (const QString& n : names) {
        Pick(Opt->SettingsCombo[2], n);
        EXPECT_EQ(Opt->FTPEdit->text(), "host of " + n);
        EXPECT_EQ(Opt->ProfileName, n);
    }
}

} // namespace
