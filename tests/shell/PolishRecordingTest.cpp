// The "Polish the sound" box on a real recording: espeak-ng's words (at
// -30 dBFS, two seconds of room before and after) are said into the private
// sound server's microphone while the main window records; the MP3 that Stop
// makes is measured with ffmpeg.

#include "PulseFixture.h"
#include "SpeechTake.h"
#include "WindowTestSupport.h"

#include "audio/MP3export.h"
#include "ui/AlertForms.h"
#include "shell/MainUnit1.h"
#include "shell/PeerWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace murmelo::test;

namespace {

// The sample rate is shared by the sound server set up in main, by the takes spoken into it and by
// the decoding of the results.
constexpr int kRate = 22050;

// Keeps the event loop running for `ms`, in slices of at most 5 ms, so timers and audio keep
// working while the test waits.
void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class PolishRecordingTest : public WindowTest {
  protected:
    void TearDown() override {
        delete Main;
        WindowTest::TearDown();
    }
    // Opens on step 1, where the recording controls are.
    void Open() {
        Main = new TMainForm1;
        MakePeerWindows(*Main);
        Main->show();
        Main->NextBtn0Click();
    }
    // Records the take as said into the microphone; with `keepWav` the WAV
    // file is copied there before Stop converts it.
    void Record(const QString& name, const std::vector<int16_t>& take,
                const QString& keepWav = {}) {
        Main->SourcePage().FnameEdit->setText(name);
        // Any message means the recording did not start; the first one is printed.
        Main->imgRecClick();
        ASSERT_TRUE(Responder.Messages.empty()) << Responder.Messages[0].Text.toStdString();
        // The 300 ms head start lets recording run before the take is played.
        Pump(300);
        PulseFixture::Global().Play(take);
        QElapsedTimer t;
        t.start();
        // Waits for playback to end, but no longer than 60 s.
        while (PulseFixture::Global().Playing() && t.elapsed() < 60000)
            Pump(50);
        // A 400 ms tail lets the last of the sound reach the recorder.
        Pump(400);
        if (!keepWav.isEmpty()) {
            // Recording is stopped first so the WAV is complete when it is copied. imgStopClick
            // then does the conversion.
            Main->StopDSPRecord();
            ASSERT_TRUE(QFile::copy(Main->Session.State().TempWavName, keepWav));
        }
        Main->imgStopClick();
    }
    TMainForm1* Main = nullptr;
};

TEST_F(PolishRecordingTest, TheBoxGoesWithANewRecordingsName) {
    Open();
    // The box is shown in recording mode and hidden in play mode.
    EXPECT_TRUE(Main->SourcePage().PolishCheck->isVisibleTo(Main->SourcePage().sourceGroup));
    EXPECT_FALSE(Main->SourcePage().PolishCheck->isChecked()) << "off unless the user ticks it";
    EXPECT_FALSE(Main->SourcePage().PolishCheck->toolTip().isEmpty());
    Main->PlayRadioClick();
    EXPECT_FALSE(Main->SourcePage().PolishCheck->isVisibleTo(Main->SourcePage().sourceGroup))
        << "the list takes its place";
    Main->RecRadioClick();
    EXPECT_TRUE(Main->SourcePage().PolishCheck->isVisibleTo(Main->SourcePage().sourceGroup));
    Main->SourcePage().PolishCheck->click();
    EXPECT_TRUE(Main->Session.State().Polish);
    Main->SourcePage().PolishCheck->click();
    EXPECT_FALSE(Main->Session.State().Polish);
}

TEST_F(PolishRecordingTest, ATickedTakeComesOutTrimmedAtWebLoudness) {
    MURMELO_REQUIRE_PULSE();
    if (!HaveTools({"espeak-ng", "sox", "ffmpeg"}))
        GTEST_SKIP() << "needs espeak-ng, sox and ffmpeg";
    QTemporaryDir dir;
    const SpeechTake take = MakeSpeechTake(dir.path(), kRate, 1);
    ASSERT_FALSE(take.Take.empty());
    Open();
    Main->SourcePage().PolishCheck->click();
    Record("Polished", take.Take);
    // No message appears when speech was found.
    EXPECT_TRUE(Responder.Messages.empty()) << "speech was found, nothing to tell";
    ASSERT_EQ(Responder.Alerts.size(), 1u);
    const QString mp3 = Mp3Dir() + "Polished.mp3";
    ASSERT_TRUE(QFile::exists(mp3));
    // The temporary WAV is removed once the MP3 has been made.
    EXPECT_FALSE(QFile::exists(Main->Session.State().TempWavName));

    const Loudness out = MeasureWithFfmpeg(mp3);
    ASSERT_TRUE(out.Ok);
    // The output must be within 1 LU of −16 LUFS, with a true peak at or below −1 dBTP.
    EXPECT_NEAR(out.Integrated, -16, 1);
    EXPECT_LE(out.TruePeak, -1.0);
    const std::vector<int16_t> decoded = DecodeWithFfmpeg(mp3, dir.filePath("d.raw"));
    const double seconds = double(decoded.size()) / kRate;
    // The length is close to the speech alone, so the silence before and after was trimmed.
    EXPECT_NEAR(seconds, take.SpeechSeconds, 0.6);
    // Cuts the spoken part out of the take by skipping the lead-in samples.
    const std::size_t lead = std::size_t(take.LeadSeconds * kRate);
    const std::vector<int16_t> said(take.Take.begin() + std::ptrdiff_t(lead),
                                    take.Take.begin() + std::ptrdiff_t(lead + take.Speech.size()));
    const Placement at = PlaceSpeech(said, decoded, kRate, 1);
    EXPECT_GT(at.Match, 0.9) << "the whole speech is in the recording";
    // Offset is in hundredths of a second; the speech must start about 0.25 s into the file.
    EXPECT_NEAR(at.Offset / 100.0, 0.25, 0.1);
    std::printf("[ figures  ] recorded: %.1f LUFS, true peak %.1f dBTP, speech %.3f s, "
                "recording %.3f s, speech at %.2f s (match %.3f)\n",
                out.Integrated, out.TruePeak, take.SpeechSeconds, seconds, at.Offset / 100.0,
                at.Match);
}

TEST_F(PolishRecordingTest, ARoomWithoutSpeechIsKeptWholeAndTheUserTold) {
    MURMELO_REQUIRE_PULSE();
    if (!HaveTools({"espeak-ng", "sox"}))
        GTEST_SKIP() << "needs espeak-ng and sox";
    QTemporaryDir dir;
    // The extra argument makes a take with no speech in it.
    const SpeechTake take = MakeSpeechTake(dir.path(), kRate, 1, true);
    ASSERT_FALSE(take.Take.empty());
    Open();
    Main->SourcePage().PolishCheck->click();
    const QString wav = dir.filePath("take.wav");
    Record("Room", take.Take, wav);
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_EQ(Responder.Messages[0].Kind, TMsgDlgType::mtInformation);
    EXPECT_EQ(Responder.Messages[0].Text, "No speech was found in this recording, so it was kept "
                                          "whole and as loud as it was recorded.");
    ASSERT_EQ(Responder.Alerts.size(), 1u) << "and the recording is complete as ever";
    // kept whole: exactly what an unpolished conversion of the take makes
    const QString plain = dir.filePath("plain.mp3");
    // The same WAV converted with no polishing is the reference for "kept whole".
    ConvertToMp3(wav, plain, {kRate, 1, Main->Session.State().BitRate, 1}, {});
    // The result must match the unpolished conversion byte for byte.
    EXPECT_TRUE(ReadAll(Mp3Dir() + "Room.mp3") == ReadAll(plain));
}

TEST_F(PolishRecordingTest, UntickedTheRecordingIsConvertedAsAlways) {
    MURMELO_REQUIRE_PULSE();
    if (!HaveTools({"espeak-ng", "sox"}))
        GTEST_SKIP() << "needs espeak-ng and sox";
    QTemporaryDir dir;
    const SpeechTake take = MakeSpeechTake(dir.path(), kRate, 1);
    ASSERT_FALSE(take.Take.empty());
    Open();
    // The box starts unticked.
    ASSERT_FALSE(Main->Session.State().Polish);
    const QString wav = dir.filePath("take.wav");
    Record("As said", take.Take, wav);
    EXPECT_TRUE(Responder.Messages.empty());
    const QString plain = dir.filePath("plain.mp3");
    ConvertToMp3(wav, plain, {kRate, 1, Main->Session.State().BitRate, 1}, {});
    const QByteArray made = ReadAll(Mp3Dir() + "As said.mp3");
    EXPECT_FALSE(made.isEmpty());
    EXPECT_TRUE(made == ReadAll(plain)) << "byte for byte the unpolished conversion";
}

} // namespace

// Every test runs against the private sound server, which is set up at the shared sample rate.
int main(int argc, char** argv) {
    // the microphone hears nothing until a test says something into it
    return RunTestsWithPulse<QApplication>(argc, argv, {kRate, 1, 0, 0.5});
}
