#pragma once
// The wizard's main window: the frame around the six pages (welcome and
// five steps) shown one at a time, the navigation between them, the window's
// texts, boxes and placement, and the host every page works through. The
// design's handler names stay here and hand each event to its page.

#include "core/TextCatalogue.h"
#include "core/WizardSession.h"
#include "core/WizardState.h"
#include "platform/Dialogs.h"
#include "shell/PageHost.h"
#include "shell/Pages.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

class QStackedWidget;
class TSettingsStore;
class TSettingsBatch;
struct TOptionsValues;
class THintWindow;

class TMainForm1 : public QWidget, public TPageHost {
    Q_OBJECT
  public:
    // The capture back end is the desktop's default device unless a test
    // hands in another.
    using CaptureBackendFactory = TSourcePage::CaptureBackendFactory;
    explicit TMainForm1(QWidget* parent = nullptr, CaptureBackendFactory capture = {});
    ~TMainForm1() override;

    // the wizard's rules and its shared state (read it as Session.State())
    TWizardSession Session;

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
    // no browser took a page or address the user asked for: say so
    void BrowserFailed(const QString& what);
    void AboutBtnClick();
    void DisableButtons();
    void EnableButtons();
    void DisableButtons4();
    void EnableButtons4();
    // the upload window's session is over: its outcome, and the page's buttons back
    void UploadEnded(bool ok);

    // publishing (the upload page)
    QString GetFtpHost() const;
    QString GetFtpUser() const;
    QString GetFtpPass() const;
    QString GetFtpFolder() const;
    void UploadBtnClick();

    // audio source (the page 1 list)
    void FnameEditChange();
    void RecRadioClick();
    void PlayRadioClick();
    void ImportFiles();
    void FilesListClick();
    bool FilesListKeyDown(int key);
    void DeleteMP3();
    void ImportBtnClick();
    void PolishCheckClick(); // "Polish the sound" follows its box

    // the FTP account of the upload page
    void FTPEditChange();
    void UserEditChange();
    void PassEditChange();
    void FolderEditChange();

    // web output: the players of Step 2, generation and preview on Step 3,
    // the copy to a folder on Step 4 and the linking code of Step 5
    void GetSWFs();
    void swfListClick();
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

    // --- what the pages ask of their window ---
    TWizardSession& Wizard() override { return Session; }
    QWidget* Window() override { return this; }
    TPeerWindows& PeerWindows() override { return Peers; }
    // the application's standard error box (centred, error kind, OK)
    void ShowException(const QString& text) override;
    // Shows a standard box at this window's standard position.
    int ShowMessage(const QString& text, int kind, unsigned buttons) override;
    QString Msg(const char* key) const override; // a message text of the window
    // The text of a guard's answer; a refusal is shown as an error, and
    // true returned for it.
    QString TextOf(const TGuardAnswer& answer) const override;
    bool Refused(const TGuardAnswer& answer) override;
    QString SelectedRecording() const override;
    QString SelectedPlayer() const override;
    QString SiteAddress() const override;
    void SampleChosen(const QUrl& sample) override;
    void CodeOutdated() override;
    void EmailOutdated() override;
    void PagesWritten() override;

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
    void WireOptions();
    void ShowOptionsDialog();
    // The Continue/Cancel advice before the dialog; false when cancelled.
    bool AdviseOptions(TAlert alert, const QString& advice);
    CaptureBackendFactory CaptureFactory;
    // The windows created after this one; start-up hands them over.
    TPeerWindows Peers;

    QStackedWidget* Stack = nullptr;
    TWelcomePage* Welcome = nullptr;
    TSourcePage* Source = nullptr;
    TPlayerPage* Players = nullptr;
    TGeneratePage* Generate = nullptr;
    TUploadPage* Upload = nullptr;
    TCodePage* Code = nullptr;
    THintWindow* FlatHint1 = nullptr;
    std::unique_ptr<TSettingsStore> Store;
    QHash<QString, QString> Messages; // message texts, read once at creation
    bool ShownOnce = false;
    bool Loading = false; // inside the first show, before the window maps
    bool Closing = false;
    // the settings file is not a store of ours: reported at show, never written
    bool SettingsForeign = false;
};
