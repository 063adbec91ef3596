// A voice message recorded for real: the main window's Rec and Stop capture
// a tone from the (private) sound server, the levels move, the recording
// becomes a listed MP3 that decodes to the tone; then it plays, pauses and
// its end is noticed.

#include "PulseFixture.h"
#include "WindowTestSupport.h"

#include "audio/DspRecorder.h"
#include "audio/LevelChart.h"
#include "audio/LevelMeter.h"
#include "audio/MP3Player.h"
#include "ui/AlertForms.h"
#include "shell/MainUnit1.h"
#include "shell/PeerWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtEndian>
#include <cmath>

using murmelo::test::PulseFixture;

namespace {

// Spins the event loop for about ms milliseconds in slices of at most 5 ms, so the window's timers
// and the recorder and player signals run while a test waits. The optional callback runs after
// every slice, which lets a caller sample state as it changes, as the level check does with the
// chart bars. With ms of zero or less the loop body never runs.
void Pump(int ms, const std::function<void()>& each = {}) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (each)
            each();
    }
}

// Reads a little-endian 32-bit field starting at byte offset at, the way RIFF/WAV headers store
// numbers. Nothing checks the length, so the caller must make sure the array reaches at + 4, as
// the size assertion before the header checks does.
quint32 U32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
// The 16-bit counterpart of U32, with the same need for the caller to check the length first.
quint16 U16(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// Owns the main window that Open builds. Each test opens it itself, so files a test needs can be
// put in place before the window reads them.
class RecordingTest : public WindowTest {
  protected:
    // Main stays null when a test returns at MURMELO_REQUIRE_PULSE before Open, and deleting a
    // null pointer does nothing. The window is destroyed before the base teardown runs.
    void TearDown() override {
        delete Main;
        WindowTest::TearDown();
    }
    // The main window must exist before MakePeerWindows, which takes it by reference, and it is
    // shown last.
    void Open() {
        Main = new TMainForm1;
        MakePeerWindows(*Main);
        Main->show();
    }
    // Each image button here has a "disabled" twin label, and the button counts as active while
    // that twin is hidden. isVisibleTo asks about visibility relative to the parent, so the answer
    // does not depend on the top-level window being on screen.
    bool Active(QLabel* twin) const { return !twin->isVisibleTo(twin->parentWidget()); }
    TMainForm1* Main = nullptr;
};

TEST_F(RecordingTest, RecAndStopMakeASelectedMp3OfTheTone) {
    MURMELO_REQUIRE_PULSE();
    Open();
    // The sound server's capture source has to be found as device 0.
    ASSERT_EQ(Main->Session.State().CaptureDevice, 0) << "the sound server's microphone is found";
    Main->NextBtn0Click();
    Main->SourcePage().FnameEdit->setText("Tone test");
    Main->imgRecClick();
    // The streamed text is evaluated only when the assertion fails, that is when Messages is not
    // empty, so reading its first element cannot run past the end.
    ASSERT_TRUE(Responder.Messages.empty()) << Responder.Messages[0].Text.toStdString();
    // While recording, Stop becomes active, and both moving on and switching mode are blocked.
    EXPECT_TRUE(Active(Main->SourcePage().imgStopDisabled));
    EXPECT_FALSE(Main->SourcePage().NextBtn->isEnabled());
    EXPECT_FALSE(Main->SourcePage().RecRadio->isEnabled());

    // Keeps the largest bar value seen over two seconds of capture. Sampling after every event
    // slice catches peaks that a single read at the end could miss.
    double highestBar = 0;
    Pump(2000, [&] {
        for (double v : Main->SourcePage().Chart1->BarValues())
            highestBar = std::max(highestBar, v);
    });
    EXPECT_GT(highestBar, 1.0) << "the left level bars rose with the tone";

    // End the capture first to look at the finished WAV file, then Stop
    // converts it exactly as after a capture ended by the button itself.
    Main->StopDSPRecord();
    QFile wavFile(Main->Session.State().TempWavName);
    ASSERT_TRUE(wavFile.open(QIODevice::ReadOnly));
    const QByteArray wav = wavFile.readAll();
    wavFile.close();
    // The header checks read up to offset 46: the data chunk's size sits at 42 and the samples
    // start at 46, which makes the format chunk's body 18 bytes instead of 16. Offset 4 holds the
    // RIFF size, which is the whole file minus its first 8 bytes.
    ASSERT_GE(wav.size(), 46);
    EXPECT_EQ(wav.left(4), "RIFF");
    EXPECT_EQ(U32(wav, 4), quint32(wav.size() - 8));
    EXPECT_EQ(U16(wav, 22), 1);      // mono
    EXPECT_EQ(U32(wav, 24), 22050u); // samples per second
    // 44100 bytes per second at 22050 mono samples per second means two bytes per sample, that is
    // 16-bit samples.
    EXPECT_EQ(U32(wav, 28), 44100u); // bytes per second
    EXPECT_EQ(U32(wav, 42), quint32(wav.size() - 46));
    // Converts the data bytes to seconds of audio. For example, 88200 data bytes / 44100 = 2.0 s,
    // which matches the two-second pump within half a second.
    const double captured = (wav.size() - 46) / 44100.0;
    EXPECT_NEAR(captured, 2.0, 0.5);

    // The capture has already ended, so Stop only converts and lists here. Afterwards the
    // temporary WAV must be gone and the MP3 listed under the typed name, selected for playing.
    Main->imgStopClick();
    const QString mp3 = Mp3Dir() + "Tone test.mp3";
    ASSERT_TRUE(QFile::exists(mp3));
    EXPECT_FALSE(QFile::exists(Main->Session.State().TempWavName));
    ASSERT_NE(Main->SourcePage().FilesList->currentItem(), nullptr);
    EXPECT_EQ(Main->SourcePage().FilesList->currentItem()->text(), "Tone test");
    EXPECT_TRUE(Main->SourcePage().PlayRadio->isChecked());
    EXPECT_TRUE(Main->SourcePage().NextBtn->isEnabled());
    // There must be one alert, the completion notice, and its text, trailing space included, must
    // match exactly.
    ASSERT_EQ(Responder.Alerts.size(), 1u);
    EXPECT_EQ(Responder.Alerts[0].Text,
              "Recording Complete! click play to listen, or click on next to continue. ");

    // decode it: the tone's frequency over about the captured length
    const QString decoded = ProgramDir() + "decoded.raw";
    // mpg123 decodes the MP3 to raw samples forced to mono at 22050 Hz, so the byte count converts
    // straight to seconds. A non-zero exit code fails the test here.
    ASSERT_EQ(QProcess::execute("mpg123", {"-q", "-s", "-m", "-r", "22050", "-O", decoded, mp3}),
              0);
    QFile raw(decoded);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray pcm = raw.readAll();
    // n is the number of decoded samples, at two bytes each.
    const size_t n = size_t(pcm.size() / 2);
    EXPECT_NEAR(n / 22050.0, captured, 0.1);
    int crossings = 0;
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    // The first and last tenth of the samples are left out, so the edges of the stream, where the
    // capture starts and stops and MP3 coding adds padding, do not count. Sign changes between
    // neighbouring samples are counted only in the middle.
    for (size_t i = n / 10; i + 1 < n - n / 10; ++i)
        crossings += (s[i] < 0) != (s[i + 1] < 0);
    // A sine crosses zero twice per period, so the frequency is crossings / 2 / seconds of the
    // middle span. For n = 44100 the span is 44100 − 2·4410 = 35280 samples, or 1.6 s, and 3200
    // crossings give 3200 / 2 / 1.6 = 1000 Hz, inside the ±20 allowed.
    EXPECT_NEAR(crossings / 2.0 / ((n - 2 * (n / 10)) / 22050.0), 1000, 20);
}

TEST_F(RecordingTest, ARetakeUnderATakenNameKeepsTheEarlierFileUntilItIsWhole) {
    MURMELO_REQUIRE_PULSE();
    // An earlier take already holds the name, with an upper-case extension and a short text body.
    Touch(Mp3Dir() + "Welcome.MP3", "the earlier take");
    Open();
    Main->NextBtn0Click();
    Main->SourcePage().FnameEdit->setText("Welcome");
    // The queued answer accepts the "File Exists. Replace?" question, so the recording goes ahead.
    Responder.MessageAnswers = {mrOk};
    Main->imgRecClick();
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_EQ(Responder.Messages[0].Text, "File Exists. Replace?");
    ASSERT_TRUE(Main->SourcePage().Recorder->Recording());
    // One second into the new take, the old file must be unchanged and still listed once.
    Pump(1000);
    // while the new take is said, the earlier one is still there and listed
    QFile earlier(Mp3Dir() + "Welcome.MP3");
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "the earlier take");
    earlier.close();
    EXPECT_EQ(Main->SourcePage().FilesList->findItems("Welcome", Qt::MatchExactly).size(), 1);

    Main->imgStopClick();
    // The name filters lack QDir::CaseSensitive, so "*.mp3" also matches Welcome.MP3. A list
    // holding just that file means there is no second copy under another case and no leftover
    // .part file.
    EXPECT_EQ(QDir(Mp3Dir()).entryList({"*.mp3", "*.part"}, QDir::Files),
              QStringList{"Welcome.MP3"});
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    // The placeholder was 16 bytes, so more than 1000 bytes shows the encoded retake took its
    // place under the original name.
    EXPECT_TRUE(earlier.readAll().size() > 1000) << "the new take replaced it";
    EXPECT_EQ(Main->SourcePage().FilesList->findItems("Welcome", Qt::MatchExactly).size(), 1);
    EXPECT_EQ(Main->SourcePage().FilesList->currentItem()->text(), "Welcome");
}

