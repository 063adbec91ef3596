// Step 1 offscreen: the list of the MP3 folder, choosing, deleting and
// importing files, the player buttons, and the controller's refusals and
// its Stop path on a prepared recording.

#include "WindowTestSupport.h"

#include "audio/MP3Player.h"
#include "audio/WaveFile.h"
#include "publish/FTPSendUnit.h"
#include "ui/AlertForms.h"
#include "shell/MainUnit1.h"
#include "shell/PeerWindows.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

namespace {

// A real MP3 file, made once by the lame encoder from a sox tone.
const QString& ToneMp3() {
    // Static, so the tone (0.5 s of 440 Hz, 22050 Hz mono, 16-bit) is made on the first call and
    // kept for the whole run. If sox or lame is missing the file just does not exist, which SetUp
    // asserts.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        const QString wav = dir.path() + "/tone.wav";
        path = dir.path() + "/tone.mp3";
        QProcess::execute("sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", wav, "synth", "0.5",
                                  "sine", "440"});
        QProcess::execute("lame", {"--quiet", wav, path});
    }
    return path;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // Returns empty when the file cannot be opened, so a comparison fails instead of reading
    // nothing by chance.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Step1Test : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(QFile::exists(ToneMp3())) << "lame and sox make the test file";
        // A new folder for each test, holding the files offered to Import.
        Source.reset(new QTemporaryDir);
    }
    void TearDown() override {
        // Deleting a null Main does nothing, which covers tests that never call Open.
        delete Main;
        WindowTest::TearDown();
    }
    void Open() {
        // Called after the test has filled the MP3 folder, since the list shows what is there when
        // the window opens.
        Main = new TMainForm1;
        MakePeerWindows(*Main);
        Main->show();
    }
    void CopyTone(const QString& to) {
        QDir().mkpath(QFileInfo(to).absolutePath());
        // The file is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(ToneMp3(), to));
    }
    QStringList Entries() const {
        QStringList l;
        for (int i = 0; i < Main->SourcePage().FilesList->count(); ++i)
            l << Main->SourcePage().FilesList->item(i)->text();
        return l;
    }
    QString Selected() const {
        auto* it = Main->SourcePage().FilesList->currentItem();
        // An item can be current without being selected; only a selected one counts.
        return it && it->isSelected() ? it->text() : QString();
    }
    void Choose(const QString& entry) {
        // For an entry that is not listed, findItems returns an empty list and value(0) a null
        // item.
        Main->SourcePage().FilesList->setCurrentItem(
            Main->SourcePage().FilesList->findItems(entry, Qt::MatchExactly).value(0));
        Main->FilesListClick();
    }
    // Play, Pause, Stop, Rec: true where the button is active
    std::array<bool, 4> Appearance() const {
        // A button counts as active when its disabled image is hidden. isVisibleTo checks this
        // against controlsGroup, independent of whether the window itself is shown.
        return {!Main->SourcePage().imgPlayDisabled->isVisibleTo(Main->SourcePage().controlsGroup),
                !Main->SourcePage().imgPauseDisabled->isVisibleTo(Main->SourcePage().controlsGroup),
                !Main->SourcePage().imgStopDisabled->isVisibleTo(Main->SourcePage().controlsGroup),
                !Main->SourcePage().imgRecDisabled->isVisibleTo(Main->SourcePage().controlsGroup)};
    }

    TMainForm1* Main = nullptr;
    std::unique_ptr<QTemporaryDir> Source;
};

TEST_F(Step1Test, ListsMp3FilesWithoutExtensionSorted) {
    // Only names ending in .mp3, in any letter case, are listed, each without that last extension,
    // so c.mp3.mp3 shows as c.mp3. The hidden file is listed; the .wav files and the folder called
    // folder.mp3 are not.
    for (const char* name : {"b.mp3", "Zoo.mp3", "A.MP3", "apple.mp3", "c.mp3.mp3", ".hidden.mp3",
                             "note.wav", "MRL_TMP.WAV"})
        Touch(Mp3Dir() + name);
    QDir().mkpath(Mp3Dir() + "folder.mp3");
    Open();
    // letter case does not order the list
    EXPECT_EQ(Entries(), (QStringList{".hidden", "A", "apple", "b", "c.mp3", "Zoo"}));
    EXPECT_EQ(Selected(), "");
    // The temporary recording is named MRL_TMP.WAV and lives in the MP3 folder.
    EXPECT_EQ(Main->Session.State().TempWavName, Mp3Dir() + "MRL_TMP.WAV");
}

