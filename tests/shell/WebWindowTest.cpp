// The web output on the main window, offscreen with the responder: Step 2's
// players and options, generation and preview, the copy to a folder, the
// linking code views and the link options dialog.

#include "WindowTestSupport.h"

#include "publish/FTPSendUnit.h"
#include "ui/AlertForms.h"
#include "shell/MainUnit1.h"
#include "shell/PeerWindows.h"
#include "shell/SampleBrowser.h"
#include "core/SettingsStore.h"
#include "ui/Widgets.h"
#include "web/LinkOptionsUnit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// The default template page for AddPlayer, with CRLF line ends. Its object tag names Blue.swf,
// which generation replaces with the recording's movie name.
const QByteArray kPage = "<html><head><title>Blue sample</title></head>\r\n"
                         "<body bgcolor=\"#FFFFFF\"><object data=\"Blue.swf\"></object></body>"
                         "</html>\r\n";
// The parameter text a player's SWF/<name>.txt holds under the default options. Tests compare
// sample files with it byte for byte, CRLF included.
const QString kSample = "autostart=0&powered=1&playbtn=1&stopbtn=1&pausebtn=1&end=yes\r\n";

// Shares the window set-up and file helpers of the web tests. Navigations counts how often the
// Step 2 sample browser started loading.
class WebWindowTest : public WindowTest {
  protected:
    void TearDown() override {
        delete Main;
        WindowTest::TearDown();
    }
    // The Navigating counter is connected after the window is built, so loads made during
    // construction are not counted. Tests reset Navigations before each action they measure.
    TMainForm1* Open() {
        Main = new TMainForm1;
        MakePeerWindows(*Main);
        QObject::connect(Main->PlayerPage().WB2, &TSampleBrowser::Navigating,
                         Main->PlayerPage().WB2, [this] { ++Navigations; });
        // A fixed position keeps message positions derived from the window through StandardPos the
        // same from run to run.
        Main->move(100, 50);
        Main->show();
        return Main;
    }
    // A player is a pair of files under SWF/: a movie, here a short text, and the template page
    // shown as its sample.
    void AddPlayer(const QString& name, const QByteArray& page = kPage) {
        Touch(ProgramDir() + "SWF/" + name + ".swf", "FWS movie");
        Touch(ProgramDir() + "SWF/" + name + ".htm", page);
    }
    // A file that cannot be opened reads as "<missing>", so tests can check absence with a plain
    // string comparison.
    QString Read(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : "<missing>";
    }
    // Reads the parameter file written beside a player's movie when that player is chosen.
    QString Sample(const QString& player) const {
        return Read(ProgramDir() + "SWF/" + player + ".txt");
    }
    // findItems(...).value(0) yields nullptr when nothing matches, which clears the current item.
    void SelectRecording(const QString& name) {
        Main->SourcePage().FilesList->setCurrentItem(
            Main->SourcePage().FilesList->findItems(name, Qt::MatchExactly).value(0));
    }
    // a recording and a player, both chosen
    void ReadyToGenerate() {
        // Blue is the only player, and the window chooses it at start-up, so only the recording
        // needs selecting.
        Touch(Mp3Dir() + "My Voice.mp3", "mp3 bytes");
        AddPlayer("Blue");
        Open();
        SelectRecording("My Voice");
    }
    QPoint StandardPos() const { return StandardMessagePos(Main, 130); }

    TMainForm1* Main = nullptr;
    int Navigations = 0;
};

TEST_F(WebWindowTest, StartUpSelectsTheFirstPlayerAfterTheStoredOptions) {
    // With lower-case "blue" against "Alpha Wave", the list is expected to start with Alpha Wave,
    // and that first entry is chosen.
    AddPlayer("blue");
    AddPlayer("Alpha Wave");
    // neither a Play button nor automatic start stored
    TSettingsStore store(SettingsFile());
    store.WriteBool("Settings", "PlayBtn", false);
    store.WriteBool("Settings", "AutoStart", false);
    Open();
    ASSERT_EQ(Main->PlayerPage().swfList->count(), 2);
    EXPECT_EQ(Main->PlayerPage().swfList->item(0)->text(), "Alpha Wave");
    ASSERT_NE(Main->PlayerPage().swfList->currentItem(), nullptr);
    EXPECT_TRUE(Main->PlayerPage().swfList->currentItem()->isSelected());
    EXPECT_EQ(Main->PlayerPage().swfList->currentItem()->text(), "Alpha Wave");
    // the rule ends with Play checked and no automatic start
    EXPECT_TRUE(Main->PlayerPage().PlayBtnCheck->isChecked());
    EXPECT_FALSE(Main->PlayerPage().AutoStartCheck->isChecked());
    // The session follows the boxes.
    EXPECT_TRUE(Main->Session.State().PlayBtn);
    EXPECT_FALSE(Main->Session.State().AutoStart);
    // Only the chosen player gets a parameter file, so blue has none.
    EXPECT_EQ(Sample("Alpha Wave"), kSample);
    EXPECT_EQ(Sample("blue"), "<missing>");
    const QString tmpl = ProgramDir() + "SWF/Alpha Wave.htm";
    EXPECT_EQ(Main->Session.State().TemplateFileName, tmpl);
    // Both the Step 2 sample and the Step 3 preview browsers show the chosen template.
    EXPECT_EQ(Main->PlayerPage().WB2->LocationURL(), QUrl::fromLocalFile(tmpl));
    EXPECT_EQ(Main->GeneratePage().WB3->LocationURL(), QUrl::fromLocalFile(tmpl));
    EXPECT_TRUE(Responder.Messages.empty());

    // the option boxes spread over the group's width
    Main->PageControl()->setCurrentIndex(2);
    // With the group 320 pixels wide, the boxes land at fixed x positions. Stop and Auto start
    // share x = 202, and the help image sits at 287.
    Main->PlayerPage().buttonsGroup->resize(320, Main->PlayerPage().buttonsGroup->height());
    EXPECT_EQ(Main->PlayerPage().PlayBtnCheck->x(), 16);
    EXPECT_EQ(Main->PlayerPage().PauseBtnCheck->x(), 106);
    EXPECT_EQ(Main->PlayerPage().StopBtnCheck->x(), 202);
    EXPECT_EQ(Main->PlayerPage().AutoStartCheck->x(), 202);
    EXPECT_EQ(Main->PlayerPage().imgHelp10->x(), 287);
}

