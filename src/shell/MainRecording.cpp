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
    connect(Timer2, &QTimer::timeout, this, &TMainForm1::Timer2Timer);
    connect(imgRec, &TImageButton::clicked, this, &TMainForm1::imgRecClick);
    connect(imgStop, &TImageButton::clicked, this, &TMainForm1::imgStopClick);
    connect(imgPlay, &TImageButton::clicked, this, &TMainForm1::imgPlayClick);
    connect(imgPause, &TImageButton::clicked, this, &TMainForm1::imgPauseClick);
    Timer1->start();
    Timer2->start();
}

void TMainForm1::ReleaseAudio() {
    StopDSPRecord();
    Timer1->stop();
    Timer2->stop();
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
    PlayRadio->setEnabled(enabled);
    RecRadio->setEnabled(enabled);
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
    State.Playing = false;
    SetRadiosEnabled(false);
    MP3Progress->setValue(0);
    if (State.CaptureDevice == -1) {
        ShowMessage(Msg("MainFormNotWaveDlg"), int(TMsgDlgType::mtError), mbOK);
        SetRadiosEnabled(true);
        return;
    }
    if (FnameEdit->text().trimmed().isEmpty()) {
        ShowMessage(Msg("MainFormProvideFileNameDlg"), int(TMsgDlgType::mtError), mbOK);
        SetRadiosEnabled(true);
        return;
    }
    if (const QString refusal = NameRefusal(FnameEdit->text()); !refusal.isEmpty()) {
        ShowMessage(refusal, int(TMsgDlgType::mtError), mbOK);
        SetRadiosEnabled(true);
        return;
    }
    // The name may have been typed before the file appeared (or in another
    // letter case of its extension): look again now.
    State.RecFileName = Mp3FileOf(State.Mp3Folder, FnameEdit->text());
    if (QFileInfo::exists(State.RecFileName) &&
        ShowMessage(Msg("MainFormFileExistsReplaceDlg"), int(TMsgDlgType::mtWarning),
                    mbOK | mbCancel) != mrOk) {
        SetRadiosEnabled(true);
        return;
    }
    // An earlier recording under this name stays until the new take has been
    // converted whole; only then does it replace it.
    ShowPlayerBtns(QStringLiteral("recording"));
    DisableButtons();
    // the name stays what it is until the recording has been converted
    FnameEdit->setEnabled(false);
    State.Paused = false;
    if (PlayerPlaying())
        PlayerDo([this] { Player->Stop(); });
    Player->Close(); // no MP3 file stays open while recording
    State.SourceMode = QStringLiteral("rec");
    ShowPlayerBtns(QStringLiteral("recording"));
    StartDSPRecord();
}

void TMainForm1::imgStopClick() {
    State.Paused = false;
    if (State.SourceMode == QLatin1String("play") || State.Playing) {
        SetRadiosEnabled(true);
        EnableButtons();
        State.Playing = false;
        PlayerDo([this] {
            Player->Stop();
            Player->Rewind();
        });
        ShowPlayerBtns(QStringLiteral("play"));
    } else {
        // The conversion lets the window work on; the names it uses are the
        // ones the recording was made under, whatever is typed meanwhile.
        const QString wavName = State.TempWavName;
        const QString mp3Name = State.RecFileName;
        StopDSPRecord();
        ShowPlayerBtns(QStringLiteral("play"));
        if (!ConvertRecording(wavName, mp3Name))
            return;
    }
    Chart1->Clear();
    Chart2->Clear();
}

