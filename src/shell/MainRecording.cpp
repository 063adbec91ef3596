// Step 1's recording and playback: the Rec / Stop / Play / Pause buttons,
// capture into the temporary WAV file, the level bars, and the conversion
// of a finished recording into an MP3 file.

#include "audio/DspRecorder.h"
#include "audio/LevelChart.h"
#include "audio/LevelMeter.h"
#include "audio/MP3Player.h"
#include "audio/MP3export.h"
#include "audio/SoundCapture.h"
#include "ui/AlertForms.h"
#include "shell/MainUnit1.h"
#include "ui/Widgets.h"
#include "web/PublishedFiles.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>
#include <system_error>

void TMainForm1::CreateAudio() {
    Levels = std::make_unique<TLevelMeter>();
    Player = std::make_unique<TMP3Player>();
    TDspRecorder::Hooks hooks;
    // the platform's own errors go to the standard error box
    hooks.ShowError = [this](const QString& text) { ShowException(text); };
    hooks.ShowMessage = [](const QString& text) {
        MessageDlgPos(text, TMsgDlgType::mtCustom, mbOK, -1, -1);
    };
    hooks.OnData = [this](const char* data, int count) { Levels->FeedSpectrum(data, count); };
    hooks.SetSpectrumSize = [this](int rate) { Levels->SetSpectrumSize(rate, State.Channels); };
    hooks.CaptureLost = [this](const QString& why) { RecordingLost(why); };
    Recorder = std::make_unique<TDspRecorder>(
        CaptureFactory ? CaptureFactory : TDspRecorder::BackendFactory(CreateDefaultCaptureBackend),
        std::move(hooks));
    Levels->ResetLevels();
    State.CaptureDevice = Recorder->CaptureDevice;
    connect(Timer1, &QTimer::timeout, this, &TMainForm1::Timer1Timer);
    connect(Player.get(), &TMP3Player::PlaybackFinished, this, &TMainForm1::PlayerFinished);
    connect(Source->imgRec, &TImageButton::clicked, this, &TMainForm1::imgRecClick);
    connect(Source->imgStop, &TImageButton::clicked, this, &TMainForm1::imgStopClick);
    connect(Source->imgPlay, &TImageButton::clicked, this, &TMainForm1::imgPlayClick);
    connect(Source->imgPause, &TImageButton::clicked, this, &TMainForm1::imgPauseClick);
    Timer1->start();
}

void TMainForm1::ReleaseAudio() {
    StopDSPRecord();
    Timer1->stop();
    Recorder.reset();
    Levels.reset();
}

void TMainForm1::ShowException(const QString& text) {
    MessageDlgPos(text, TMsgDlgType::mtError, mbOK, -1, -1, this);
}

bool TMainForm1::PlayerDo(const std::function<void()>& op) {
    if (!Player)
        return false;
    try {
        op();
        return true;
    } catch (const TMediaPlayerError& e) {
        ShowException(e.Text);
    } catch (const std::exception& e) {
        ShowException(QString::fromStdString(e.what()));
    }
    return false;
}

bool TMainForm1::PlayerPlaying() const {
    return Player && Player->Mode() == TMPModes::mpPlaying;
}

void TMainForm1::SetRadiosEnabled(bool enabled) {
    Source->SetRadiosEnabled(enabled);
}

void TMainForm1::StartDSPRecord() {
    if (!Recorder)
        return;
    Recorder->TempWavName = State.TempWavName;
    Recorder->SampleRate = State.SampleRate;
    Recorder->SampleBits = State.SampleBits;
    Recorder->Channels = State.Channels;
    Recorder->UnsupportedFormatText = Msg("MainFormUnsuppFormatDlg");
    Recorder->IncompleteFileText = Msg("MainRecWavIncompleteDlg");
    Recorder->WaveTexts.SizeLimit = Msg("MainRecWavLimitDlg");
    Recorder->WaveTexts.ShortWrite = Msg("MainRecWavShortWriteDlg");
    Recorder->StartDSPRecord();
}

void TMainForm1::StopDSPRecord() {
    if (Recorder)
        Recorder->StopDSPRecord();
}

void TMainForm1::imgRecClick() {
    SetRadiosEnabled(false);
    Source->MP3Progress->setValue(0);
    const TGuardAnswer answer = Session.Library.CanRecord(Source->FnameEdit->text());
    if (Refused(answer)) {
        SetRadiosEnabled(true);
        return;
    }
    State.RecFileName = Session.Library.FileOf(Source->FnameEdit->text());
    if (answer.Kind == TGuardAnswer::Confirm &&
        ShowMessage(TextOf(answer), int(TMsgDlgType::mtWarning), mbOK | mbCancel) != mrOk) {
        SetRadiosEnabled(true);
        return;
    }
    // An earlier recording under this name stays until the new take has been
    // converted whole; only then does it replace it.
    Session.Transport.Rec();
    ShowTransport();
    DisableButtons();
    // the name stays what it is until the recording has been converted
    Source->FnameEdit->setEnabled(false);
    if (PlayerPlaying())
        PlayerDo([this] { Player->Stop(); });
    Player->Close(); // no MP3 file stays open while recording
    StartDSPRecord();
}

void TMainForm1::imgStopClick() {
    if (Session.Transport.Stop() == TTransport::TStopped::Playback) {
        SetRadiosEnabled(true);
        EnableButtons();
        PlayerDo([this] {
            Player->Stop();
            Player->Rewind();
        });
        ShowTransport();
    } else {
        // The conversion lets the window work on; the names it uses are the
        // ones the recording was made under, whatever is typed meanwhile.
        const QString wavName = State.TempWavName;
        const QString mp3Name = State.RecFileName;
        StopDSPRecord();
        ShowTransport();
        if (!ConvertRecording(wavName, mp3Name))
            return;
    }
    Source->Chart1->Clear();
    Source->Chart2->Clear();
}