TEST_F(WebWindowTest, EachOptionRewritesTheSampleAndClearsTheGeneratedSet) {
    AddPlayer("Blue");
    Open();
    // Writes is how many sample reloads a click causes, Params is the expected sample text without
    // its CRLF, and Play and Auto are the states both boxes and the session must have afterwards.
    struct Case {
        const char* What;
        QCheckBox* Box;
        int Writes; // clearing one of Play / Auto start sets the other without its own write
        const char* Params;
        bool Play, Auto;
    } cases[] = {
        {"Play off", Main->PlayerPage().PlayBtnCheck, 1,
         "autostart=1&powered=1&playbtn=0&stopbtn=1&pausebtn=1&end=yes", false, true},
        {"Auto start off again", Main->PlayerPage().AutoStartCheck, 1,
         "autostart=0&powered=1&playbtn=1&stopbtn=1&pausebtn=1&end=yes", true, false},
        {"Stop off", Main->PlayerPage().StopBtnCheck, 1,
         "autostart=0&powered=1&playbtn=1&stopbtn=0&pausebtn=1&end=yes", true, false},
        {"Pause off", Main->PlayerPage().PauseBtnCheck, 1,
         "autostart=0&powered=1&playbtn=1&stopbtn=0&pausebtn=0&end=yes", true, false},
        {"Auto start on", Main->PlayerPage().AutoStartCheck, 1,
         "autostart=1&powered=1&playbtn=1&stopbtn=0&pausebtn=0&end=yes", true, true},
    };
    // The cases run in order, each starting from the state the one before left. Play off forces
    // automatic start on (autostart=1), and clearing Auto start then brings Play back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Marking the set generated and the progress full before each click makes the clearing the
        // click must cause visible.
        Main->Session.PublishedSetGenerated();
        Main->GeneratePage().GenerateProgress->setValue(100);
        Navigations = 0;
        c.Box->click();
        EXPECT_EQ(Navigations, c.Writes);
        EXPECT_EQ(Sample("Blue"), QString(c.Params) + "\r\n");
        EXPECT_EQ(Main->PlayerPage().PlayBtnCheck->isChecked(), c.Play);
        EXPECT_EQ(Main->PlayerPage().AutoStartCheck->isChecked(), c.Auto);
        EXPECT_EQ(Main->Session.State().PlayBtn, c.Play);
        EXPECT_EQ(Main->Session.State().AutoStart, c.Auto);
        EXPECT_FALSE(Main->Session.State().Generated);
        EXPECT_EQ(Main->GeneratePage().GenerateProgress->value(), 0);
    }
    // what the user chose is what the close saves
    ASSERT_TRUE(Main->FormClose());
    const TSettingsStore store(SettingsFile());
    EXPECT_TRUE(store.ReadBool("Settings", "PlayBtn", false));
    EXPECT_TRUE(store.ReadBool("Settings", "AutoStart", false));
    EXPECT_FALSE(store.ReadBool("Settings", "StopBtn", true));
    EXPECT_FALSE(store.ReadBool("Settings", "PauseBtn", true));
}

TEST_F(WebWindowTest, SampleThatCannotBeWrittenStopsTheClick) {
    AddPlayer("Blue");
    AddPlayer("Green");
    // A folder with the sample file's name makes writing Green's parameters fail.
    QDir().mkpath(ProgramDir() + "SWF/Green.txt"); // the file name is taken by a folder
    Open();
    Main->Session.PublishedSetGenerated();
    Navigations = 0;
    // Row 1 is Green, since Blue sorts first.
    Main->PlayerPage().swfList->setCurrentRow(1);
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_TRUE(Responder.Messages[0].Text.startsWith(
        "Cannot create file \"" + QDir::toNativeSeparators(ProgramDir()) + "SWF/Green.txt\". "))
        << Responder.Messages[0].Text.toStdString();
    EXPECT_EQ(Responder.Messages[0].Kind, TMsgDlgType::mtError);
    // The failed write stops the selection's handling before the sample reload and before the
    // generated set is cleared.
    EXPECT_EQ(Navigations, 0);
    EXPECT_TRUE(Main->Session.State().Generated);
}