bool TMainForm1::ConvertRecording(const QString& wavName, const QString& mp3Name) {
    // name box and source choice stay locked until the conversion is over
    SetRadiosEnabled(false);
    FnameEdit->setEnabled(false);
    auto unlock = [this] {
        SetRadiosEnabled(true);
        FnameEdit->setEnabled(true);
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
        ShowPlayerBtns(QStringLiteral("none"));
        return false;
    }
    // The take is converted beside its final name and replaces the earlier
    // file in one step once it is whole.
    const QString part = mp3Name + QStringLiteral(".part");
    QString failure;
    // Polishing is decided when the take is converted, as the box is then.
    const TPolishSettings polish;
    bool noSpeech = false;
    try {
        ConvertToMp3(wavName, part,
                     {State.SampleRate, State.Channels, State.BitRate, State.MpegVersion},
                     {[this](int v) { MP3Progress->setValue(v); },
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
    if (FilesList->findItems(base, Qt::MatchExactly).isEmpty())
        AddSortedEntry(FilesList, base);
    const auto found = FilesList->findItems(base, Qt::MatchExactly);
    if (!found.isEmpty())
        FilesList->setCurrentItem(found.first());
    if (replacing) {
        // the published set and its upload were made from the earlier take
        State.Generated = false;
        GenerateProgress->setValue(0);
        SetUploadOk(false);
    }
    PlayRadioClick();
    PlayRadio->setChecked(true);
    if (noSpeech)
        ShowMessage(Msg("MainPolishNoSpeechDlg"), int(TMsgDlgType::mtInformation), mbOK);
    if (Peers.MessageForm)
        ShowAlert(Peers.MessageForm, State.AlertRecordingComplete, Msg("MainFormRecCompleteDlg"),
                  this);
    return true;
}

void TMainForm1::PolishCheckClick() {
    State.Polish = PolishCheck->isChecked();
}

void TMainForm1::RecordingLost(const QString& why) {
    // The recorder has ended the capture and completed the WAV file; say why,
    // then keep what was said as Stop would.
    ShowMessage(Msg("MainRecLostDlg").arg(why), int(TMsgDlgType::mtError), mbOK);
    if (State.SourceMode == QLatin1String("rec") && !State.Playing)
        imgStopClick();
}

void TMainForm1::imgPlayClick() {
    State.Paused = false;
    DisableButtons();
    ShowPlayerBtns(QStringLiteral("playing"));
    PlayerDo([this] { Player->Play(); });
    State.Playing = true;
}

void TMainForm1::imgPauseClick() {
    if (!State.Playing)
        return;
    if (State.Paused) {
        State.Paused = false;
        DisableButtons();
        PlayerDo([this] { Player->Play(); });
        ShowPlayerBtns(QStringLiteral("playing"));
    } else {
        State.Paused = true;
        PlayerDo([this] { Player->Stop(); }); // keeps the position
        ShowPlayerBtns(QStringLiteral("pause"));
    }
}

void TMainForm1::Timer2Timer() {
    if (Player && Player->Mode() == TMPModes::mpStopped && !State.Paused && State.Playing)
        imgStopClick();
}

void TMainForm1::Timer1Timer() {
    if (!Levels)
        return;
    if (Levels->Timer1Timer(Recorder && Recorder->Recording())) {
        Chart1->SetBarValues(Levels->LeftBars());
        Chart2->SetBarValues(Levels->RightBars());
    }
}

void TMainForm1::ShowPlayerBtns(const QString& appearance) {
    // Play, Pause, Stop, Rec: which are active in each appearance
    struct Row {
        const char* Name;
        bool Active[4];
    };
    static const Row kTable[] = {
        {"none", {false, false, false, false}},     {"rec", {false, false, false, true}},
        {"recording", {false, false, true, false}}, {"play", {true, false, false, false}},
        {"playing", {false, true, true, false}},    {"pause", {true, true, true, false}},
        {"play-rec", {true, false, false, true}},
    };
    const Row* row = nullptr;
    for (const Row& r : kTable)
        if (appearance == QLatin1String(r.Name))
            row = &r;
    if (!row)
        return;
    TImageButton* imgs[4] = {imgPlay, imgPause, imgStop, imgRec};
    QLabel* twins[4] = {imgPlayDisabled, imgPauseDisabled, imgStopDisabled, imgRecDisabled};
    TEffectLabel* caps[4] = {PlayLabel, PauseLabel, StopLabel, RecLabel};
    for (int i = 0; i < 4; ++i) {
        twins[i]->setVisible(!row->Active[i]);
        // a covered button is out of the keyboard's reach as well
        imgs[i]->setEnabled(row->Active[i]);
        caps[i]->setStyle3D(row->Active[i] ? TEffectLabel::tdExtrude : TEffectLabel::tdSunken);
    }
}
