#pragma once
// The wizard's main window: six pages (welcome and five steps) with hidden
// tabs, the shared wizard state and the navigation between the pages. The
// work done on each page lives in the handlers of its own source file.

#include "core/TextCatalogue.h"
#include "core/WizardSession.h"
#include "core/WizardState.h"
#include "platform/Dialogs.h"
#include "shell/Pages.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QStackedWidget;
class QTimer;
class TSettingsStore;
class TSettingsBatch;
class TAlertUploadForm;
class TMessageForm;
class TMessageOKCancelForm;
class TMessageCloseForm;
class TAboutFrm;
class TFTPSendForm;
class TOptionsForm;
class TLinkOptionsForm;
struct TOptionsValues;
class THintWindow;
class TLevelMeter;
class TDspRecorder;
class TMP3Player;
class ICaptureBackend;

class TMainForm1 : public QWidget {
    Q_OBJECT
  public:
    // The capture back end is the desktop's default device unless a test
    // hands in another.
    using CaptureBackendFactory = std::function<std::unique_ptr<ICaptureBackend>()>;
    explicit TMainForm1(QWidget* parent = nullptr, CaptureBackendFactory capture = {});
    ~TMainForm1() override;

    // the wizard's rules and its shared state (State is the session's)
    TWizardSession Session;
    WizardState& State = Session.State;

    // The windows created after this one; start-up hands them over.
    struct TPeers {
        QPointer<TFTPSendForm> FTPSendForm;
        QPointer<TOptionsForm> OptionsForm;
        QPointer<TLinkOptionsForm> LinkOptionsForm;
        QPointer<TMessageForm> MessageForm;
        QPointer<TAlertUploadForm> AlertUploadForm;
        QPointer<TMessageOKCancelForm> MessageOKCancelForm;
        QPointer<TAboutFrm> AboutFrm;
        QPointer<TMessageCloseForm> MessageCloseForm;
    } Peers;

    // Outcome of the most recent upload (the session's).
    bool UploadOk() const;
    void SetUploadOk(bool ok);

    // life cycle
    void FormCreate();
    void FormShow();
    void FormActivate();
    // Returns false when the user refused to close.
    bool FormClose();

    // navigation
    void NextBtn0Click();
    void BackBtn1Click();
    void NextBtn1Click();
    void BackBtn2Click();
    void NextBtn2Click();
    void BackBtn3Click();
    void NextBtn3Click();
    void BackBtn4Click();
    void NextBtn4Click();
    void BackBtn5Click();
    void StartOverBtnClick();
    void FinishBtn0Click();
    void HelpBtnClick(int step);
    void Image2Click();
    void AboutBtnClick();
    void DisableButtons();
    void EnableButtons();
    void DisableButtons4();
    void EnableButtons4();

    // publishing (the upload page)
    QString GetFtpHost() const;
    QString GetFtpUser() const;
    QString GetFtpPass() const;
    QString GetFtpFolder() const;
    void UploadBtnClick();

    // audio source (the page 1 list)
    QString ProposeRecordingName() const;
    void FnameEditChange();
    void RecRadioClick();
    void PlayRadioClick();
    void ImportFiles();
    void FilesListClick();
    bool FilesListKeyDown(int key);
    void DeleteMP3();
    void ImportBtnClick();
    void PolishCheckClick(); // "Polish the sound" follows its box
    bool CheckMp3File(const QString& fileName);
    // Why a typed or imported name cannot be a recording's, in the user's
    // words; empty when it can.
    QString NameRefusal(const QString& name) const;
    TOpenFilesCall OpenDialog;

    // the FTP account of the upload page
    void FTPEditChange();
    void UserEditChange();
    void PassEditChange();
    void FolderEditChange();

    // web output: the players of Step 2, generation and preview on Step 3,
    // the copy to a folder on Step 4 and the linking code of Step 5
    void GetSWFs();
    void swfListClick();
    bool MakeTxtFile(); // false when the parameter file could not be written
    void PlayBtnCheckChange();
    void PauseBtnCheckChange();
    void StopBtnCheckChange();
    void AutoStartCheckChange();
    void buttonsGroupResize();
    void SelectFirstPlayer(); // start-up: the first player, when there is one
    void LinkOptionsBtnClick();
    void GenerateBtnClick();
    void PreviewBtnClick();
    // Step 3's transcript of the selected recording, kept beside its MP3
    void LoadTranscriptMemo();
    void TranscriptMemoChange();
    void GetCodeInfo();
    void GetEmailInfo();
    void PlayerCodeBtnClick();
    void EmailCodeBtnClick();
    void PageCodeBtnClick();
    void ClipboardBtnClick();
    void URLEditChange();
    void LMDButton1Click();
    bool ChooseCopyFolder(const QString& title, QString& folder);

