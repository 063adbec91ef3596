// The main window offscreen: start-up and shut-down, navigation with its
// guards, the alert and reminder protocols, message positions.

#include "ReplaceWatch.h"
#include "WindowTestSupport.h"

#include "options/OptionsUnit.h"
#include "publish/FTPSendUnit.h"
#include "shell/About.h"
#include "ui/AlertForms.h"
#include "shell/Application.h"
#include "shell/MainUnit1.h"
#include "shell/PeerWindows.h"
#include "core/SettingsStore.h"
#include "shell/SplashUnit.h"
#include "ui/Widgets.h"
#include "web/LinkOptionsUnit.h"

#include <QApplication>
#include <QTest>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace {

// Fixture that owns one main window at a time; a test that deletes the window itself must set Main
// back to nullptr so that the delete in TearDown does nothing.
class MainWindowTest : public WindowTest {
  protected:
    // The window is destroyed before the base class's own tear-down runs, so everything the window
    // does while closing down happens while the test environment still stands.
    void TearDown() override {
        delete Main;
        WindowTest::TearDown();
    }
    // The main window with its reminder dialog, shown (settings loaded).
    TMainForm1* Open() {
        // The window is placed at a known spot before it is shown, so message positions and saved
        // placements can be checked against fixed coordinates. Reminder is only borrowed from the
        // peer windows and is never deleted here.
        Main = new TMainForm1;
        MakePeerWindows(*Main);
        Reminder = Main->PeerWindows().AlertUploadForm;
        Main->move(100, 50);
        Main->show();
        return Main;
    }
    // Gives an empty array when the file cannot be opened, so a missing settings file compares
    // equal to an empty one.
    QByteArray StoreBytes() const {
        QFile f(SettingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Each call makes a new store over the file, so reads see what is on disk at that moment.
    TSettingsStore Store() const { return TSettingsStore(SettingsFile()); }
    // `value(0)` yields nullptr when no entry matches exactly, which clears the current item
    // instead of failing.
    void Select(QListWidget* list, const QString& entry) {
        list->setCurrentItem(list->findItems(entry, Qt::MatchExactly).value(0));
    }
    // Counts from 0 for the welcome page to 5 for the code page.
    int Page() const { return Main->PageControl()->currentIndex(); }
    // Gives an empty string before any message, so comparing it with a guard text simply fails.
    QString LastMessage() const {
        return Responder.Messages.empty() ? QString() : Responder.Messages.back().Text;
    }

    TMainForm1* Main = nullptr;
    TAlertUploadForm* Reminder = nullptr;
};

// The guard messages are matched word for word. kSelectSound is the answer to both step 1 and step
// 3.
const QString kSelectSound = "You have to select a sound before you can go to the next step";
const QString kSelectStyle = "You have to select a button style before you can go to the next step";
const QString kGenerate = "You must generate the player before you can go to the next step";

// The welcome page is the first of the six pages, so its Back button starts out disabled.
TEST_F(MainWindowTest, DesignedWindowOnItsWelcomePage) {
    Open();
    // The size is the same as the minimum size, so the window cannot shrink below its designed
    // layout.
    EXPECT_EQ(Main->size(), QSize(610, 425));
    EXPECT_EQ(Main->minimumSize(), QSize(610, 425));
    EXPECT_EQ(Main->windowTitle(), "Murmelo.NET");
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(Main->PageControl()->count(), 6);
    EXPECT_FALSE(Main->WelcomePage().BackBtn->isEnabled());
    // every control later steps need exists under its name
    for (const char* name :
         {"FilesList",     "FnameEdit",     "RecRadio",        "PlayRadio",        "ImportBtn",
          "RecOptionsBtn", "imgPlay",       "imgRecDisabled",  "MP3Progress",      "Chart1",
          "Chart2",        "swfList",       "PlayBtnCheck",    "AutoStartCheck",   "WB2",
          "GenerateBtn",   "PreviewBtn",    "FileSettingsBtn", "GenerateProgress", "WB3",
          "FTPEdit",       "UserEdit",      "PassEdit",        "FolderEdit",       "URLEdit",
          "UploadBtn",     "FTPOptionsBtn", "LMDButton1",      "PlayerCodeBtn",    "EmailCodeBtn",
          "Memo1",         "ClipboardBtn",  "imgHelp1",        "imgHelp11",        "imgHelp5ZEP",
          "imgHelp6ZEP",   "StartOverBtn"})
        EXPECT_NE(Main->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // defaults of the state after start-up
    EXPECT_EQ(Main->Session.State().SourceMode, "rec");
    EXPECT_EQ(Main->Session.State().CodeMode, "email");
    // The folders are joined to file names by plain concatenation, so Mp3Dir and GenDir already
    // end with a separator.
    EXPECT_EQ(Main->Session.State().Mp3Folder, Mp3Dir());
    EXPECT_EQ(Main->Session.State().GenFolder, GenDir());
    EXPECT_EQ(Main->Session.State().TempWavName, Mp3Dir() + "MRL_TMP.WAV");
    EXPECT_EQ(Main->Session.State().RecFileName, Mp3Dir() + "My New File Name.mp3");
    EXPECT_TRUE(Main->PlayerPage().PlayBtnCheck->isChecked());
    EXPECT_FALSE(Main->PlayerPage().AutoStartCheck->isChecked());
    // `isVisibleTo` is measured against the group, so it holds even for a page the stack is not
    // showing.
    EXPECT_TRUE(Main->SourcePage().imgPlayDisabled->isVisibleTo(Main->SourcePage().controlsGroup));
    EXPECT_FALSE(Main->SourcePage().imgRecDisabled->isVisibleTo(Main->SourcePage().controlsGroup));
}

// Each page keeps its controls in place when the window grows, the pages
// not shown as well: the bar at the bottom right, the banner across.
TEST_F(MainWindowTest, EveryPageFollowsAGrowingWindow) {
    // Grows the window from 610×425 to 800×600 and checks every page, the hidden ones as well.
    Open();
    Main->resize(800, 600);
    for (int i = 0; i < 6; ++i) {
        TWizardPage& page = Main->Page(i);
        ASSERT_EQ(Main->PageControl()->widget(i), &page);
        EXPECT_EQ(page.objectName(), QStringLiteral("Step%1").arg(i));
        // Pages 0–4 end their bar with FinishBtn; the last page ends it with CloseBtn5 instead.
        QPushButton* rightmost = i < 5 ? page.FinishBtn : Main->CodePage().CloseBtn5;
        // `right() + 1` is the exclusive right edge, so the button ends 10 px from the edge: 800 −
        // 10 = 790.
        EXPECT_EQ(rightmost->geometry().right() + 1, 800 - 10) << i;
        // In the 425-high design the bar sits at y 388, which is 37 px above the bottom. At a
        // height of 600 it must sit at 563.
        EXPECT_EQ(page.BackBtn->y(), 600 - (425 - 388)) << i;
        if (page.HelpBtn) {
            EXPECT_EQ(page.HelpBtn->y(), page.BackBtn->y()) << i;
        }
        // Each page's banner is stretched to the full width.
        EXPECT_EQ(page.findChild<QWidget*>("Banner")->width(), 800) << i;
    }
    // The About button stays anchored at the left edge and drops with the bar.
    EXPECT_EQ(Main->WelcomePage().AboutBtn->pos(), QPoint(10, 600 - (425 - 388)));
    // the step counter keeps its distance from the right edge
    EXPECT_EQ(Main->SourcePage().LMDLabel1->geometry().right() + 1, 800 - 10);
}

// Tab goes through the account boxes of Step 4 in their order on the page.
TEST_F(MainWindowTest, TabWalksTheAccountBoxesInOrder) {
    Open();
    TUploadPage& upload = Main->UploadPage();
    QList<QWidget*> order;
    QWidget* w = upload.FTPEdit;
    // The focus chain is circular, so the walk stops when it comes back to FTPEdit. Only line
    // edits on the upload page are collected; focusable widgets elsewhere are skipped.
    do {
        if (qobject_cast<QLineEdit*>(w) && upload.isAncestorOf(w))
            order << w;
        w = w->nextInFocusChain();
    } while (w != upload.FTPEdit);
    EXPECT_EQ(order, (QList<QWidget*>{upload.FTPEdit, upload.UserEdit, upload.PassEdit,
                                      upload.FolderEdit, upload.URLEdit}));
}

// The catalogue matches section and key names whatever their case ("strings", "backbtn"). A quoted
// value keeps its spaces. An entry in another form's section does not reach the main window.
TEST_F(MainWindowTest, CatalogueRewordsEveryNavigationButtonAndJoinsParts) {
    WriteCatalogue("[strings]\nbackbtn = \"  Zurueck \"\nNextBtn=Weiter\n"
                   "Step0AddContentLbl0=A\nStep0AddContentLbl1=B\n"
                   "[RecOptionsForm]\nCloseBtn=wrong section\n");
    Open();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Main->Page(i).BackBtn->text(), "  Zurueck ");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Main->Page(i).NextBtn->text(), "Weiter");
        // FinishBtn keeps "Close", because the CloseBtn entry under [RecOptionsForm] applies only
        // to that form.
        EXPECT_EQ(Main->Page(i).FinishBtn->text(), "Close");
    }
    // Numbered parts Lbl0 and Lbl1 of one key are joined with a newline.
    EXPECT_EQ(Main->WelcomePage().LMDLabel4->text(), "A\nB");
    // hint parts are two carriage returns apart: a blank line between them
    EXPECT_TRUE(Main->SourcePage().imgHelp1->toolTip().contains("here.\n\nWe recommend"));
    // A label that the catalogue does not mention keeps its built-in text.
    EXPECT_EQ(Main->GeneratePage().LMDLabel12->text(), "Generate & Preview");
}