TEST_F(Step1Test, PlayerButtonAppearances) {
    Open();
    // Each mode name maps to Play, Pause, Stop and Rec; for example "playing" makes only Pause and
    // Stop active.
    const std::pair<const char*, std::array<bool, 4>> table[] = {
        {"none", {false, false, false, false}},     {"rec", {false, false, false, true}},
        {"recording", {false, false, true, false}}, {"play", {true, false, false, false}},
        {"playing", {false, true, true, false}},    {"pause", {true, true, true, false}},
        {"play-rec", {true, false, false, true}},
    };
    for (const auto& [name, active] : table) {
        Main->ShowPlayerBtns(name);
        EXPECT_EQ(Appearance(), active) << name;
        // The Play label's 3D style follows the Play button: raised when it is active, sunken
        // otherwise.
        EXPECT_EQ(Main->SourcePage().PlayLabel->style3D(),
                  active[0] ? TEffectLabel::tdExtrude : TEffectLabel::tdSunken);
    }
    Main->ShowPlayerBtns("pause");
    Main->ShowPlayerBtns("unknown"); // changes nothing
    EXPECT_EQ(Appearance(), (std::array<bool, 4>{true, true, true, false}));
}

TEST_F(Step1Test, ChoosingAFileOpensItAndForgetsTheGeneratedSet) {
    CopyTone(Mp3Dir() + "Hello world.mp3");
    Touch(Mp3Dir() + "broken.mp3", QByteArray(4000, 'z'));
    Open();
    // Before any choice, Rec is the only active button.
    EXPECT_EQ(Appearance(), (std::array<bool, 4>{false, false, false, true}));
    Main->SourcePage().PlayRadio->click();
    EXPECT_EQ(Main->Session.State().SourceMode, "play");
    EXPECT_TRUE(Main->SourcePage().FilesList->isVisibleTo(Main->SourcePage().sourceGroup));
    EXPECT_FALSE(Main->SourcePage().FnameEdit->isVisibleTo(Main->SourcePage().sourceGroup));
    EXPECT_EQ(Appearance(), (std::array<bool, 4>{false, false, false, false}))
        << "nothing selected";

    // A published set, an allowed upload and full progress are set up first, so the choice below
    // can be seen to reset all three.
    Main->Session.PublishedSetGenerated();
    Main->SetUploadOk(true);
    Main->GeneratePage().GenerateProgress->setValue(100);
    Choose("Hello world");
    EXPECT_EQ(Main->Session.State().PlayFileName, Mp3Dir() + "Hello world.mp3");
    EXPECT_EQ(Main->SourcePage().Player->FileName, Mp3Dir() + "Hello world.mp3");
    EXPECT_TRUE(Main->SourcePage().Player->IsOpen());
    EXPECT_EQ(Appearance(), (std::array<bool, 4>{true, false, false, false}));
    EXPECT_FALSE(Main->Session.State().Generated);
    EXPECT_FALSE(Main->UploadOk());
    EXPECT_EQ(Main->GeneratePage().GenerateProgress->value(), 0);
    EXPECT_TRUE(Responder.Messages.empty());

    // a file the player cannot open: its error, and the rest is left alone
    Main->Session.PublishedSetGenerated();
    // "broken" holds 4000 'z' bytes that the player cannot open. This gives one error, and
    // Generated stays set.
    Choose("broken");
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_EQ(Responder.Messages[0].Kind, TMsgDlgType::mtError);
    EXPECT_TRUE(Main->Session.State().Generated);

    // Back in record mode the list is hidden and the player is closed.
    Main->SourcePage().RecRadio->click();
    EXPECT_EQ(Main->Session.State().SourceMode, "rec");
    EXPECT_FALSE(Main->SourcePage().FilesList->isVisibleTo(Main->SourcePage().sourceGroup));
    EXPECT_FALSE(Main->SourcePage().Player->IsOpen());
    EXPECT_EQ(Appearance(), (std::array<bool, 4>{false, false, false, true}));
}