bool TMainForm1::ConvertRecording(const QString& wavName, const QString& mp3Name) {
    // name box and source choice stay locked until the conversion is over
    SetRadiosEnabled(false);
    Source->FnameEdit->setEnabled(false);
    auto unlock = [this] {
        SetRadiosEnabled(true);
        Source->FnameEdit->setEnabled(true);
        EnableButtons();
    };
    // an earlier recording of this name is kept whatever goes wrong, and the
    // user is told so
    const bool replacing = QFileInfo::exists(mp3Name);
    const QString base = QFileInfo(mp3Name).completeBaseName();
    const QString kept = replacing ? QStringLiteral("\r\n\r\n") + Msg("MainRecOldKeptDlg").arg(base)
                                   : QString();
    if (!QFileInfo::exists(wavName)) {
        unlock();
        QString text = Msg("MainFormRecProblemDlg0") + Msg("MainFormRecProblemDlg1");
        if (!QDir(State.Mp3Folder).exists())
            text += QStringLiteral("\r\n\r\n") + Msg("MainFormMp3DirNotExistsDlg");
        ShowMessage(text + kept, int(TMsgDlgType::mtError), mbOK);
        Session.Transport.NothingRecorded();
        ShowTransport();
        return false;
    }
    // The take is converted beside its final name and replaces the earlier
    // file in one step once it is whole.
    const QString part = mp3Name + QStringLiteral(".part");
    QString failure;
    // Polishing is decided when the take is converted, as the box is then.
    const TPolishSettings polish = PolishSettingsFor(State.BitRate);
    bool noSpeech = false;
    try {
        ConvertToMp3(wavName, part,
                     {State.SampleRate, State.Channels, State.BitRate, State.MpegVersion},
                     {[this](int v) { Source->MP3Progress->setValue(v); },
                      [] { QCoreApplication::processEvents(); }},
                     State.Polish ? &polish : nullptr,
                     [&noSpeech](const TPolishReport& r) { noSpeech = !r.SpeechFound; });
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(part).toStdString(),
                                QFile::encodeName(mp3Name).toStdString(), ec);
        if (ec)
            failure = QString::fromLocal8Bit(ec.message().c_str());
    } catch (const TMp3ExportError& e) {
        failure = e.text();
    }
    if (!failure.isEmpty()) {
        QFile::remove(part);
        unlock();
        // the WAV file stays, so the recording can still be converted
        ShowException(failure + kept);
        return false;
    }
    unlock();
    QFile::remove(wavName);
    if (Source->FilesList->findItems(base, Qt::MatchExactly).isEmpty())
        AddSortedEntry(Source->FilesList, base);
    const auto found = Source->FilesList->findItems(base, Qt::MatchExactly);
    if (!found.isEmpty())
        Source->FilesList->setCurrentItem(found.first());
    if (replacing) {
        // the published set and its upload were made from the earlier take
        Session.PublishedOutdated();
        Generate->GenerateProgress->setValue(0);
    }
    PlayRadioClick();
    Source->PlayRadio->setChecked(true);
    if (noSpeech)
        ShowMessage(Msg("MainPolishNoSpeechDlg"), int(TMsgDlgType::mtInformation), mbOK);
    if (Peers.MessageForm)
        ShowAlert(Peers.MessageForm, State.AlertRecordingComplete, Msg("MainFormRecCompleteDlg"),
                  this);
    return true;
}

void TMainForm1::PolishCheckClick() {
    State.Polish = Source->PolishCheck->isChecked();
}

void TMainForm1::RecordingLost(const QString& why) {
    // The recorder has ended the capture and completed the WAV file; say why,
    // then keep what was said as Stop would.
    ShowMessage(Msg("MainRecLostDlg").arg(why), int(TMsgDlgType::mtError), mbOK);
    if (Session.Transport.Lost())
        imgStopClick();
}

void TMainForm1::imgPlayClick() {
    DisableButtons();
    // playing before the player starts, so an end it reports at once is seen
    Session.Transport.Play();
    ShowTransport();
    PlayerDo([this] { Player->Play(); });
}

void TMainForm1::imgPauseClick() {
    switch (Session.Transport.Pause()) {
    case TTransport::TPaused::Ignored:
        return;
    case TTransport::TPaused::Resumed:
        DisableButtons();
        PlayerDo([this] { Player->Play(); });
        break;
    case TTransport::TPaused::Paused:
        PlayerDo([this] { Player->Stop(); }); // keeps the position
        break;
    }
    ShowTransport();
}

void TMainForm1::PlayerFinished() {
    // the buttons go back to the stopped look, as Stop would leave them
    if (Session.Transport.Finished())
        imgStopClick();
}

void TMainForm1::Timer1Timer() {
    if (!Levels)
        return;
    if (Levels->Timer1Timer(Recorder && Recorder->Recording())) {
        Source->Chart1->SetBarValues(Levels->LeftBars());
        Source->Chart2->SetBarValues(Levels->RightBars());
    }
}

void TMainForm1::ShowPlayerBtns(const QString& appearance) {
    // a name the windows do not know changes nothing
    if (const auto look = LookNamed(appearance)) {
        Session.Transport.Show(*look);
        ShowTransport();
    }
}

void TMainForm1::ShowTransport() {
    Source->ShowTransport(ButtonsOf(Session.Transport.Look()));
}