TEST_F(MainWindowTest, ApplicationTitleStaysOutOfOtherWindowsCaptions) {
    WriteCatalogue("[Strings]\nApplicationTitle=Decoy Title\n");
    // The display name is captured before Open, so the test can show that loading the title leaves
    // it unchanged.
    const QString displayName = QGuiApplication::applicationDisplayName();
    Open();
    EXPECT_EQ(ApplicationTitle(), "Decoy Title");
    // Custom-kind boxes use the application title as their caption, while an error box is
    // captioned by its kind.
    EXPECT_EQ(MessageKindCaption(TMsgDlgType::mtCustom), "Decoy Title");
    EXPECT_EQ(MessageKindCaption(TMsgDlgType::mtError), "Error");
    // a display name would make the desktop caption every box "Error — Decoy Title"
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), displayName);
    // The title is process-wide state, so it is put back for the tests that run later.
    SetApplicationTitle("Murmelo.NET");
}

TEST_F(MainWindowTest, NextGuardsShowTheirMessageAtTheStandardPosition) {
    Open();
    // The welcome page has no guard, so Next moves straight to page 1.
    Main->NextBtn0Click();
    ASSERT_EQ(Page(), 1);
    // Nothing is selected on step 1 yet, so the guard refuses with a single OK-only error.
    Main->NextBtn1Click();
    ASSERT_EQ(Responder.Messages.size(), 1u);
    const TMessageCall& m = Responder.Messages[0];
    EXPECT_EQ(m.Text, kSelectSound);
    EXPECT_EQ(m.Kind, TMsgDlgType::mtError);
    EXPECT_EQ(m.Buttons, unsigned(mbOK));
    const QRect f = Main->frameGeometry();
    // Standard position: the frame's centre moved 130 px left and 30 px up. For a frame 610 wide
    // starting at x 100, X is 100 + 305 − 130 = 275.
    EXPECT_EQ(m.X, f.left() + f.width() / 2 - 130);
    EXPECT_EQ(m.Y, f.top() + f.height() / 2 - 30);
    EXPECT_EQ(Page(), 1);

    // page 2 needs a player, page 3 a sound, a generated and complete set
    Main->PageControl()->setCurrentIndex(2);
    Main->NextBtn2Click();
    EXPECT_EQ(LastMessage(), kSelectStyle);
    EXPECT_EQ(Page(), 2);
    // An empty file in the SWF folder is enough. GetSWFs rescans the folder and lists the style by
    // its base name, "Classic".
    Touch(ProgramDir() + "SWF/Classic.swf");
    Main->GetSWFs();
    Select(Main->PlayerPage().swfList, "Classic");
    Main->NextBtn2Click();
    EXPECT_EQ(Page(), 3);

    // The step-3 guard checks for a selected sound before it looks at any generated files.
    Main->NextBtn3Click();
    EXPECT_EQ(LastMessage(), kSelectSound);
    Touch(Mp3Dir() + "My voice.mp3");
    // ImportFiles rescans the MP3 folder and lists "My voice.mp3" without its extension.
    Main->ImportFiles();
    Select(Main->SourcePage().FilesList, "My voice");
    Main->NextBtn3Click();
    EXPECT_EQ(LastMessage(), kGenerate);
    // Marking the set as generated is not enough on its own. The guard also wants the files in
    // GenDir, named after the sound with its space turned into an underscore ("My_voice").
    Main->Session.PublishedSetGenerated();
    for (const char* ext : {".mp3", ".swf", ".htm"})
        Touch(GenDir() + "My_voice" + ext);
    // Counting starts here, so each of the next refusals adds exactly one message.
    const size_t before = Responder.Messages.size();
    Main->NextBtn3Click(); // the .txt is missing
    EXPECT_EQ(Responder.Messages.size(), before + 1);
    EXPECT_EQ(LastMessage(), kGenerate);
    EXPECT_EQ(Page(), 3);
    Touch(GenDir() + "My_voice.txt");
    Main->NextBtn3Click(); // the e-mail page is missing: the upload would need it
    EXPECT_EQ(Responder.Messages.size(), before + 2);
    EXPECT_EQ(Page(), 3);
    Touch(GenDir() + "My_voice_email.htm");
    // With all five files present, the guard lets the user on to page 4 without adding a message.
    Main->NextBtn3Click();
    EXPECT_EQ(Page(), 4);
    EXPECT_EQ(Responder.Messages.size(), before + 2);
}