TEST_F(Step1Test, AFileIsMeasuredOnceUntilANewTakeReplacesIt) {
    CopyTone(Mp3Dir() + "Hello.mp3");
    Open();
    Main->SourcePage().PlayRadio->click();
    // FullScans is a static count, so it is compared with its value taken here.
    const int before = TMP3Player::FullScans();
    Choose("Hello");
    const qint64 length = Main->SourcePage().Player->Length();
    EXPECT_EQ(TMP3Player::FullScans(), before + 1);
    Choose("Hello");
    EXPECT_EQ(TMP3Player::FullScans(), before + 1) << "measured again on the second click";
    EXPECT_EQ(Main->SourcePage().Player->Length(), length);

    // a longer take renamed over it, as a re-take or an import does
    const QString wav = Source->path() + "/long.wav", mp3 = Source->path() + "/long.mp3";
    QProcess::execute(
        "sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", wav, "synth", "2", "sine", "440"});
    QProcess::execute("lame", {"--quiet", wav, mp3});
    ASSERT_TRUE(QFile::exists(mp3));
    // std::rename puts a new file at the same path in one step. The next choice must measure it
    // again, at about 2000 ms for the 2-second tone, within 100 ms.
    ASSERT_EQ(std::rename(QFile::encodeName(mp3).constData(),
                          QFile::encodeName(Mp3Dir() + "Hello.mp3").constData()),
              0);
    Choose("Hello");
    EXPECT_EQ(TMP3Player::FullScans(), before + 2);
    EXPECT_NEAR(Main->SourcePage().Player->Length(), 2000, 100);
}

TEST_F(Step1Test, DeleteAsksFirstAndRemovesOnlyWhatWasDeleted) {
    CopyTone(Mp3Dir() + "keep.mp3");
    CopyTone(Mp3Dir() + "gone.mp3");
    // what each message says, beside it and never listed
    Touch(Mp3Dir() + "keep.transcript.txt", "kept words");
    Touch(Mp3Dir() + "gone.transcript.txt", "gone words");
    Open();
    EXPECT_EQ(Entries(), (QStringList{"gone", "keep"}));
    Main->SourcePage().PlayRadio->click();
    Choose("gone");
    Main->Session.PublishedSetGenerated();
    // The first question is answered Cancel. The next one gets the default answer, which the later
    // comment calls OK.
    Responder.MessageAnswers = {mrCancel};
    Main->FilesListKeyDown(Qt::Key_Delete);
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_EQ(Responder.Messages[0].Text, "Delete File. Are you sure?");
    EXPECT_EQ(Responder.Messages[0].Kind, TMsgDlgType::mtWarning);
    EXPECT_EQ(Responder.Messages[0].Buttons, unsigned(mbOK | mbCancel));
    EXPECT_TRUE(QFile::exists(Mp3Dir() + "gone.mp3"));
    EXPECT_TRUE(QFile::exists(Mp3Dir() + "gone.transcript.txt"));
    EXPECT_TRUE(Main->Session.State().Generated);

    Main->FilesListKeyDown(Qt::Key_Delete); // answered OK
    EXPECT_FALSE(QFile::exists(Mp3Dir() + "gone.mp3"));
    // The deleted file's transcript goes with it, while the other file's transcript stays.
    EXPECT_FALSE(QFile::exists(Mp3Dir() + "gone.transcript.txt"));
    EXPECT_TRUE(QFile::exists(Mp3Dir() + "keep.transcript.txt"));
    EXPECT_EQ(Entries(), QStringList{"keep"});
    EXPECT_FALSE(Main->Session.State().Generated);
    // With the chosen file gone, nothing is selected and no button is active.
    EXPECT_EQ(Appearance(), (std::array<bool, 4>{false, false, false, false}));
}