    // the options dialog's callers, and the values it starts from and gives back
    void RecOptionsBtnClick();
    void FileSettingsBtnClick();
    void FTPOptionsBtnClick();
    TOptionsValues OptionsValues() const;
    void ApplyOptions(const TOptionsValues& values);

    // recording and playback
    void ShowPlayerBtns(const QString& appearance);
    void imgRecClick();
    void imgStopClick();
    void imgPlayClick();
    void imgPauseClick();
    void Timer1Timer();
    // the player has played its file to the end
    void PlayerFinished();
    void StartDSPRecord();
    void StopDSPRecord();
    std::unique_ptr<TMP3Player> Player;
    std::unique_ptr<TLevelMeter> Levels;
    std::unique_ptr<TDspRecorder> Recorder;
    // the application's standard error box (centred, error kind, OK)
    void ShowException(const QString& text);

    // Shows a standard box at this window's standard position.
    int ShowMessage(const QString& text, int kind, unsigned buttons);
    QString Msg(const char* key) const; // a message text of the window
    // The text of a guard's answer; a refusal is shown as an error, and
    // true returned for it.
    QString TextOf(const TGuardAnswer& answer) const;
    bool Refused(const TGuardAnswer& answer);

    // The window-state keeper: off on the first run.
    bool FormStateEnabled = true;
    TSettingsStore& INIState();
    // Applies the saved position and size (when the keeper is on).
    void RestorePlacement();

    // the pages, each with its controls under their design names
    TWizardPage& Page(int index) const; // 0 (welcome) to 5
    TWelcomePage& WelcomePage() const { return *Welcome; }
    TSourcePage& SourcePage() const { return *Source; }
    TPlayerPage& PlayerPage() const { return *Players; }
    TGeneratePage& GeneratePage() const { return *Generate; }
    TUploadPage& UploadPage() const { return *Upload; }
    TCodePage& CodePage() const { return *Code; }
    // the stack that shows one page at a time
    QStackedWidget* PageControl() const { return Stack; }

    // Set by start-up: closes the splash once it may close.
    std::function<bool()> SplashMayClose;
    std::function<void()> CloseSplash;
    // The first show loads the window and waits for the splash before the
    // window maps, so nothing of it opens behind the splash.
    void setVisible(bool visible) override;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void BuildPages();
    void LoadTexts();
    void SaveWindowState(TSettingsBatch& batch);
    void GoToPage(int index);
    void CreateAudio();
    void ReleaseAudio();
    void WireAudioList();
    void WireAccount();
    void WireWeb();
    void ShowCodeView(const QString& mode);
    void WirePublish();
    void WireOptions();
    void ShowOptionsDialog();
    // The Continue/Cancel advice before the dialog; false when cancelled.
    bool AdviseOptions(bool& flag, const QString& advice);
    // runs a player operation, showing its error; false when it failed
    bool PlayerDo(const std::function<void()>& op);
    bool PlayerPlaying() const;
    void SetRadiosEnabled(bool enabled);
    // the controls Play took, given back when another choice ends the playback
    void PlaybackCutShort();
    // draws the transport's look on the four buttons
    void ShowTransport();
    // the list entry chosen on Step 1, empty when none is
    QString SelectedRecording() const;
    // Converts a finished recording into its MP3 file and lists it; false
    // (with the reason shown) when there was nothing to convert or it failed.
    bool ConvertRecording(const QString& wavName, const QString& mp3Name);
    // The capture device went away during a recording.
    void RecordingLost(const QString& why);
    CaptureBackendFactory CaptureFactory;

    QStackedWidget* Stack = nullptr;
    TWelcomePage* Welcome = nullptr;
    TSourcePage* Source = nullptr;
    TPlayerPage* Players = nullptr;
    TGeneratePage* Generate = nullptr;
    TUploadPage* Upload = nullptr;
    TCodePage* Code = nullptr;
    QTimer* Timer1 = nullptr; // level display, 50 ms
    THintWindow* FlatHint1 = nullptr;
    QString TranscriptPath;            // the file Step 3's box shows, empty with no recording
    bool TranscriptSaveFailed = false; // said once until a save works again
    std::unique_ptr<TSettingsStore> Store;
    QHash<QString, QString> Messages; // message texts, read once at creation
    bool ShownOnce = false;
    bool Loading = false; // inside the first show, before the window maps
    bool Closing = false;
    // the settings file is not a store of ours: reported at show, never written
    bool SettingsForeign = false;
};