TEST_F(RecordingTest, AMicrophoneLostMidRecordingIsReportedAndWhatWasSaidKept) {
    MURMELO_REQUIRE_PULSE();
    Open();
    ASSERT_EQ(Main->Session.State().CaptureDevice, 0);
    Main->NextBtn0Click();
    Main->SourcePage().FnameEdit->setText("Cut short");
    Main->imgRecClick();
    ASSERT_TRUE(Responder.Messages.empty()) << Responder.Messages[0].Text.toStdString();
    Pump(1500);
    // pull out the microphone
    ASSERT_EQ(PulseFixture::Global().Pactl("unload-module module-pipe-source"), 0);
    QElapsedTimer waited;
    waited.start();
    // Waits up to 10 s for the report and then separately requires it within 3 s, so a slow report
    // fails the timing check instead of hanging the test.
    while (Responder.Messages.empty() && waited.elapsed() < 10000)
        Pump(50);
    ASSERT_EQ(Responder.Messages.size(), 1u) << "the loss is told";
    EXPECT_EQ(Responder.Messages[0].Kind, TMsgDlgType::mtError);
    EXPECT_TRUE(Responder.Messages[0].Text.startsWith("The recording has stopped: "))
        << Responder.Messages[0].Text.toStdString();
    EXPECT_LT(waited.elapsed(), 3000) << "noticed promptly";
    // A short extra pump lets the ending that follows the message finish before the state checks.
    Pump(200);

    // the recording ended as a Stop would end it: converted, listed, chosen
    EXPECT_FALSE(Main->SourcePage().Recorder->Recording());
    const QString mp3 = Mp3Dir() + "Cut short.mp3";
    ASSERT_TRUE(QFile::exists(mp3));
    EXPECT_FALSE(QFile::exists(Main->Session.State().TempWavName));
    ASSERT_NE(Main->SourcePage().FilesList->currentItem(), nullptr);
    EXPECT_EQ(Main->SourcePage().FilesList->currentItem()->text(), "Cut short");
    EXPECT_TRUE(Main->SourcePage().PlayRadio->isChecked());
    EXPECT_TRUE(Main->SourcePage().FnameEdit->isEnabled());
    // After the loss the page is back in play mode, with Play active and Stop inactive.
    EXPECT_TRUE(Active(Main->SourcePage().imgPlayDisabled));
    EXPECT_FALSE(Active(Main->SourcePage().imgStopDisabled));
    EXPECT_TRUE(Main->SourcePage().NextBtn->isEnabled());

    // what was said before the loss is in it
    const QString decoded = ProgramDir() + "decoded.raw";
    ASSERT_EQ(QProcess::execute("mpg123", {"-q", "-s", "-m", "-r", "22050", "-O", decoded, mp3}),
              0);
    QFile raw(decoded);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // 1.5 s were recorded before the loss. More than 1.2 s of decoded 16-bit mono samples at 22050
    // Hz shows that audio was kept.
    EXPECT_GT(raw.size() / 2 / 22050.0, 1.2);
}