TEST_F(MainWindowTest, BackStartOverAndNameProposal) {
    // Both the plain name and suffix 1 are taken, so the proposal goes on to suffix 2.
    Touch(Mp3Dir() + "My New File Name.mp3");
    Touch(Mp3Dir() + "My New File Name 1.mp3");
    Open();
    Main->NextBtn0Click();
    // The edit shows the name without an extension, while the state keeps the full path with .mp3.
    EXPECT_EQ(Main->SourcePage().FnameEdit->text(), "My New File Name 2");
    EXPECT_EQ(Main->Session.State().RecFileName, Mp3Dir() + "My New File Name 2.mp3");
    Main->BackBtn1Click();
    EXPECT_EQ(Page(), 0);
    Main->PageControl()->setCurrentIndex(2);
    Main->SourcePage().FnameEdit->setText("typed");
    // Going back from page 2 proposes the name again, which overwrites what was typed.
    Main->BackBtn2Click();
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(Main->SourcePage().FnameEdit->text(), "My New File Name 2");
    // Start Over changes nothing but the page
    Main->SourcePage().FnameEdit->setText("kept");
    Main->Session.PublishedSetGenerated();
    Main->PageControl()->setCurrentIndex(5);
    // Start Over lands on page 1, not the welcome page. The typed name and the Generated flag stay
    // as they were.
    Main->StartOverBtnClick();
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(Main->SourcePage().FnameEdit->text(), "kept");
    EXPECT_TRUE(Main->Session.State().Generated);
    // A table of member-function pointers, each called on Main through std::invoke, checks the
    // remaining Back buttons in one loop.
    struct Back {
        void (TMainForm1::*Handler)();
        int From, To;
    };
    const Back backs[] = {{&TMainForm1::BackBtn3Click, 3, 2},
                          {&TMainForm1::BackBtn4Click, 4, 3},
                          {&TMainForm1::BackBtn5Click, 5, 4}};
    for (const Back& b : backs) {
        Main->PageControl()->setCurrentIndex(b.From);
        std::invoke(b.Handler, Main);
        EXPECT_EQ(Page(), b.To);
    }
    // Neither Back nor Start Over ever raises a message.
    EXPECT_TRUE(Responder.Messages.empty());
}