// The player a user clicks is the one the sample shows, the parameter file
// written and the set generated: the same as with the keys or a choice made
// by the program.
TEST_F(WebWindowTest, TheClickedPlayerIsTheSampleAndTheGeneratedSet) {
    Touch(Mp3Dir() + "My Voice.mp3", "mp3 bytes");
    // The two templates differ in their paragraph text, and Green's movie in its bytes, so the
    // generated files show which player was published.
    AddPlayer("Blue", "<html><body><object data=\"Blue.swf\"></object><p>sky</p></body></html>");
    AddPlayer("Green", "<html><body><object data=\"Green.swf\"></object><p>leaf</p></body></html>");
    // Overwrites the movie text that AddPlayer wrote for Green.
    Touch(ProgramDir() + "SWF/Green.swf", "FWS green movie");
    Open();
    SelectRecording("My Voice");
    Main->PageControl()->setCurrentIndex(2);
    QListWidget* list = Main->PlayerPage().swfList;
    // At start-up the first entry, Blue, is chosen.
    ASSERT_EQ(Main->SelectedPlayer(), "Blue");
    // Clicks the centre of the entry in the list viewport, as a user would, rather than setting
    // the row.
    const auto click = [list](const QString& entry) {
        QListWidgetItem* item = list->findItems(entry, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    };
    // The ways of choosing run in order, each from the player the previous one left. Up from Green
    // reaches Blue, and row 1 is Green again.
    const struct {
        const char* How;
        std::function<void()> Choose;
        QString Chosen, Other;
    } cases[] = {
        {"a click", [&] { click("Green"); }, "Green", "Blue"},
        {"the arrow key", [&] { QTest::keyClick(list, Qt::Key_Up); }, "Blue", "Green"},
        {"the program", [&] { list->setCurrentRow(1); }, "Green", "Blue"},
        {"a click back", [&] { click("Blue"); }, "Blue", "Green"},
        {"a click again", [&] { click("Green"); }, "Green", "Blue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.How);
        // Both parameter files are removed, so each case shows which one its choice wrote. One
        // sample reload is expected per choice.
        QFile::remove(ProgramDir() + "SWF/Blue.txt");
        QFile::remove(ProgramDir() + "SWF/Green.txt");
        Main->Session.PublishedSetGenerated();
        Navigations = 0;
        c.Choose();
        EXPECT_EQ(Main->SelectedPlayer(), c.Chosen);
        EXPECT_EQ(Sample(c.Chosen), kSample);
        EXPECT_EQ(Sample(c.Other), "<missing>");
        const QString tmpl = ProgramDir() + "SWF/" + c.Chosen + ".htm";
        EXPECT_EQ(Main->Session.State().TemplateFileName, tmpl);
        EXPECT_EQ(Main->PlayerPage().WB2->LocationURL(), QUrl::fromLocalFile(tmpl));
        EXPECT_EQ(Main->GeneratePage().WB3->LocationURL(), QUrl::fromLocalFile(tmpl));
        EXPECT_EQ(Navigations, 1);
        EXPECT_FALSE(Main->Session.State().Generated);
    }
    // Generate publishes the player the user last saw
    Main->GenerateBtnClick();
    ASSERT_TRUE(Main->Session.State().Generated);
    EXPECT_EQ(Read(GenDir() + "My_Voice.swf"), "FWS green movie");
    EXPECT_TRUE(Read(GenDir() + "My_Voice.htm").contains("<p>leaf</p>"));
    EXPECT_TRUE(Read(GenDir() + "My_Voice.htm").contains("data=\"My_Voice.swf\""));
    EXPECT_TRUE(Responder.Messages.empty());
}

// Our own players read well in the list; any player is chosen, sampled and
// published under its own name, and one someone added keeps its name as its
// label unless the catalogue gives it another.
TEST_F(WebWindowTest, PlayersAreListedUnderNamesThatReadWell) {
    // Three players have joined-word names, and one already contains a space.
    for (const char* player : {"RoundButton", "SlimBar", "CompactPanel", "Blue Wave"})
        AddPlayer(player);
    // The catalogue gives SlimBar a label of its own.
    WriteCatalogue("[Strings]\nStep2PlayerNameSlimBar=Thin Bar\n");
    Open();
    Main->PageControl()->setCurrentIndex(2);
    QListWidget* list = Main->PlayerPage().swfList;
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    // CompactPanel is shown as Compact Panel and RoundButton as Round Button, Blue Wave stays as
    // it is, SlimBar shows its catalogue label, and the list is in order of these shown labels.
    EXPECT_EQ(shown, QStringList({"Blue Wave", "Compact Panel", "Round Button", "Thin Bar"}));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    // The choice is reported, sampled and loaded under the file name, not the label, so no
    // "Compact Panel" sample is written.
    EXPECT_EQ(Main->SelectedPlayer(), "CompactPanel");
    EXPECT_EQ(Sample("CompactPanel"), kSample);
    EXPECT_EQ(Main->Session.State().TemplateFileName, ProgramDir() + "SWF/CompactPanel.htm");
    EXPECT_EQ(Sample("Compact Panel"), "<missing>");
    // Two steps down from row 1 reach row 3, Thin Bar, which is SlimBar.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(Main->SelectedPlayer(), "SlimBar");
    EXPECT_EQ(Sample("SlimBar"), kSample);
    // With a player chosen, Next leaves Step 2 for page 3.
    Main->PlayerPage().NextBtn->click();
    EXPECT_EQ(Main->PageControl()->currentIndex(), 3);
    EXPECT_TRUE(Responder.Messages.empty());
}

// Preview, the help pages and the web links say so when no browser could
// be started, instead of seeming to do nothing.
TEST_F(WebWindowTest, NoBrowserStartedIsSaid) {
    ReadyToGenerate();
    Main->GenerateBtnClick();
    ASSERT_TRUE(Main->Session.State().Generated);
    Responder.Messages.clear();
    // The hook records each launch request, and returning false reports that no browser was
    // started.
    Launcher::SetHook([this](const QString& target, Launcher::Kind kind) {
        Launches.push_back({target, kind});
        return false;
    });
    // Each case pairs an action with the target its message must quote: native paths for local
    // pages, and the catalogue's help link and the more-players address as they stand.
    const struct {
        const char* What;
        std::function<void()> Ask;
        QString Shown;
    } cases[] = {
        {"preview", [&] { Main->GeneratePage().PreviewBtn->click(); },
         QDir::toNativeSeparators(GenDir() + "My_Voice.htm")},
        {"help", [&] { Main->GeneratePage().HelpBtn->click(); },
         QDir::toNativeSeparators(ProgramDir() + "help/step3.htm")},
        {"the tour", [&] { Main->Image2Click(); }, Main->Msg("MainHelpLink")},
        {"more players", [&] { emit Main->PlayerPage().LMDSimpleLabel1->linkActivated(QString()); },
         Main->PlayerPage().MorePlayersUrl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Responder.Messages.clear();
        const size_t before = Launches.size();
        c.Ask();
        // Each action makes one launch attempt and then shows one warning at the standard message
        // position.
        EXPECT_EQ(Launches.size(), before + 1);
        ASSERT_EQ(Responder.Messages.size(), 1u);
        EXPECT_EQ(Responder.Messages[0].Text, "No web browser could be started to show " + c.Shown +
                                                  ". Open it in your browser yourself.");
        EXPECT_EQ(Responder.Messages[0].Kind, TMsgDlgType::mtWarning);
        EXPECT_EQ(QPoint(Responder.Messages[0].X, Responder.Messages[0].Y), StandardPos());
    }
}

TEST_F(WebWindowTest, LinkOptionsChangeTheValuesOnlyOnOk) {
    AddPlayer("Blue");
    Open();
    // The dialog is the shared peer window, reused across the three openings. Each queued action
    // runs while the dialog is shown and returns its result.
    TLinkOptionsForm* dlg = Main->PeerWindows().LinkOptionsForm;
    // ticked, then cancelled
    Responder.AlertActions.push_back([dlg](QDialog*) {
        dlg->LinkCheck->setChecked(true);
        dlg->AffiliateEdit->setText("abc");
        dlg->CancelBtn->click();
        return dlg->result();
    });
    Main->PlayerPage().LinkOptionsBtn->click();
    ASSERT_EQ(Responder.Alerts.size(), 1u);
    EXPECT_EQ(Responder.Alerts[0].ClassName, "TLinkOptionsForm");
    // Cancel drops what was ticked and typed.
    EXPECT_FALSE(Main->Session.State().RemoveLink);
    EXPECT_TRUE(Main->Session.State().Affiliate.isEmpty());
    EXPECT_EQ(Sample("Blue"), kSample);

    // the next opening starts from the window's values again; OK takes them
    Responder.AlertActions.push_back([dlg](QDialog*) {
        EXPECT_FALSE(dlg->LinkCheck->isChecked());
        EXPECT_TRUE(dlg->AffiliateEdit->text().isEmpty());
        dlg->ResellerCheck->setChecked(true);
        dlg->LinkCheck->setChecked(true);
        dlg->OKBtn->click();
        return dlg->result();
    });
    // The set is marked generated so that the OK can be seen to clear it.
    Main->Session.PublishedSetGenerated();
    Main->PlayerPage().LinkOptionsBtn->click();
    EXPECT_TRUE(Main->Session.State().Reseller);
    EXPECT_TRUE(Main->Session.State().RemoveLink);
    // shown in the sample at once; a reseller without an identifier adds no pair
    EXPECT_EQ(Sample("Blue"), "autostart=0&powered=0&playbtn=1&stopbtn=1&pausebtn=1&end=yes\r\n");
    // Changing the link options through OK makes the published set out of date.
    EXPECT_FALSE(Main->Session.State().Generated);

    // Escape counts as Cancel; the two web links open the maker's pages
    Responder.AlertActions.push_back([dlg](QDialog*) {
        // After the OK, the next opening shows the stored tick again.
        EXPECT_TRUE(dlg->LinkCheck->isChecked());
        dlg->ResellerCheck->setChecked(false);
        dlg->TellMeMoreBtn->click();
        dlg->SignUpClick();
        dlg->reject();
        return dlg->result();
    });
    Main->PlayerPage().LinkOptionsBtn->click();
    // Unticking Reseller and leaving through reject() keeps the stored value true.
    EXPECT_TRUE(Main->Session.State().Reseller);
    // Each of the two buttons launches a web address, and the two addresses differ.
    ASSERT_EQ(Launches.size(), 2u);
    EXPECT_EQ(Launches[0].Kind, Launcher::Kind::Address);
    EXPECT_TRUE(Launches[0].Target.startsWith("http://"));
    EXPECT_NE(Launches[0].Target, Launches[1].Target);
}

TEST_F(WebWindowTest, GenerateWritesTheSetAndFillsTheThreeViews) {
    ReadyToGenerate();
    // The address is kept without its scheme, which is matched whatever its case, and it is stored
    // for the upload.
    Main->UploadPage().URLEdit->setText("HTTP://myhost/voice");
    EXPECT_EQ(Main->UploadPage().URLEdit->text(), "myhost/voice");
    EXPECT_EQ(Main->Session.State().FtpUrl, "myhost/voice");
    EXPECT_TRUE(Main->CodePage().Memo1->toPlainText().isEmpty());

    Main->GeneratePage().GenerateBtn->click();
    EXPECT_TRUE(Responder.Messages.empty());
    EXPECT_TRUE(Main->Session.State().Generated);
    EXPECT_EQ(Main->GeneratePage().GenerateProgress->value(), 100);
    // Generation writes five files named after the recording, with its space turned into an
    // underscore.
    for (const char* f :
         {"My_Voice.mp3", "My_Voice.swf", "My_Voice.htm", "My_Voice_email.htm", "My_Voice.txt"})
        EXPECT_TRUE(QFile::exists(GenDir() + f)) << f;
    // The published parameters carry powered=0, unlike the powered=1 in kSample.
    EXPECT_EQ(Read(GenDir() + "My_Voice.txt"),
              "autostart=0&powered=0&playbtn=1&stopbtn=1&pausebtn=1&end=yes\r\n");
    ASSERT_EQ(Responder.Alerts.size(), 1u);
    EXPECT_EQ(Responder.Alerts[0].ClassName, "TMessageForm");
    EXPECT_TRUE(Responder.Alerts[0].Text.startsWith("Files Generated!"));

    // the e-mail link first, then the other two views and back
    EXPECT_EQ(Main->CodePage().Memo1->toPlainText(), "http://myhost/voice/My_Voice_email.htm");
    EXPECT_TRUE(Main->CodePage().EmailCodeBtn->isChecked());
    Main->CodePage().PlayerCodeBtn->click();
    EXPECT_EQ(Main->Session.State().CodeMode, "code");
    const QStringList code = Main->CodePage().Memo1->toPlainText().split('\n');
    ASSERT_EQ(code.size(), 26);
    EXPECT_EQ(code[8], "  <PARAM NAME=movie VALUE=\"http://myhost/voice/My_Voice.swf\">");
    EXPECT_TRUE(Main->CodePage().PlayerLabel->isVisibleTo(&Main->CodePage()));
    EXPECT_FALSE(Main->CodePage().EmailLabel->isVisibleTo(&Main->CodePage()));
    EXPECT_FALSE(Main->CodePage().EmailCodeBtn->isChecked());
    // The clipboard receives the code with CRLF line ends, while the box holds LF.
    Main->CodePage().ClipboardBtn->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), code.join("\r\n"));

    // The page code is an iframe of 200 by 75, titled with the recording's own name with its space
    // kept.
    Main->CodePage().PageCodeBtn->click();
    EXPECT_EQ(Main->CodePage().Memo1->toPlainText(),
              "<iframe src=\"http://myhost/voice/My_Voice.htm\" title=\"My Voice\" width=\"200\" "
              "height=\"75\" "
              "frameborder=\"0\" scrolling=\"no\" style=\"border:none\"></iframe>");
    EXPECT_TRUE(Main->CodePage().PageCodeLabel->isVisibleTo(&Main->CodePage()));
    EXPECT_FALSE(Main->CodePage().PlayerLabel->isVisibleTo(&Main->CodePage()));
    // a later address rebuilds the texts without touching the files
    Main->UploadPage().URLEdit->setText("https://secure.example/v/");
    // An https address with a trailing slash keeps its scheme and gains no double slash.
    EXPECT_TRUE(Main->CodePage().Memo1->toPlainText().startsWith(
        "<iframe src=\"https://secure.example/v/My_Voice.htm\""));
    Main->CodePage().EmailCodeBtn->click();
    EXPECT_EQ(Main->CodePage().Memo1->toPlainText(), "https://secure.example/v/My_Voice_email.htm");
    // Switching views leaves the cursor at the start of the text.
    EXPECT_EQ(Main->CodePage().Memo1->textCursor().position(), 0);
    EXPECT_TRUE(Main->CodePage().EmailLabel->isVisibleTo(&Main->CodePage()));

    // ticking "don't show me this message again" keeps later runs quiet
    Responder.AlertActions.push_back([](QDialog* d) {
        // The check box is found by its object name on the alert dialog.
        d->findChild<QCheckBox*>("NotShowCheckBox")->setChecked(true);
        return int(mrOk);
    });
    Main->GenerateBtnClick();
    // After the tick the session stops asking for the notice, so the next run adds no alert. That
    // leaves two in all, the first run's and this one's.
    EXPECT_FALSE(Main->Session.State().AlertFilesGenerated);
    Main->GenerateBtnClick();
    EXPECT_EQ(Responder.Alerts.size(), 2u);
    EXPECT_TRUE(Main->Session.State().Generated);
}

TEST_F(WebWindowTest, GenerateRefusalsAndAFailedCopy) {
    ReadyToGenerate();
    // The first refusal has no recording selected. Then the player selection is cleared and the
    // recording selected again for the second refusal.
    Main->SourcePage().FilesList->setCurrentItem(nullptr);
    Main->GenerateBtnClick();
    Main->PlayerPage().swfList->clearSelection();
    SelectRecording("My Voice");
    Main->GenerateBtnClick();
    ASSERT_EQ(Responder.Messages.size(), 2u);
    EXPECT_EQ(Responder.Messages[0].Text,
              "You have to select a sound before you can generate an audio flash");
    EXPECT_EQ(Responder.Messages[1].Text,
              "You have to select a button style before you can generate an audio flash");
    // Both refusals are errors placed at the standard message position.
    for (const TMessageCall& m : Responder.Messages) {
        EXPECT_EQ(m.Kind, TMsgDlgType::mtError);
        EXPECT_EQ(QPoint(m.X, m.Y), StandardPos());
    }
    EXPECT_FALSE(Main->Session.State().Generated);

    // a complete run, then one whose recording went missing
    Main->PlayerPage().swfList->setCurrentRow(0);
    Main->GenerateBtnClick();
    ASSERT_TRUE(Main->Session.State().Generated);
    const QString pageBefore = Read(GenDir() + "My_Voice.htm");
    // Removing the recording makes copying it fail on the next run.
    QFile::remove(Mp3Dir() + "My Voice.mp3");
    Responder.Messages.clear();
    Main->GenerateBtnClick();
    ASSERT_EQ(Responder.Messages.size(), 1u);
    // The message breaks with a CR after its first words and then gives the native path of the
    // missing recording.
    EXPECT_TRUE(Responder.Messages[0].Text.startsWith(
        "File error creating the files\r" + QDir::toNativeSeparators(Mp3Dir()) + "My Voice.mp3"))
        << Responder.Messages[0].Text.toStdString();
    EXPECT_EQ(Responder.Alerts.size(), 1u); // only the first run's "Files Generated!"
    // The run stops at 10 percent, and Generated and the earlier page are left as they were.
    EXPECT_EQ(Main->GeneratePage().GenerateProgress->value(), 10);
    EXPECT_TRUE(Main->Session.State().Generated); // keeps its previous value
    EXPECT_EQ(Read(GenDir() + "My_Voice.htm"), pageBefore);
}

TEST_F(WebWindowTest, PreviewOpensThePageOrSaysWhyNot) {
    ReadyToGenerate();
    // Preview before generating is refused with a message.
    Main->PreviewBtnClick();
    EXPECT_EQ(Responder.Messages.back().Text,
              "You have to generate the player before you can preview it");
    Main->GenerateBtnClick();
    // After generating, the page is opened as a document, its path given with forward slashes.
    Main->GeneratePage().PreviewBtn->click();
    ASSERT_EQ(Launches.size(), 1u);
    EXPECT_EQ(Launches[0].Target, GenDir() + "My_Voice.htm");
    EXPECT_EQ(Launches[0].Kind, Launcher::Kind::Document);

    // With the page gone, a warning with an OK button alone names its native path.
    QFile::remove(GenDir() + "My_Voice.htm");
    Main->PreviewBtnClick();
    EXPECT_EQ(Responder.Messages.back().Text, "File " + QDir::toNativeSeparators(GenDir()) +
                                                  "My_Voice.htm doesn't exists. Can't preview.");
    EXPECT_EQ(Responder.Messages.back().Kind, TMsgDlgType::mtWarning);
    EXPECT_EQ(Responder.Messages.back().Buttons, unsigned(mbOK));
    // Without a recording, preview is refused and nothing is launched.
    Main->SourcePage().FilesList->setCurrentItem(nullptr);
    Main->PreviewBtnClick();
    EXPECT_EQ(Responder.Messages.back().Text,
              "You have to select a sound before you can preview the audio flash");
    EXPECT_EQ(Launches.size(), 1u);
}

TEST_F(WebWindowTest, CopyToAFolderRemembersItAndOffersToOpenIt) {
    ReadyToGenerate();
    QTemporaryDir target;
    const QString folder = target.path();

    // cancelled: nothing remembered, nothing copied
    Main->UploadPage().LMDButton1->click();
    ASSERT_EQ(Responder.FolderDialogs.size(), 1u);
    EXPECT_EQ(Responder.FolderDialogs[0].Title, "Select folder to copy files to");
    EXPECT_TRUE(Main->Session.State().FilesCopyPath.isEmpty());
    EXPECT_TRUE(Responder.Messages.empty());

    // before generating: refused, yet the folder is remembered
    Responder.FolderAnswers.push_back(folder);
    Main->LMDButton1Click();
    EXPECT_EQ(Main->Session.State().FilesCopyPath, folder);
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_EQ(Responder.Messages[0].Text,
              "You must generate the player before you can go to the next step");
    EXPECT_TRUE(QDir(folder).isEmpty());

    Main->GenerateBtnClick();
    // The movie's modification time is set to a fixed old time so the copy can be checked to keep
    // it.
    const QDateTime old = QDateTime::fromString("2003-02-01T10:20:30", Qt::ISODate);
    {
        QFile f(GenDir() + "My_Voice.swf");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(old, QFileDevice::FileModificationTime);
    }
    Responder.FolderAnswers.push_back(folder);
    // mrYes accepts the offer to open the folder, which is then launched as a folder.
    Responder.MessageAnswers.push_back(mrYes);
    Main->LMDButton1Click();
    EXPECT_EQ(Responder.FolderDialogs.back().InitialDir, folder); // opens where it was left
    // The five generated files arrive, and the movie keeps its old modification time.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"My_Voice.htm", "My_Voice.mp3", "My_Voice.swf", "My_Voice.txt",
                           "My_Voice_email.htm"}));
    EXPECT_EQ(QFileInfo(folder + "/My_Voice.swf").lastModified(), old);
    EXPECT_EQ(Responder.Messages.back().Kind, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(Responder.Messages.back().Buttons, unsigned(mbYes | mbNo));
    ASSERT_EQ(Launches.size(), 1u);
    EXPECT_EQ(Launches[0].Target, folder);
    EXPECT_EQ(Launches[0].Kind, Launcher::Kind::Folder);

    // the generated folder itself: the first copy fails and ends the action
    const size_t asked = Responder.Messages.size();
    // Chooses the generated folder itself as the target.
    Responder.FolderAnswers.push_back(GenDir());
    Main->LMDButton1Click();
    ASSERT_EQ(Responder.Messages.size(), asked + 1);
    EXPECT_EQ(Responder.Messages.back().Text, "File cannot be copied onto itself");
    EXPECT_EQ(Responder.Messages.back().Kind, TMsgDlgType::mtError);

    // a folder that no longer exists is not offered as the start
    QDir(folder).removeRecursively();
    // SetCopyFolder restores the removed folder as the remembered one. With no answer queued the
    // dialog returns empty, and the remembered path stays.
    Main->Session.SetCopyFolder(folder);
    Main->LMDButton1Click();
    EXPECT_TRUE(Responder.FolderDialogs.back().InitialDir.isEmpty());
    EXPECT_EQ(Main->Session.State().FilesCopyPath, folder);
}

