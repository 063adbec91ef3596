// Step 1's recording and playback: the Rec / Stop / Play / Pause buttons,
// capture into the temporary WAV file, the level bars, and the conversion
// of a finished recording into an MP3 file.

#include "audio/DspRecorder.h"
#include "audio/LevelChart.h"
#include "audio/LevelMeter.h"
#include "audio/MP3Player.h"
#include "audio/MP3export.h"
#include "audio/SoundCapture.h"
#include "core/PublishedFiles.h"
#include "core/WizardSession.h"
#include "shell/Pages.h"
#include "ui/AlertForms.h"
#include "ui/Widgets.h"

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

TSourcePage::~TSourcePage() = default;

void TSourcePage::CreateAudio(const CaptureBackendFactory& capture) {
    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    Levels = std::make_unique<TLevelMeter>();
    Player = std::make_unique<TMP3Player>();
    TDspRecorder::Hooks hooks;
    // the platform's own errors go to the standard error box
    hooks.ShowError = [this](const QString& text) { ShowException(text); };
    hooks.ShowMessage = [](const QString& text) {
        MessageDlgPos(text, TMsgDlgType::mtCustom, mbOK, -1, -1);
    };
    hooks.OnData = [this](const char* data, int count) { Levels->FeedSpectrum(data, count); };
    hooks.SetSpectrumSize = [this](int rate) { Levels->SetSpectrumSize(rate, State->Channels); };
    hooks.CaptureLost = [this](const QString& why) { RecordingLost(why); };
    Recorder = std::make_unique<TDspRecorder>(
        capture ? capture : TDspRecorder::BackendFactory(CreateDefaultCaptureBackend),
        std::move(hooks));
    Levels->ResetLevels();
    Session->SetCaptureDevice(Recorder->CaptureDevice);
    connect(Timer1, &QTimer::timeout, this, &TSourcePage::Timer1Timer);
    connect(Player.get(), &TMP3Player::PlaybackFinished, this, &TSourcePage::PlayerFinished);
    connect(imgRec, &TImageButton::clicked, this, &TSourcePage::imgRecClick);
    connect(imgStop, &TImageButton::clicked, this, &TSourcePage::imgStopClick);
    connect(imgPlay, &TImageButton::clicked, this, &TSourcePage::imgPlayClick);
    connect(imgPause, &TImageButton::clicked, this, &TSourcePage::imgPauseClick);
    Timer1->start();
}

void TSourcePage::ReleaseAudio() {
    StopDSPRecord();
    Timer1->stop();
    Recorder.reset();
    Levels.reset();
}