TEST_F(Step1Test, ImportValidatesCopiesAndSelectsTheLastCopied) {
    CopyTone(Source->path() + "/one.mp3");
    Touch(Source->path() + "/fake.mp3", QByteArray(8000, 'q'));
    // too short for the reader's tag checks, but read fine: no MP3 either
    Touch(Source->path() + "/note.mp3", "hello world");
    Touch(Source->path() + "/empty.mp3", "");
    CopyTone(Source->path() + "/two.mp3");
    // A settings text that sets ImportPath, so the file dialog can be seen to open there.
    WriteSettings("Murmelo Settings Store 1\n"
                  "[Software\\Vantrel Software\\Murmelo.net\\Settings]\n"
                  "\"ImportPath\"=\"/somewhere/\"\n");
    Open();
    ASSERT_EQ(Main->Session.State().ImportPath, "/somewhere/");
    // Five files chosen in one dialog: two real MP3 files and three that must be refused.
    Responder.FileAnswers.push_back({Source->path() + "/one.mp3", Source->path() + "/fake.mp3",
                                     Source->path() + "/note.mp3", Source->path() + "/empty.mp3",
                                     Source->path() + "/two.mp3"});
    Main->ImportBtnClick();
    ASSERT_EQ(Responder.FileDialogs.size(), 1u);
    EXPECT_EQ(Responder.FileDialogs[0].Title, "Import .MP3 files");
    EXPECT_EQ(Responder.FileDialogs[0].InitialDir, "/somewhere/");
    EXPECT_TRUE(Responder.FileDialogs[0].MultiSelect);
    // Each refused file gets its own error message, and the text is checked as the program shows
    // it.
    ASSERT_EQ(Responder.Messages.size(), 3u);
    for (const TMessageCall& m : Responder.Messages) {
        EXPECT_EQ(m.Text, "\rSelected file in not mp3. Please select correct one!");
        EXPECT_EQ(m.Kind, TMsgDlgType::mtError);
    }
    EXPECT_EQ(Entries(), (QStringList{"one", "two"}));
    // The last file copied is the one selected.
    EXPECT_EQ(Selected(), "two");
    // ImportPath becomes the folder of the chosen files, ending in a slash.
    EXPECT_EQ(Main->Session.State().ImportPath, Source->path() + "/");
    for (const char* refused : {"fake.mp3", "note.mp3", "empty.mp3"})
        EXPECT_FALSE(QFile::exists(Mp3Dir() + refused)) << refused;
}