TEST_F(WebWindowTest, AnAwkwardNameInAnyCaseGeneratesAWholeSetThatStep4AndStep5Use) {
    // The name has an ampersand, a hash, a space and an upper-case extension.
    Touch(Mp3Dir() + "Q&A #2.MP3", "mp3 bytes");
    AddPlayer("Blue");
    Open();
    SelectRecording("Q&A #2");
    Main->UploadPage().URLEdit->setText("myhost/voice");
    Main->GenerateBtnClick();
    EXPECT_TRUE(Responder.Messages.empty());
    ASSERT_TRUE(Main->Session.State().Generated);
    // The space becomes an underscore and the extension is lower-cased, while & and # stay in the
    // file names.
    const QStringList set = {"Q&A_#2.htm", "Q&A_#2.mp3", "Q&A_#2.swf", "Q&A_#2.txt",
                             "Q&A_#2_email.htm"};
    EXPECT_EQ(QDir(GenDir()).entryList(QDir::Files, QDir::Name), set);
    EXPECT_EQ(Read(GenDir() + "Q&A_#2.mp3"), "mp3 bytes");
    // Inside the page the movie reference is percent-encoded, with & as %26 and # as %23, and so
    // is the e-mail link.
    EXPECT_TRUE(Read(GenDir() + "Q&A_#2.htm").contains("data=\"Q%26A_%232.swf\""));
    EXPECT_EQ(Main->CodePage().Memo1->toPlainText(), "http://myhost/voice/Q%26A_%232_email.htm");
    Main->CodePage().PlayerCodeBtn->click();
    // In the player code the id is HTML-escaped, with & written as &amp;.
    EXPECT_EQ(Main->CodePage().Memo1->toPlainText().split('\n').value(6), "  id=\"Q&amp;A_#2\"");

    // Step 3's Next wants the whole set the upload sends
    Main->PageControl()->setCurrentIndex(3);
    // Without the e-mail page, Next stays on Step 3 with one message. Generating again brings the
    // page back, and then Next reaches Step 4.
    QFile::remove(GenDir() + "Q&A_#2_email.htm");
    Main->NextBtn3Click();
    EXPECT_EQ(Main->PageControl()->currentIndex(), 3);
    ASSERT_EQ(Responder.Messages.size(), 1u);
    Main->GenerateBtnClick();
    Main->NextBtn3Click();
    EXPECT_EQ(Main->PageControl()->currentIndex(), 4);

    // the copy to a folder takes the same five files
    QTemporaryDir target;
    Responder.FolderAnswers.push_back(target.path());
    // mrNo declines opening the folder after the copy.
    Responder.MessageAnswers = {mrNo};
    Main->UploadPage().LMDButton1->click();
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files, QDir::Name), set);
}

} // namespace