TEST_F(MainWindowTest, UploadReminderProtocol) {
    Open();
    Main->PageControl()->setCurrentIndex(4);
    // The reminder text is matched verbatim, including the missing space after the first full stop
    // and the trailing space.
    const QString text = "Upload was not complete.You will need to upload these files to a server "
                         "in order for them to stream properly. ";
    // "Enter my ftp info now": stay
    Responder.AlertActions.push_back([](QDialog* d) {
        static_cast<TAlertUploadForm*>(d)->FtpInfoButton->click();
        return d->result();
    });
    Main->NextBtn4Click();
    ASSERT_EQ(Responder.Alerts.size(), 1u);
    EXPECT_EQ(Responder.Alerts[0].ClassName, "TAlertUploadForm");
    EXPECT_EQ(Responder.Alerts[0].Text, text);
    EXPECT_EQ(Page(), 4);
    // "Continue without uploading now": on to page 5
    Responder.AlertActions.push_back([](QDialog* d) {
        static_cast<TAlertUploadForm*>(d)->ContinueButton->click();
        return d->result();
    });
    Main->NextBtn4Click();
    EXPECT_EQ(Page(), 5);
    // closed by its close box later: the previous choice still counts
    Main->PageControl()->setCurrentIndex(4);
    // Returning mrCancel without a click stands for the close box. The page still moves on,
    // because the earlier Continue choice is remembered.
    Responder.AlertActions.push_back([](QDialog*) { return int(mrCancel); });
    Main->NextBtn4Click();
    EXPECT_EQ(Page(), 5);
    EXPECT_TRUE(Main->Session.State().AlertUploadNotComplete);
    // ticking "do not remind again" turns it off whatever closed it
    Main->PageControl()->setCurrentIndex(4);
    Responder.AlertActions.push_back([](QDialog* d) {
        auto* r = static_cast<TAlertUploadForm*>(d);
        // The "do not remind" box starts unticked each time the reminder appears.
        EXPECT_FALSE(r->RemindCheckBox->isChecked()) << "unticked at every showing";
        r->RemindCheckBox->setChecked(true);
        r->FtpInfoButton->click();
        return d->result();
    });
    // "Enter my ftp info now" keeps the page at 4, but the ticked box has already turned the
    // reminder off.
    Main->NextBtn4Click();
    EXPECT_EQ(Page(), 4);
    EXPECT_FALSE(Main->Session.State().AlertUploadNotComplete);
    // With the reminder off, Next goes straight to page 5 and no fourth-plus-one alert appears:
    // the count stays at 4.
    Main->NextBtn4Click();
    EXPECT_EQ(Page(), 5);
    EXPECT_EQ(Responder.Alerts.size(), 4u);
    // a good upload skips the reminder
    Main->Session.SetAlert(TAlert::UploadNotComplete, true);
    Main->SetUploadOk(true);
    Main->PageControl()->setCurrentIndex(4);
    Main->NextBtn4Click();
    EXPECT_EQ(Page(), 5);
    EXPECT_EQ(Responder.Alerts.size(), 4u);
}