TEST_F(Step1Test, ImportLetsAnUnreadableFileThrough) {
    // a chosen file that vanished cannot be read: it is not judged, and its
    // copy reports the failure
    Open();
    // No such file was ever made in Source.
    Responder.FileAnswers.push_back({Source->path() + "/gone.mp3"});
    Main->ImportBtnClick();
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_TRUE(Responder.Messages[0].Text.contains("could not be copied into the MP3 folder"))
        << Responder.Messages[0].Text.toStdString();
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(Step1Test, ReplaceQuestionAnswers) {
    // three files already in the MP3 folder with other content
    const QByteArray old = ReadAll(ToneMp3()) + "old";
    for (const char* n : {"a", "b", "c"}) {
        CopyTone(Source->path() + QString("/%1.mp3").arg(n));
        Touch(Mp3Dir() + QString("%1.mp3").arg(n), old);
    }
    const QStringList all = {Source->path() + "/a.mp3", Source->path() + "/b.mp3",
                             Source->path() + "/c.mp3"};
    const QByteArray fresh = ReadAll(ToneMp3());
    struct Case {
        const char* Name;
        std::deque<int> Answers;
        size_t Questions;
        std::array<bool, 3> Replaced;
        bool Refreshed;
    } cases[] = {
        {"yes, no, yes", {mrYes, mrNo, mrYes}, 3, {true, false, true}, true},
        {"yes to all", {mrYesToAll}, 1, {true, true, true}, true},
        {"no to all", {mrNoToAll}, 1, {false, false, false}, true},
        {"yes then cancel", {mrYes, mrCancel}, 2, {true, false, false}, false},
    };
    Open();
    for (const Case& c : cases) {
        // Each case restores the old content and empties the list, so a refill shows up as a
        // nonzero count.
        for (const char* n : {"a", "b", "c"})
            Touch(Mp3Dir() + QString("%1.mp3").arg(n), old);
        Main->SourcePage().FilesList->clear();
        Responder.Messages.clear();
        Responder.MessageAnswers = c.Answers;
        Responder.FileAnswers.push_back(all);
        Main->ImportBtnClick();
        EXPECT_EQ(Responder.Messages.size(), c.Questions) << c.Name;
        if (!Responder.Messages.empty()) {
            EXPECT_EQ(Responder.Messages[0].Text, "File Exists. Replace?");
            EXPECT_EQ(Responder.Messages[0].Buttons,
                      unsigned(mbYes | mbNo | mbCancel | mbNoToAll | mbYesToAll));
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ReadAll(Mp3Dir() + QString("%1.mp3").arg(QChar('a' + i))),
                      c.Replaced[i] ? fresh : old)
                << c.Name << " file " << i;
        EXPECT_EQ(Main->SourcePage().FilesList->count() > 0, c.Refreshed) << c.Name;
    }
    // No case may leave a temporary .part file behind.
    EXPECT_FALSE(QFile::exists(Mp3Dir() + "a.mp3.part"));
}

TEST_F(Step1Test, RecordingRefusals) {
    CopyTone(Mp3Dir() + "taken.mp3");
    Open();
    // With device -1, Rec gives the no-device message and leaves both radio buttons enabled.
    Main->Session.SetCaptureDevice(-1);
    Main->imgRecClick();
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_EQ(Responder.Messages.back().Text, "There are not Wave In Devices");
    EXPECT_TRUE(Main->SourcePage().RecRadio->isEnabled() &&
                Main->SourcePage().PlayRadio->isEnabled());

    // With a device set but the name empty, Rec refuses with an error.
    Main->Session.SetCaptureDevice(0);
    Main->SourcePage().FnameEdit->clear();
    Main->imgRecClick();
    EXPECT_EQ(Responder.Messages.back().Text, "Must provide a file name");
    EXPECT_EQ(Responder.Messages.back().Kind, TMsgDlgType::mtError);

    Main->ImportFiles();
    Main->SourcePage().FnameEdit->setText("taken");
    Responder.MessageAnswers = {mrCancel};
    // Using an existing file's name makes Rec ask first. Cancel keeps the file, keeps it listed
    // and leaves Rec as the only active button.
    Main->imgRecClick();
    EXPECT_EQ(Responder.Messages.back().Text, "File Exists. Replace?");
    EXPECT_EQ(Responder.Messages.back().Kind, TMsgDlgType::mtWarning);
    EXPECT_EQ(Responder.Messages.back().Buttons, unsigned(mbOK | mbCancel));
    EXPECT_TRUE(QFile::exists(Mp3Dir() + "taken.mp3"));
    EXPECT_EQ(Entries(), QStringList{"taken"});
    EXPECT_TRUE(Main->SourcePage().RecRadio->isEnabled());
    EXPECT_EQ(Appearance(), (std::array<bool, 4>{false, false, false, true}));
}

TEST_F(Step1Test, StopWithoutRecordingFileExplainsTheProblem) {
    Open();
    const QString problem = "There was a problem recording your audio. Be sure you're not using "
                            "the Wave In Audio with another program.";
    // No recording file exists yet, so Stop reports the problem and leaves every button inactive.
    Main->imgStopClick();
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_EQ(Responder.Messages[0].Text, problem);
    EXPECT_EQ(Appearance(), (std::array<bool, 4>{false, false, false, false}));
    // When the MP3 folder itself is gone, that reason is added after a blank line.
    QDir(Mp3Dir()).removeRecursively();
    Main->imgStopClick();
    EXPECT_EQ(Responder.Messages.back().Text, problem + "\r\n\r\nMP3 Directory doesn't exists");
}

// Writes a finished recording where the recorder leaves it.
void WriteRecording(const QString& path, int rate, int channels, double seconds) {
    TWaveFileStream w(path);
    w.SetPCMFormat(rate, 16, channels);
    w.Open();
    // One sample per channel for each frame; for example 22050 Hz, 1 channel and 1.0 s give 22050
    // samples.
    std::vector<int16_t> pcm(size_t(rate * seconds) * channels);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(8000 * std::sin(2 * M_PI * 500 * double(i / channels) / rate));
    // The size in bytes is twice the sample count, since each sample has 16 bits, so 22050 samples
    // make 44100 bytes.
    w.Write(reinterpret_cast<const char*>(pcm.data()), qint64(pcm.size() * 2));
}

TEST_F(Step1Test, StopConvertsTheRecordingListsItAndAlertsOnce) {
    Open();
    Main->SourcePage().FnameEdit->setText("Fresh take");
    WriteRecording(Main->Session.State().TempWavName, 22050, 1, 1.0);
    std::vector<int> progress;
    // Every progress value is kept. The conversion must pass through 100, and afterwards the bar
    // must be back at 0.
    QObject::connect(Main->SourcePage().MP3Progress, &QProgressBar::valueChanged,
                     [&progress](int v) { progress.push_back(v); });
    Main->imgStopClick();
    EXPECT_TRUE(QFile::exists(Mp3Dir() + "Fresh take.mp3"));
    EXPECT_FALSE(QFile::exists(Main->Session.State().TempWavName));
    EXPECT_EQ(Selected(), "Fresh take");
    EXPECT_TRUE(Main->SourcePage().PlayRadio->isChecked());
    EXPECT_EQ(Main->Session.State().SourceMode, "play");
    EXPECT_TRUE(Main->SourcePage().Player->IsOpen());
    EXPECT_NE(std::find(progress.begin(), progress.end(), 100), progress.end());
    EXPECT_EQ(Main->SourcePage().MP3Progress->value(), 0);
    // The completion alert is shown exactly once, as a TMessageForm.
    ASSERT_EQ(Responder.Alerts.size(), 1u);
    EXPECT_EQ(Responder.Alerts[0].ClassName, "TMessageForm");
    EXPECT_EQ(Responder.Alerts[0].Text,
              "Recording Complete! click play to listen, or click on next to continue. ");

    // ticking the box silences the alert for later recordings
    Main->SourcePage().RecRadio->click();
    Main->SourcePage().FnameEdit->setText("Second take");
    WriteRecording(Main->Session.State().TempWavName, 22050, 1, 0.3);
    // The next alert is answered by ticking its do-not-show box. That clears
    // AlertRecordingComplete, so the third take shows no alert and the count stays at 2.
    Responder.AlertActions.push_back([](QDialog* d) {
        static_cast<TMessageForm*>(d)->NotShowCheckBox->setChecked(true);
        return int(mrOk);
    });
    Main->imgStopClick();
    EXPECT_FALSE(Main->Session.State().AlertRecordingComplete);
    Main->SourcePage().RecRadio->click();
    Main->SourcePage().FnameEdit->setText("Third take");
    WriteRecording(Main->Session.State().TempWavName, 22050, 1, 0.3);
    Main->imgStopClick();
    EXPECT_EQ(Responder.Alerts.size(), 2u);
    // The list is ordered by name, so the takes appear in the order they were named.
    EXPECT_EQ(Entries(), (QStringList{"Fresh take", "Second take", "Third take"}));
}

TEST_F(Step1Test, ConversionKeepsTheNameItStartedWithAndLocksTheChoices) {
    CopyTone(Mp3Dir() + "Other take.mp3");
    const QByteArray other = ReadAll(Mp3Dir() + "Other take.mp3");
    Open();
    Main->SourcePage().FnameEdit->setText("Fresh take");
    EXPECT_TRUE(Main->SourcePage().FnameEdit->isEnabled());
    WriteRecording(Main->Session.State().TempWavName, 22050, 1, 1.0);
    bool changed = false;
    // The first nonzero progress value arrives while the conversion is running. The controls must
    // be disabled at that point, and a name typed then must not change where the MP3 goes.
    QObject::connect(Main->SourcePage().MP3Progress, &QProgressBar::valueChanged, [&](int v) {
        if (changed || v == 0)
            return;
        changed = true;
        // what a user could reach while the conversion runs
        EXPECT_FALSE(Main->SourcePage().FnameEdit->isEnabled());
        EXPECT_FALSE(Main->SourcePage().RecRadio->isEnabled());
        EXPECT_FALSE(Main->SourcePage().PlayRadio->isEnabled());
        // and what typing would have done: another name, another file
        Main->SourcePage().FnameEdit->setText("Other take");
    });
    Main->imgStopClick();
    ASSERT_TRUE(changed);
    EXPECT_TRUE(QFile::exists(Mp3Dir() + "Fresh take.mp3"));
    EXPECT_EQ(ReadAll(Mp3Dir() + "Other take.mp3"), other) << "another recording left untouched";
    EXPECT_EQ(Selected(), "Fresh take");
    EXPECT_TRUE(Main->SourcePage().FnameEdit->isEnabled());
    EXPECT_TRUE(Main->SourcePage().RecRadio->isEnabled());
    EXPECT_TRUE(Main->SourcePage().PlayRadio->isEnabled());
}

TEST_F(Step1Test, FailedConversionKeepsTheRecording) {
    Open();
    Main->SourcePage().FnameEdit->setText("Lost?");
    // 20 zero bytes are shorter than a WAV header, so the conversion fails with "Read Error". The
    // capture is kept, nothing is listed, and Play becomes the only active button.
    Touch(Main->Session.State().TempWavName, QByteArray(20, '\0')); // shorter than a header
    Main->imgStopClick();
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_EQ(Responder.Messages[0].Text, "Read Error");
    EXPECT_EQ(Responder.Messages[0].Kind, TMsgDlgType::mtError);
    EXPECT_TRUE(QFile::exists(Main->Session.State().TempWavName));
    EXPECT_TRUE(Responder.Alerts.empty());
    EXPECT_EQ(Main->SourcePage().FilesList->count(), 0);
    EXPECT_EQ(Appearance(), (std::array<bool, 4>{true, false, false, false}));
    EXPECT_TRUE(Main->SourcePage().NextBtn->isEnabled() &&
                Main->SourcePage().RecRadio->isEnabled());
}

TEST_F(Step1Test, NamesThatCannotWorkAreRefusedAtRecAndAtImport) {
    const QString longName(250, 'n'); // its e-mail page would pass 255 bytes
    const QString kSharedWithAB =
        "The files published under this name would have the same names as those of the "
        "recording \"a b\", and one message would replace the other. Please choose another name.";
    const struct {
        QString Name;
        QString Reason;
    } cases[] = {
        {"a/b", "A recording's name cannot contain \"/\" or \"\\\". Please choose another name."},
        {"a\\b", "A recording's name cannot contain \"/\" or \"\\\". Please choose another name."},
        {"tab\there", "A recording's name cannot contain control characters such as tabs or line "
                      "breaks. Please choose another name."},
        {longName, "This name is too long: the files published under it would pass the limit of "
                   "248 bytes per file name. Please choose a shorter name."},
        {"   ", "Must provide a file name"},
        {"a_b", kSharedWithAB},
    };
    // The existing "a b.mp3" is what makes "a_b" clash.
    CopyTone(Mp3Dir() + "a b.mp3");
    Open();
    Main->Session.SetCaptureDevice(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        Responder.Messages.clear();
        Main->SourcePage().FnameEdit->setText(c.Name);
        Main->imgRecClick();
        ASSERT_EQ(Responder.Messages.size(), 1u);
        EXPECT_EQ(Responder.Messages[0].Text, c.Reason);
        EXPECT_EQ(Responder.Messages[0].Kind, TMsgDlgType::mtError);
        // nothing started: Rec is still the one button, the choices open
        EXPECT_EQ(Appearance(), (std::array<bool, 4>{false, false, false, true}));
        EXPECT_TRUE(Main->SourcePage().RecRadio->isEnabled() &&
                    Main->SourcePage().FnameEdit->isEnabled());
    }

    // the same names carried by files: refused one by one, the good one goes in
    QStringList chosen;
    // "a/b" cannot be a file name, so the import starts at "a\\b". The result is five refusals,
    // one per bad name, and only good.mp3 is copied.
    for (const QString& name :
         {QString("a\\b"), QString("tab\there"), longName, QString(" "), QString("a_b")}) {
        CopyTone(Source->path() + "/" + name + ".mp3");
        chosen << Source->path() + "/" + name + ".mp3";
    }
    CopyTone(Source->path() + "/good.mp3");
    chosen << Source->path() + "/good.mp3";
    Responder.Messages.clear();
    Responder.FileAnswers.push_back(chosen);
    Main->ImportBtnClick();
    ASSERT_EQ(Responder.Messages.size(), 5u);
    EXPECT_EQ(Responder.Messages[0].Text,
              chosen[0] + " cannot be imported.\rA recording's name cannot contain \"/\" or "
                          "\"\\\". Please choose another name.");
    // For the blank name, Import says the name cannot be empty or only blanks, while Rec asked for
    // a file name.
    EXPECT_TRUE(Responder.Messages[3].Text.endsWith(
        "cannot be imported.\rA recording's name cannot be empty or only blanks."));
    EXPECT_EQ(Responder.Messages[4].Text, chosen[4] + " cannot be imported.\r" + kSharedWithAB);
    EXPECT_EQ(QDir(Mp3Dir()).entryList(QDir::Files, QDir::Name),
              (QStringList{"a b.mp3", "good.mp3"}));
    EXPECT_EQ(Entries(), (QStringList{"a b", "good"}));
}

TEST_F(Step1Test, UpperCaseFilesListPlayAndDeleteLikeAnyOther) {
    // Extensions in any letter case are listed, played and deleted like .mp3.
    CopyTone(Mp3Dir() + "Old.Mp3");
    CopyTone(Source->path() + "/VOICE001.MP3");
    Open();
    Responder.FileAnswers.push_back({Source->path() + "/VOICE001.MP3"});
    Main->ImportBtnClick();
    EXPECT_TRUE(Responder.Messages.empty());
    EXPECT_EQ(Entries(), (QStringList{"Old", "VOICE001"}));
    EXPECT_EQ(Selected(), "VOICE001");
    for (const char* entry : {"VOICE001", "Old"}) {
        SCOPED_TRACE(entry);
        Choose(entry);
        EXPECT_TRUE(Responder.Messages.empty());
        EXPECT_TRUE(Main->SourcePage().Player->IsOpen());
        EXPECT_EQ(Appearance(), (std::array<bool, 4>{true, false, false, false}));
    }
    // importing the same name in another case replaces that file, not a twin
    CopyTone(Source->path() + "/Old.mp3");
    Responder.MessageAnswers = {mrYes};
    Responder.FileAnswers.push_back({Source->path() + "/Old.mp3"});
    Main->ImportBtnClick();
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_EQ(Responder.Messages[0].Text, "File Exists. Replace?");
    EXPECT_EQ(QDir(Mp3Dir()).entryList(QDir::Files), (QStringList{"Old.Mp3", "VOICE001.MP3"}));

    Choose("VOICE001");
    Responder.MessageAnswers = {mrOk};
    Main->DeleteMP3();
    EXPECT_FALSE(QFile::exists(Mp3Dir() + "VOICE001.MP3"));
    EXPECT_EQ(Entries(), QStringList{"Old"});
}

TEST_F(Step1Test, AFailedRetakeKeepsTheEarlierRecordingAndAWholeOneReplacesIt) {
    CopyTone(Mp3Dir() + "taken.mp3");
    const QByteArray earlier = ReadAll(Mp3Dir() + "taken.mp3");
    Open();
    Main->SourcePage().FnameEdit->setText("taken");
    // A broken capture under a name already taken: the message adds that the earlier take is kept,
    // and no .part file remains.
    Touch(Main->Session.State().TempWavName,
          QByteArray(20, '\0')); // a capture that came out broken
    Main->imgStopClick();
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_EQ(Responder.Messages[0].Text,
              "Read Error\r\n\r\nYour earlier recording \"taken\" is kept as it was.");
    EXPECT_EQ(ReadAll(Mp3Dir() + "taken.mp3"), earlier);
    EXPECT_FALSE(QFile::exists(Mp3Dir() + "taken.mp3.part"));
    EXPECT_EQ(Entries(), QStringList{"taken"});

    // no capture file at all: the same assurance
    QFile::remove(Main->Session.State().TempWavName);
    Main->imgStopClick();
    EXPECT_TRUE(Responder.Messages.back().Text.endsWith(
        "\r\n\r\nYour earlier recording \"taken\" is kept as it was."));
    EXPECT_EQ(ReadAll(Mp3Dir() + "taken.mp3"), earlier);

    // a whole take replaces it in one step, listed once and chosen
    Main->Session.PublishedSetGenerated();
    WriteRecording(Main->Session.State().TempWavName, 22050, 1, 1.0);
    Main->imgStopClick();
    EXPECT_NE(ReadAll(Mp3Dir() + "taken.mp3"), earlier);
    EXPECT_FALSE(QFile::exists(Mp3Dir() + "taken.mp3.part"));
    EXPECT_EQ(Entries(), QStringList{"taken"});
    EXPECT_EQ(Selected(), "taken");
    EXPECT_FALSE(Main->Session.State().Generated)
        << "the published set was made from the earlier take";
}

} // namespace