namespace {

class TranscriptWindowTest : public WebWindowTest {
  protected:
    // Step 3 is reached by switching pages directly.
    void ToStep3() { Main->PageControl()->setCurrentWidget(&Main->GeneratePage()); }
    // the page the player shows, and the one an e-mail opens
    QString Page() const { return Read(GenDir() + "My_Voice.htm"); }
    QString EmailPage() const { return Read(GenDir() + "My_Voice_email.htm"); }
    // The template has a labelled player block and a play button, which the generator links the
    // transcript to and relabels from the catalogue.
    const QByteArray Template =
        "<html><head><title>Blue</title></head>\r\n"
        "<body><object data=\"Blue.swf\">\r\n"
        "<div id=\"vm\" aria-label=\"Voice message\" data-label=\"player\">\r\n"
        "<button data-label=\"play\" aria-label=\"Play\"></button></div>\r\n"
        "</object></body></html>\r\n";
};

// Step 3's box shows the selected recording's transcript, keeps every change
// in the file beside its MP3, and Generate publishes what it holds.
TEST_F(TranscriptWindowTest, BoxKeepsTheTranscriptBesideItsRecordingAndGeneratePublishesIt) {
    Touch(Mp3Dir() + "My Voice.mp3", "mp3 bytes");
    Touch(Mp3Dir() + "Other.mp3", "mp3 bytes");
    // The transcript is stored beside the recording as <name>.transcript.txt, with CRLF line ends.
    Touch(Mp3Dir() + "My Voice.transcript.txt", "Hello\r\nthere");
    AddPlayer("Blue", Template);
    Open();
    EXPECT_EQ(Main->SourcePage().FilesList->count(), 2) << "the transcripts are not listed";
    SelectRecording("My Voice");
    ToStep3();
    // The box shows the file's text with LF line ends.
    EXPECT_EQ(Main->GeneratePage().TranscriptMemo->toPlainText(), "Hello\nthere");
    EXPECT_TRUE(Main->GeneratePage().TranscriptMemo->isEnabled());
    EXPECT_EQ(Main->GeneratePage().TranscriptGroup->title(), "Transcript (what the message says)");
    EXPECT_TRUE(
        Main->GeneratePage().TranscriptMemo->toolTip().startsWith("Type what your message says"));

    Main->GeneratePage().GenerateBtn->click();
    ASSERT_TRUE(Main->Session.State().Generated);
    // The page gets the transcript with CRLF line ends in a block under a Transcript summary, and
    // the player block points at it through aria-describedby.
    EXPECT_TRUE(Page().contains("<summary>Transcript</summary>\r\n"
                                "<p class=\"vm-transcript-text\" id=\"vmTranscript\">Hello\r\n"
                                "there</p>"));
    EXPECT_TRUE(Page().contains("data-label=\"player\" aria-describedby=\"vmTranscript\">"));

    // a change is kept at once and makes the published set out of date
    Main->GeneratePage().TranscriptMemo->setPlainText("Welcome <b>& bye</b>");
    // The file holds the text exactly as typed. HTML escaping happens only on publishing, as the
    // e-mail page shows.
    EXPECT_EQ(Read(Mp3Dir() + "My Voice.transcript.txt"), "Welcome <b>& bye</b>");
    EXPECT_FALSE(Main->Session.State().Generated);
    EXPECT_EQ(Main->GeneratePage().GenerateProgress->value(), 0);
    Main->GeneratePage().GenerateBtn->click();
    ASSERT_TRUE(Main->Session.State().Generated);
    EXPECT_TRUE(EmailPage().contains("<h1 class=\"vm-title\">My Voice</h1>"));
    EXPECT_TRUE(EmailPage().contains(">Welcome &lt;b&gt;&amp; bye&lt;/b&gt;</p>\r\n</section>"));

    // emptied, there is no transcript: no file, none published
    Main->GeneratePage().TranscriptMemo->clear();
    EXPECT_FALSE(QFile::exists(Mp3Dir() + "My Voice.transcript.txt"));
    Main->GeneratePage().GenerateBtn->click();
    EXPECT_FALSE(Page().contains("vmTranscript"));
    EXPECT_FALSE(EmailPage().contains("vmTranscript"));

    // another recording has its own
    Main->PageControl()->setCurrentWidget(&Main->SourcePage());
    SelectRecording("Other");
    ToStep3();
    EXPECT_EQ(Main->GeneratePage().TranscriptMemo->toPlainText(), "");
    Main->GeneratePage().TranscriptMemo->setPlainText("Other words");
    // The other recording's transcript goes to its own file, and the cleared one is not written
    // again.
    EXPECT_EQ(Read(Mp3Dir() + "Other.transcript.txt"), "Other words");
    EXPECT_FALSE(QFile::exists(Mp3Dir() + "My Voice.transcript.txt"));
    EXPECT_TRUE(Responder.Messages.empty());
}

// A transcript that cannot be kept is said once, and the box's text is still
// what Generate publishes; the pages speak the catalogue's language.
TEST_F(TranscriptWindowTest, ATranscriptThatCannotBeKeptIsSaidOnceAndStillPublished) {
    // The catalogue sets the page language and the labels the pages use.
    WriteCatalogue("[Strings]\nWebPageLanguage=de\nWebPlayBtn=Abspielen\n"
                   "WebPlayerLbl=Sprachnachricht\nWebTranscriptLbl=Abschrift\n");
    Touch(Mp3Dir() + "My Voice.mp3", "mp3 bytes");
    // A folder where the transcript file would go makes the saves fail.
    QDir().mkpath(Mp3Dir() + "My Voice.transcript.txt"); // a folder in the file's place
    AddPlayer("Blue", Template);
    Open();
    SelectRecording("My Voice");
    ToStep3();
    Main->GeneratePage().TranscriptMemo->setPlainText("Guten Tag");
    // Two failing saves give a single message.
    Main->GeneratePage().TranscriptMemo->setPlainText("Guten Tag!");
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_TRUE(Responder.Messages[0].Text.startsWith(
        "The transcript could not be saved to " +
        QDir::toNativeSeparators(Mp3Dir() + "My Voice.transcript.txt") + ": "));
    EXPECT_EQ(Responder.Messages[0].Kind, TMsgDlgType::mtError);

    // Generate publishes the box's text, although it was never saved, in the catalogue's language
    // and with its labels.
    Main->GeneratePage().GenerateBtn->click();
    ASSERT_TRUE(Main->Session.State().Generated);
    EXPECT_TRUE(Page().startsWith("<html lang=\"de\">"));
    EXPECT_TRUE(Page().contains("aria-label=\"Sprachnachricht\""));
    EXPECT_TRUE(Page().contains("<button data-label=\"play\" aria-label=\"Abspielen\">"));
    EXPECT_TRUE(Page().contains("<summary>Abschrift</summary>"));
    EXPECT_TRUE(Page().contains(">Guten Tag!</p>"));
    // Generating does not repeat the save error.
    EXPECT_EQ(Responder.Messages.size(), 1u);
}

} // namespace