TEST_F(RecordingTest, PlayPauseResumeAndTheEndIsNoticed) {
    MURMELO_REQUIRE_PULSE();
    const QString wav = ProgramDir() + "beep.wav";
    // sox synthesises one second of a 440 Hz sine as 16-bit mono at 22050 Hz, and lame encodes it
    // into the recordings folder, so row 0 below is expected to be this beep.
    ASSERT_EQ(QProcess::execute("sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", wav, "synth",
                                        "1", "sine", "440"}),
              0);
    ASSERT_EQ(QProcess::execute("lame", {"--quiet", wav, Mp3Dir() + "beep.mp3"}), 0);
    Open();
    // Play mode is chosen first, and then the click handler opens the selected file in the player.
    Main->SourcePage().PlayRadio->click();
    Main->SourcePage().FilesList->setCurrentRow(0);
    Main->FilesListClick();
    ASSERT_TRUE(Main->SourcePage().Player->IsOpen());

    // While playing, Pause and Stop are active, moving on and importing are blocked, and Finish
    // stays available.
    Main->imgPlayClick();
    EXPECT_TRUE(Main->Session.State().Playing);
    EXPECT_TRUE(Active(Main->SourcePage().imgPauseDisabled) &&
                Active(Main->SourcePage().imgStopDisabled));
    EXPECT_FALSE(Main->SourcePage().NextBtn->isEnabled());
    EXPECT_FALSE(Main->SourcePage().ImportBtn->isEnabled());
    EXPECT_TRUE(Main->SourcePage().FinishBtn->isEnabled());
    Pump(300);
    Main->imgPauseClick();
    EXPECT_TRUE(Main->Session.State().Paused);
    EXPECT_TRUE(Active(Main->SourcePage().imgPlayDisabled) &&
                Active(Main->SourcePage().imgPauseDisabled));
    // Records the position at the moment of pausing, which must not move during the 700 ms that
    // follow.
    const qint64 held = Main->SourcePage().Player->Position();
    Pump(700); // paused: the end timer must not take it for the end
    // Pausing keeps the session in its playing state, and only Paused marks the difference.
    EXPECT_TRUE(Main->Session.State().Playing);
    EXPECT_EQ(Main->SourcePage().Player->Position(), held);
    EXPECT_FALSE(Main->SourcePage().NextBtn->isEnabled());
    // A second Pause click resumes, and the player reports playing again.
    Main->imgPauseClick();
    EXPECT_FALSE(Main->Session.State().Paused);
    EXPECT_EQ(Main->SourcePage().Player->Mode(), TMPModes::mpPlaying);

    // play to the end: within half a second of the player stopping, the
    // wizard is back to "play" with its buttons
    QElapsedTimer total, sinceEnd;
    total.start();
    // sinceEnd starts the first time the player itself reports stopped. The loop ends when the
    // session notices the end, or after 15 s, so sinceEnd measures how late the window noticed.
    while (Main->Session.State().Playing && total.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!sinceEnd.isValid() && Main->SourcePage().Player->Mode() == TMPModes::mpStopped)
            sinceEnd.start();
    }
    ASSERT_FALSE(Main->Session.State().Playing) << "the end of playback was never noticed";
    ASSERT_TRUE(sinceEnd.isValid());
    EXPECT_LE(sinceEnd.elapsed(), 750); // one 500 ms tick, with room for a loaded machine
    EXPECT_TRUE(Active(Main->SourcePage().imgPlayDisabled));
    EXPECT_FALSE(Active(Main->SourcePage().imgStopDisabled));
    EXPECT_TRUE(Main->SourcePage().NextBtn->isEnabled());
    // Reaching the end normally raises no message.
    EXPECT_TRUE(Responder.Messages.empty());
}

} // namespace

// Runs the tests under a QApplication through the sound-server fixture's runner, with the settings
// given here.
int main(int argc, char** argv) {
    return murmelo::test::RunTestsWithPulse<QApplication>(argc, argv, {22050, 1, 1000, 0.5});
}
