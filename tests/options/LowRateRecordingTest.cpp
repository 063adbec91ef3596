// The recording format chosen in the options dialog is the one a new
// recording is made in: 16 kbit/s, OK, record a tone, and the MP3 is 11025 Hz.

#include "PulseFixture.h"
#include "WindowTestSupport.h"

#include "audio/MPEGaudio.h"
#include "options/OptionsUnit.h"
#include "ui/AlertForms.h"
#include "shell/MainUnit1.h"
#include "shell/PeerWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Main is deleted in TearDown, so it is freed even when an ASSERT ends the test early.
class LowRateRecordingTest : public WindowTest {
  protected:
    void TearDown() override {
        delete Main;
        WindowTest::TearDown();
    }
    TMainForm1* Main = nullptr;
};

TEST_F(LowRateRecordingTest, SixteenKbitPerSecondRecordsAt11025Hz) {
    MURMELO_REQUIRE_PULSE();
    Main = new TMainForm1;
    MakePeerWindows(*Main);
    Main->show();
    // The starting rate must be 22050, so the later 11025 can only come from the dialog.
    ASSERT_EQ(Main->Session.State().SampleRate, 22050);

    bool switched = false;
    Responder.AlertActions.push_back([&](QDialog* d) {
        auto* f = static_cast<TOptionsForm*>(d);
        const int i = f->bitRateCombo->findText("16");
        f->bitRateCombo->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
        // emitted by hand to run the dialog's reaction to 16 kbit/s.
        emit f->bitRateCombo->activated(i);
        switched = f->hz11025Radio->isChecked();
        f->OKBtn[1]->click();
        return f->result();
    });
    Main->SourcePage().RecOptionsBtn->click();
    EXPECT_TRUE(switched) << "16 kbit/s switched the dialog to 11025 Hz";
    ASSERT_EQ(Main->Session.State().SampleRate, 11025);
    ASSERT_EQ(Main->Session.State().BitRate, 16);

    Main->NextBtn0Click();
    Main->SourcePage().FnameEdit->setText("Low rate");
    Main->imgRecClick();
    ASSERT_TRUE(Responder.Messages.empty()) << Responder.Messages[0].Text.toStdString();
    QElapsedTimer t;
    t.start();
    // Records for about 1.5 seconds while events keep being processed, so the recording is fed.
    while (t.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Main->imgStopClick();

    const QString mp3 = Mp3Dir() + "Low rate.mp3";
    ASSERT_TRUE(QFile::exists(mp3));
    TMPEGaudio reader;
    ASSERT_TRUE(reader.ScanFile(mp3));
    EXPECT_EQ(reader.SampleRate(), 11025);
    // the average over the file; its first frame carries the encoder's tag
    EXPECT_NEAR(reader.AudioBitRate(), 16, 2);

    // and it holds the tone, about as long as it was recorded
    const QString decoded = ProgramDir() + "decoded.raw";
    ASSERT_EQ(QProcess::execute("mpg123", {"-q", "-s", "-m", "-O", decoded, mp3}), 0);
    QFile raw(decoded);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray pcm = raw.readAll();
    // mpg123 writes raw 16-bit mono samples, so two bytes make one sample.
    const size_t n = size_t(pcm.size() / 2);
    EXPECT_NEAR(n / 11025.0, 1.5, 0.5);
    int crossings = 0;
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    // Skips a tenth at each end so the start and stop of the recording don't count.
    for (size_t i = n / 10; i + 1 < n - n / 10; ++i)
        crossings += (s[i] < 0) != (s[i + 1] < 0);
    // A sine wave crosses zero twice per cycle, so the crossings halved and divided by the seconds
    // counted give the tone's frequency. For example, 1200 seconds' worth over 1.2 s is 2400
    // crossings, which gives 1000 Hz.
    EXPECT_NEAR(crossings / 2.0 / ((n - 2 * (n / 10)) / 11025.0), 1000, 30);
}

} // namespace

int main(int argc, char** argv) {
    return murmelo::test::RunTestsWithPulse<QApplication>(argc, argv, {22050, 1, 1000, 0.5});
}