bool TSourcePage::PlayerDo(const std::function<void()>& op) {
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

bool TSourcePage::PlayerPlaying() const {
    return Player && Player->Mode() == TMPModes::mpPlaying;
}

void TSourcePage::StartDSPRecord() {
    if (!Recorder)
        return;
    Recorder->TempWavName = State->TempWavName;
    Recorder->SampleRate = State->SampleRate;
    Recorder->SampleBits = State->SampleBits;
    Recorder->Channels = State->Channels;
    Recorder->UnsupportedFormatText = Msg("MainFormUnsuppFormatDlg");
    Recorder->IncompleteFileText = Msg("MainRecWavIncompleteDlg");
    Recorder->WaveTexts.SizeLimit = Msg("MainRecWavLimitDlg");
    Recorder->WaveTexts.ShortWrite = Msg("MainRecWavShortWriteDlg");
    Recorder->StartDSPRecord();
}

void TSourcePage::StopDSPRecord() {
    if (Recorder)
        Recorder->StopDSPRecord();
}

void TSourcePage::imgRecClick() {
    SetRadiosEnabled(false);
    MP3Progress->setValue(0);
    const TGuardAnswer answer = Session->Library.CanRecord(FnameEdit->text());
    if (Refused(answer)) {
        SetRadiosEnabled(true);
        return;
    }
    Session->SetRecordingName(FnameEdit->text());
    if (answer.Kind == TGuardAnswer::Confirm &&
        ShowMessage(TextOf(answer), int(TMsgDlgType::mtWarning), mbOK | mbCancel) != mrOk) {
        SetRadiosEnabled(true);
        return;
    }
    // An earlier recording under this name stays until the new take has been
    // converted whole; only then does it replace it.
    Session->Transport.Rec();
    ShowTransport();
    SetButtonsEnabled(false);
    // the name stays what it is until the recording has been converted
    FnameEdit->setEnabled(false);
    if (PlayerPlaying())
        PlayerDo([this] { Player->Stop(); });
    Player->Close(); // no MP3 file stays open while recording
    StartDSPRecord();
}

void TSourcePage::imgStopClick() {
    if (Session->Transport.Stop() == TTransport::TStopped::Playback) {
        SetRadiosEnabled(true);
        SetButtonsEnabled(true);
        PlayerDo([this] {
            Player->Stop();
            Player->Rewind();
        });
        ShowTransport();
    } else {
        // The conversion lets the window work on; the names it uses are the
        // ones the recording was made under, whatever is typed meanwhile.
        const QString wavName = State->TempWavName;
        const QString mp3Name = State->RecFileName;
        StopDSPRecord();
        ShowTransport();
        if (!ConvertRecording(wavName, mp3Name))
            return;
    }
    Chart1->Clear();
    Chart2->Clear();
}

bool TSourcePage::ConvertRecording(const QString& wavName, const QString& mp3Name) {
    // name box and source choice stay locked until the conversion is over
    SetRadiosEnabled(false);
    FnameEdit->setEnabled(false);
    auto unlock = [this] {
        SetRadiosEnabled(true);
        FnameEdit->setEnabled(true);
        SetButtonsEnabled(true);
    };
    const QString base = QFileInfo(mp3Name).completeBaseName();
    // Polishing is decided when the take is converted, as the box is then.
    const TPolishSettings polish = PolishSettingsFor(State->BitRate);
    bool noSpeech = false;
    const TTakeOutcome take = Session->CommitTake(wavName, mp3Name, [&](const QString& part) {
        try {
            ConvertToMp3(wavName, part,
                         {State->SampleRate, State->Channels, State->BitRate, State->MpegVersion},
                         {[this](int v) { MP3Progress->setValue(v); },
                          [] { QCoreApplication::processEvents(); }},
                         State->Polish ? &polish : nullptr,
                         [&noSpeech](const TPolishReport& r) { noSpeech = !r.SpeechFound; });
        } catch (const TMp3ExportError& e) {
            return e.text();
        }
        return QString();
    });
    // an earlier recording of this name is kept whatever goes wrong, and the
    // user is told so
    const QString kept =
        take.Replaced ? QStringLiteral("\r\n\r\n") + Msg("MainRecOldKeptDlg").arg(base) : QString();
    if (take.Kind == TTakeOutcome::NothingRecorded) {
        unlock();
        QString text = Msg("MainFormRecProblemDlg0") + Msg("MainFormRecProblemDlg1");
        if (!QDir(State->Mp3Folder).exists())
            text += QStringLiteral("\r\n\r\n") + Msg("MainFormMp3DirNotExistsDlg");
        ShowMessage(text + kept, int(TMsgDlgType::mtError), mbOK);
        Session->Transport.NothingRecorded();
        ShowTransport();
        return false;
    }
    if (take.Kind == TTakeOutcome::Failed) {
        unlock();
        // the WAV file stays, so the recording can still be converted
        ShowException(take.Failure + kept);
        return false;
    }
    unlock();
    if (FilesList->findItems(base, Qt::MatchExactly).isEmpty())
        AddSortedEntry(FilesList, base);
    const auto found = FilesList->findItems(base, Qt::MatchExactly);
    if (!found.isEmpty())
        FilesList->setCurrentItem(found.first());
    PlayRadioClick();
    PlayRadio->setChecked(true);
    if (noSpeech)
        ShowMessage(Msg("MainPolishNoSpeechDlg"), int(TMsgDlgType::mtInformation), mbOK);
    if (Peers().MessageForm)
        ShowAlert(Peers().MessageForm, *Session, TAlert::RecordingComplete,
                  Msg("MainFormRecCompleteDlg"), Host->Window());
    return true;
}

void TSourcePage::PolishCheckClick() {
    Session->SetPolish(PolishCheck->isChecked());
}

void TSourcePage::RecordingLost(const QString& why) {
    // The recorder has ended the capture and completed the WAV file; say why,
    // then keep what was said as Stop would.
    ShowMessage(Msg("MainRecLostDlg").arg(why), int(TMsgDlgType::mtError), mbOK);
    if (Session->Transport.Lost())
        imgStopClick();
}

void TSourcePage::imgPlayClick() {
    SetButtonsEnabled(false);
    // playing before the player starts, so an end it reports at once is seen
    Session->Transport.Play();
    ShowTransport();
    PlayerDo([this] { Player->Play(); });
}

void TSourcePage::imgPauseClick() {
    switch (Session->Transport.Pause()) {
    case TTransport::TPaused::Ignored:
        return;
    case TTransport::TPaused::Resumed:
        SetButtonsEnabled(false);
        PlayerDo([this] { Player->Play(); });
        break;
    case TTransport::TPaused::Paused:
        PlayerDo([this] { Player->Stop(); }); // keeps the position
        break;
    }
    ShowTransport();
}

void TSourcePage::PlayerFinished() {
    // the buttons go back to the stopped look, as Stop would leave them
    if (Session->Transport.Finished())
        imgStopClick();
}

void TSourcePage::Timer1Timer() {
    if (!Levels)
        return;
    if (Levels->Timer1Timer(Recorder && Recorder->Recording())) {
        Chart1->SetBarValues(Levels->LeftBars());
        Chart2->SetBarValues(Levels->RightBars());
    }
}

void TSourcePage::ShowPlayerBtns(const QString& appearance) {
    // a name the windows do not know changes nothing
    if (const auto look = LookNamed(appearance)) {
        Session->Transport.Show(*look);
        ShowTransport();
    }
}

void TSourcePage::ShowTransport() {
    ShowTransport(ButtonsOf(Session->Transport.Look()));
}

void TSourcePage::Mp3FolderChanged(bool closeFile) {
    ImportFiles();
    // a new recording now goes into the new folder
    FnameEditChange();
    if (closeFile) {
        if (Player)
            Player->Close();
        ShowTransport();
    }
}