TEST_F(MainWindowTest, CloseCancelWritesNothingOkSavesEverything) {
    {
        // The store lives only inside this block, before the file's bytes are taken as the
        // baseline.
        TSettingsStore s = Store();
        s.WriteString("Settings", "FTP", "ftp.before.example");
        // A seven-field placement. The tests read field 0 back unchanged, fields 3 and 4 as x and
        // y, and field 5 minus field 3 as the width.
        s.WriteString("Main", "Window", "200,0,1,10,20,620,445");
    }
    const QByteArray before = StoreBytes();
    Open();
    Main->Session.SetSiteName("ftp.after.example");
    Main->Session.SetAlert(TAlert::FilesGenerated, false);
    // The queued answer goes to the close confirmation; mrCancel refuses the close.
    Responder.MessageAnswers.push_back(mrCancel);
    // A refused close returns false and leaves the window visible.
    EXPECT_FALSE(Main->close());
    EXPECT_TRUE(Main->isVisible());
    ASSERT_EQ(Responder.Messages.size(), 1u);
    // The text holds "\n\r" in that order.
    EXPECT_EQ(Responder.Messages[0].Text, "Are you sure you want to close the application?\n\r"
                                          "All your previous work will be saved.");
    EXPECT_EQ(Responder.Messages[0].Kind, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(Responder.Messages[0].Buttons, unsigned(mbOK | mbCancel));
    // The window is deleted without a successful close, so the file must match its earlier bytes
    // exactly, despite the changed site name and alert.
    delete Main; // a refused close leaves even the window position alone
    Main = nullptr;
    EXPECT_EQ(StoreBytes(), before);

    Open();
    Main->Session.SetSiteName("ftp.after.example");
    Main->Session.SetAlert(TAlert::FilesGenerated, false);
    // Only the sample rate is changed. The other format fields are still written out with their
    // current values.
    ChangeFormat(Main->Session, [](TRecordingFormat& f) { f.SampleRate = 44100; });
    Main->move(123, 77);
    // Watches the settings folder and counts how many times the settings file is replaced.
    TReplaceWatch watch(QFileInfo(SettingsFile()).absolutePath(), QFileInfo(SettingsFile()).fileName());
    ASSERT_TRUE(watch.Ok());
    EXPECT_TRUE(Main->close());
    delete Main;
    Main = nullptr;
    // Exactly one replace means the settings and the window placement reach the file in a single
    // write.
    EXPECT_EQ(watch.Replaces(), 1) << "settings and the window's place in one replace";
    const TSettingsStore s = Store();
    EXPECT_EQ(s.ReadString("Settings", "FTP", ""), "ftp.after.example");
    // Alert flags are stored as "0" and "1"; an alert the test never touched is saved as "1".
    EXPECT_EQ(s.ReadString("Alerts", "Files Generated", ""), "0");
    EXPECT_EQ(s.ReadString("Alerts", "Upload Complete", ""), "1");
    EXPECT_EQ(s.ReadString("Settings", "HZ", ""), "44100");
    EXPECT_EQ(s.ReadString("Settings", "Res", ""), "16");
    EXPECT_EQ(s.ReadString("Settings", "WS", ""), "0");
    const QStringList window = s.ReadString("Main", "Window", "").split(',');
    ASSERT_EQ(window.size(), 7);
    // Field 0 keeps the "200" that was written before the window opened.
    EXPECT_EQ(window[0], "200");
    EXPECT_EQ(window[3].toInt(), 123);
    EXPECT_EQ(window[4].toInt(), 77);
}

TEST_F(MainWindowTest, SettingsTypedByHandSurviveAndAForeignFileIsLeftAlone) {
    // a hand-written default the program reads and never writes
    WriteSettings("Murmelo Settings Store 1\n"
                  "[Software\\Vantrel Software\\Murmelo.net\\Defaults]\n"
                  "\"HZ\"=44100\n; set by the installer\n"
                  "\"MP3Path\"=\"C:\\Sounds\\Mine\"\n");
    Open();
    // The hand-written sample rate is read at show time.
    EXPECT_EQ(Main->Session.State().SampleRate, 44100);
    EXPECT_TRUE(Main->close());
    delete Main;
    Main = nullptr;
    // After the close has saved, the typed block is still present byte for byte, comment included.
    EXPECT_TRUE(StoreBytes().contains("[Software\\Vantrel Software\\Murmelo.net\\Defaults]\n"
                                      "\"HZ\"=44100\n; set by the installer\n"
                                      "\"MP3Path\"=\"C:\\Sounds\\Mine\"\n"))
        << StoreBytes().constData();
    EXPECT_TRUE(Store().ValueExists("Settings", "BitRate")) << "and the close saved the rest";

    // a file the store does not know: reported once, never replaced
    const QByteArray foreign = "Windows Registry Editor Version 5.00\r\n\r\n"
                               "[HKEY_CURRENT_USER\\Software\\Vantrel Software\\Murmelo.net]\r\n";
    WriteSettings(foreign);
    // Messages are cleared so only those raised by this window are counted.
    Responder.Messages.clear();
    Open();
    // Opening raises exactly one warning, and it names the file's path.
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_EQ(Responder.Messages[0].Kind, TMsgDlgType::mtWarning);
    EXPECT_TRUE(Responder.Messages[0].Text.contains(SettingsFile()))
        << Responder.Messages[0].Text.toStdString();
    EXPECT_TRUE(Main->close());
    delete Main;
    Main = nullptr;
    // The second message is the close confirmation; the warning is not repeated on save.
    EXPECT_EQ(Responder.Messages.size(), 2u) << "the close question only";
    // The file the store did not recognise is never overwritten.
    EXPECT_EQ(StoreBytes(), foreign);
}

TEST_F(MainWindowTest, FirstRunCentresThenSavesItsPlacement) {
    Open();
    // No saved placement key exists yet, so placement handling starts off and the window is
    // centred.
    EXPECT_FALSE(Main->FormStateEnabled);
    Main->move(140, 90);
    EXPECT_TRUE(Main->close());
    // A successful close turns placement handling on and writes the key.
    EXPECT_TRUE(Main->FormStateEnabled);
    delete Main;
    Main = nullptr;
    const QStringList parts = Store().ReadString("Main", "Window", "").split(',');
    ASSERT_EQ(parts.size(), 7);
    EXPECT_EQ(parts[0], "200");
    EXPECT_EQ(parts[3].toInt(), 140);
    EXPECT_EQ(parts[4].toInt(), 90);
    // Right minus left gives the designed width: 610.
    EXPECT_EQ(parts[5].toInt() - parts[3].toInt(), 610);

    // second start: the key exists, the placement is applied
    Main = new TMainForm1;
    EXPECT_TRUE(Main->FormStateEnabled);
    // Restoring the placement puts the window back where the previous one closed.
    Main->RestorePlacement();
    EXPECT_EQ(Main->pos(), QPoint(140, 90));
}

TEST_F(MainWindowTest, SettingsLoadedAtShowAndStoredMaximiseRule) {
    {
        TSettingsStore s = Store();
        // The section and key are written in lower case and are still read: "0" unticks the play
        // button box.
        s.WriteString("settings", "playbtn", "0");
        // A stored "2" still ticks the box.
        s.WriteString("Settings", "AutoStart", "2");
        s.WriteString("Settings", "FTP", "ftp.example.net");
        // A stored bit rate of 16 is read into the state as 32.
        s.WriteString("Settings", "BitRate", "16");
        // The sample rate is taken from the Defaults section.
        s.WriteString("Defaults", "HZ", "44100");
        // The stored "2" makes FormActivate maximise the window. showNormal comes first, so the
        // maximise can only come from FormActivate.
        s.WriteString("Settings", "WS", "2");
        // "1" shows the more-players link label on the player page.
        s.WriteString("Settings", "ShowMorePlayersLink", "1");
    }
    Open();
    EXPECT_FALSE(Main->PlayerPage().PlayBtnCheck->isChecked());
    EXPECT_TRUE(Main->PlayerPage().AutoStartCheck->isChecked());
    EXPECT_EQ(Main->UploadPage().FTPEdit->text(), "ftp.example.net");
    EXPECT_EQ(Main->Session.State().SampleRate, 44100);
    EXPECT_EQ(Main->Session.State().BitRate, 32);
    EXPECT_TRUE(Main->PlayerPage().LMDSimpleLabel1->isVisibleTo(&Main->PlayerPage()));
    Main->showNormal();
    Main->FormActivate();
    EXPECT_TRUE(Main->isMaximized());
}

TEST_F(MainWindowTest, HelpTourAndLocks) {
    Open();
    // Each of pages 1–5 has a Help button, and each click records one launch, in page order.
    for (int step = 1; step <= 5; ++step)
        Main->Page(step).HelpBtn->click();
    ASSERT_EQ(Launches.size(), 5u);
    for (int step = 1; step <= 5; ++step) {
        // Help topics are files in the program's help folder, numbered by step.
        EXPECT_EQ(Launches[step - 1].Target, ProgramDir() + QString("help/step%1.htm").arg(step));
        EXPECT_EQ(Launches[step - 1].Kind, Launcher::Kind::HelpTopic);
    }
    // Image2 opens a web address rather than a help topic.
    Main->Image2Click();
    EXPECT_TRUE(Launches.back().Target.endsWith("/mrl/help/"));
    EXPECT_EQ(Launches.back().Kind, Launcher::Kind::Address);

    // The Source page's Back, Next, Import and RecOptions buttons are locked, while Finish and
    // Help stay usable.
    Main->DisableButtons();
    for (QWidget* w : std::initializer_list<QWidget*>{
             Main->SourcePage().BackBtn, Main->SourcePage().NextBtn, Main->SourcePage().ImportBtn,
             Main->SourcePage().RecOptionsBtn})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(Main->SourcePage().FinishBtn->isEnabled());
    EXPECT_TRUE(Main->SourcePage().HelpBtn->isEnabled());
    Main->EnableButtons();
    EXPECT_TRUE(Main->SourcePage().NextBtn->isEnabled());
    // The upload lock reaches across pages: the upload page's bar and buttons plus the Generate
    // button on the generate page.
    Main->DisableButtons4();
    const std::initializer_list<QPushButton*> heldForTheUpload = {
        Main->UploadPage().HelpBtn,      Main->UploadPage().BackBtn,
        Main->UploadPage().NextBtn,      Main->UploadPage().FinishBtn,
        Main->UploadPage().UploadBtn,    Main->UploadPage().LMDButton1,
        Main->GeneratePage().GenerateBtn};
    for (QPushButton* b : heldForTheUpload)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    Main->EnableButtons4();
    for (QPushButton* b : heldForTheUpload)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(MainWindowTest, AlertProtocol) {
    Open();
    TMessageOKCancelForm okCancel(Main);
    TMessageCloseForm closeForm(Main);
    bool flag = false;
    // With the flag off no dialog is shown, and the result is mrOk, as if Continue had been
    // chosen.
    EXPECT_EQ(ShowAlert(&okCancel, flag, "advice", Main), int(mrOk)); // off: as if Continue
    EXPECT_TRUE(Responder.Alerts.empty());

    flag = true;
    // Pre-ticked to show that showing the alert clears the box.
    okCancel.NotShowCheckBox->setChecked(true); // cleared again when shown
    Responder.AlertActions.push_back([](QDialog* d) {
        auto* f = static_cast<TMessageOKCancelForm*>(d);
        EXPECT_FALSE(f->NotShowCheckBox->isChecked());
        EXPECT_EQ(f->OkButton->text(), "Continue");
        f->NotShowCheckBox->setChecked(true);
        // Button1 ends the dialog with mrCancel, and the ticked box still clears the flag.
        f->Button1->click();
        return d->result();
    });
    EXPECT_EQ(ShowAlert(&okCancel, flag, "advice", Main), int(mrCancel));
    EXPECT_FALSE(flag) << "ticked and cancelled still turns the alert off";
    EXPECT_EQ(Responder.Alerts.back().Text, "advice");

    // the Continue dialog reads the same section but says OK by default
    EXPECT_EQ(closeForm.OkButton->text(), "OK");
    // The Continue dialog has a fixed size and offers no close box in its title bar.
    EXPECT_EQ(closeForm.size(), QSize(411, 240));
    EXPECT_FALSE(closeForm.windowFlags() & Qt::WindowCloseButtonHint);

    Main->Session.SetAlert(TAlert::UploadNotComplete, false);
    Main->Session.SetAlert(TAlert::FtpSettings, false);
    // Resetting turns every alert flag back on, including those switched off just before.
    Main->Session.ResetAlerts();
    EXPECT_TRUE(Main->Session.State().AlertUploadNotComplete &&
                Main->Session.State().AlertMp3FolderChanged &&
                Main->Session.State().AlertFtpSettings);
}

// `StandardMessagePos` halves with integer division: 611/2 = 305 and 427/2 = 213. A negative left
// edge works the same way: −500 + 150 − 130 = −480. The vertical offset is always 30.
TEST(StandardPositionTest, CentreMovedByOffsetHalvesTruncated) {
    struct Case {
        QRect Frame;
        int Offset;
        QPoint Expected;
    } cases[] = {
        {{100, 50, 610, 425}, 130, {100 + 305 - 130, 50 + 212 - 30}},
        {{0, 0, 611, 427}, 100, {305 - 100, 213 - 30}},
        {{-500, 10, 300, 40}, 130, {-500 + 150 - 130, 10 + 20 - 30}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StandardMessagePos(c.Frame, c.Offset), c.Expected);
}

TEST_F(MainWindowTest, StartUpCreatesEveryWindowAndKeepsTheSplash) {
    QElapsedTimer clock;
    clock.start();
    // The 400 is matched by the later check that show took at least 400 ms, so it sets how long
    // the splash must stay.
    Main = ExecuteApplication(400);
    const auto& w = Main->PeerWindows();
    // All eight peer windows are created at start-up.
    for (QWidget* win : std::initializer_list<QWidget*>{
             w.FTPSendForm.data(), w.OptionsForm.data(), w.LinkOptionsForm.data(),
             w.MessageForm.data(), w.AlertUploadForm.data(), w.MessageOKCancelForm.data(),
             w.AboutFrm.data(), w.MessageCloseForm.data()})
        ASSERT_NE(win, nullptr);
    EXPECT_EQ(w.AboutFrm->size(), QSize(435, 297));
    EXPECT_EQ(w.AboutFrm->OKBtn0->text(), "OK");
    EXPECT_EQ(w.AboutFrm->windowTitle(), "About");
    // The link-options window shows the main window's logo.
    EXPECT_FALSE(w.LinkOptionsForm->Logo->pixmap().isNull()) << "takes the main window's logo";
    // The splash is already up before the main window is shown.
    bool splashSeen = false;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<TSplashForm*>(top)) {
            splashSeen = s->isVisible();
            EXPECT_EQ(s->size(), QSize(400, 210));
        }
    EXPECT_TRUE(splashSeen);
    // While the show handler waits for the splash (and the Step 2 sample page
    // loads), the main window stays unmapped; it appears once the splash is gone.
    QPointer<QWidget> splash;
    // A QPointer reads as null if the splash is deleted, instead of dangling.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<TSplashForm*>(top))
            splash = top;
    int samples = 0, bothVisible = 0;
    QTimer watch;
    // Every 10 ms, checks whether the main window and the splash are both shown. The timer only
    // fires while something runs the event loop, which here is the wait inside show.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++samples;
        const bool mainShown =
            Main->isVisible() || (Main->windowHandle() && Main->windowHandle()->isVisible());
        if (mainShown && splash && splash->isVisible())
            ++bothVisible;
    });
    watch.start(10);
    Main->show(); // the show handler waits for the splash's minimum time
    watch.stop();
    EXPECT_GE(clock.elapsed(), 400);
    // At least ten 10 ms ticks during a wait of at least 400 ms show that events kept flowing.
    EXPECT_GE(samples, 10) << "the wait runs the event loop";
    EXPECT_EQ(bothVisible, 0) << "the main window was visible under the splash";
    EXPECT_TRUE(Main->isVisible());
    EXPECT_TRUE(!splash || !splash->isVisible());
    // Lets any pending hide take effect before every top-level window is checked.
    QCoreApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<TSplashForm*>(top)) {
            EXPECT_FALSE(top->isVisible());
        }
    }
    // About from the welcome page, centred on the main window
    Main->AboutBtnClick();
    ASSERT_FALSE(Responder.Alerts.empty());
    EXPECT_EQ(Responder.Alerts.back().ClassName, "TAboutFrm");

    // its link lists the libraries with the versions the program runs with
    TAboutFrm* about = w.AboutFrm.data();
    about->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    const size_t before = Responder.Messages.size();
    about->activateWindow();
    // A point 20 px in, at half height, lands on the link text.
    const QPoint onLink(20, about->LibrariesLbl->height() / 2);
    QTest::mouseMove(about->LibrariesLbl, onLink);
    QTest::mousePress(about->LibrariesLbl, Qt::LeftButton, {}, onLink);
    // The release follows 20 ms after the press.
    QTest::mouseRelease(about->LibrariesLbl, Qt::LeftButton, {}, onLink, 20);
    ASSERT_EQ(Responder.Messages.size(), before + 1) << "the link opens the list";
    const QString text = Responder.Messages.back().Text;
    // The list's message box is owned by the About window, not the main window.
    EXPECT_EQ(Responder.Messages.back().Owner, about);
    // The Qt part uses qVersion(), so it follows the runtime library. The other libraries are
    // matched only by name and major-version prefix.
    for (const QString& part : {QStringLiteral("Qt ") + qVersion() + " (LGPL-3.0)",
                                QStringLiteral("LAME 3."), QStringLiteral("mpg123 1."),
                                QStringLiteral("libebur128 1."), QStringLiteral("libssh 0."),
                                QStringLiteral("Their licence texts are in /usr/share/doc.")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    about->hide();
}

} // namespace
