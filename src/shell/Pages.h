#pragma once
// The wizard's six pages (the welcome page and Steps 1 to 5). Each page
// builds and owns its controls under their design names, lays them out as
// the wizard shows them, takes their wording from the catalogue and does the
// work behind them over the session its window hosts. The main window keeps
// the frame around them, the navigation, and the design's handler names,
// which hand each event to its page.

#include "platform/Dialogs.h"
#include "shell/PageHost.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class QUrl;
class ICaptureBackend;
class TDspRecorder;
class TLevelMeter;
class TMP3Player;
struct WizardState;
class TImageButton;
class THelpImage;
class TEffectLabel;
class TLevelChart;
class TSampleBrowser;
class TTextCatalogue;
struct TUploadAccount;
struct TTransportButtons;

// What every page has: the banner with the logo and the titles, and the
// bottom bar of navigation buttons (null where a page has none).
class TWizardPage : public QWidget {
  public:
    explicit TWizardPage(int index);

    QLabel* Logo = nullptr;
    QPushButton* BackBtn = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* FinishBtn = nullptr;
    QPushButton* HelpBtn = nullptr; // Steps 1 to 5

    // Moves the controls that follow the window's right or bottom edge and
    // stretches those that span it; the page fills a window of this size.
    void Place(QSize window);
    // The wording of every control, from the program's catalogue.
    virtual void LoadTexts(const TTextCatalogue& cat);
    // Joins the page to the window it works for; its work needs it.
    void Attach(TPageHost& host);

  protected:
    // connects the page's controls to its work, once it has a host
    virtual void Wire() {}
    TPageHost* Host = nullptr;
    TWizardSession* Session = nullptr;
    // read only: the session's verbs change it
    const WizardState* State = nullptr;
    // the host's texts and boxes
    QString Msg(const char* key) const { return Host->Msg(key); }
    QString TextOf(const TGuardAnswer& a) const { return Host->TextOf(a); }
    bool Refused(const TGuardAnswer& a) { return Host->Refused(a); }
    int ShowMessage(const QString& text, int kind, unsigned buttons) {
        return Host->ShowMessage(text, kind, buttons);
    }
    void ShowException(const QString& text) { Host->ShowException(text); }
    TPeerWindows& Peers() { return Host->PeerWindows(); }

    void BuildBanner(QLabel*& title, QLabel** subtitle, QLabel** counter);
    // Page 5 has Close and Start Over where the others have Close and Next.
    void BuildBottomBar(QPushButton** closeBtn5 = nullptr, QPushButton** startOver = nullptr);

    const int Index;
    // controls that follow the window's right or bottom edge, with their
    // distance from it, and those that stretch across it
    std::vector<std::pair<QWidget*, int>> AnchoredRight, AnchoredBottom;
    std::vector<QWidget*> Stretched;
};

// The welcome page (Step0).
class TWelcomePage : public TWizardPage {
  public:
    TWelcomePage();
    void LoadTexts(const TTextCatalogue& cat) override;

    QLabel *LMDLabel5 = nullptr, *LMDLabel6 = nullptr, *LMDLabel4 = nullptr, *LMDLabel33 = nullptr,
           *LMDLabel34 = nullptr;
    TImageButton* Image2 = nullptr;
    QPushButton* AboutBtn = nullptr;
};

// Step 1: record a new take or pick an existing recording.
class TSourcePage : public TWizardPage {
  public:
    TSourcePage();
    ~TSourcePage() override;
    void LoadTexts(const TTextCatalogue& cat) override;

    QLabel *LMDLabel2 = nullptr, *LMDLabel3 = nullptr, *LMDLabel1 = nullptr;
    QGroupBox* sourceGroup = nullptr;
    QRadioButton *RecRadio = nullptr, *PlayRadio = nullptr;
    QListWidget* FilesList = nullptr;
    QLabel* FnameLabel = nullptr;
    QLineEdit* FnameEdit = nullptr;
    QCheckBox* PolishCheck = nullptr; // shown with the name of a new recording
    QPushButton *ImportBtn = nullptr, *RecOptionsBtn = nullptr;
    THelpImage *imgHelp1 = nullptr, *imgHelp2 = nullptr;
    QGroupBox* controlsGroup = nullptr;
    TImageButton *imgPlay = nullptr, *imgPause = nullptr, *imgStop = nullptr, *imgRec = nullptr;
    QLabel *imgPlayDisabled = nullptr, *imgPauseDisabled = nullptr, *imgStopDisabled = nullptr,
           *imgRecDisabled = nullptr;
    TEffectLabel *PlayLabel = nullptr, *PauseLabel = nullptr, *StopLabel = nullptr,
                 *RecLabel = nullptr;
    QWidget *LeftChanPanel = nullptr, *RightChanPanel = nullptr;
    TLevelChart *Chart1 = nullptr, *Chart2 = nullptr;
    QGroupBox* encodeGroup = nullptr;
    QProgressBar* MP3Progress = nullptr;

    // Draws the transport's look: a button out of play is covered by its
    // greyed twin and its caption sinks.
    void ShowTransport(const TTransportButtons& b);
    // Back, Next, Import and Recording Options, held while a take is busy.
    void SetButtonsEnabled(bool enabled);
    void SetRadiosEnabled(bool enabled);

    // --- the list of recordings ---
    // the list entry chosen, empty when none is
    QString SelectedRecording() const;
    void FnameEditChange();
    void RecRadioClick();
    void PlayRadioClick();
    void ImportFiles(); // the list anew from the MP3 folder
    void FilesListClick();
    bool FilesListKeyDown(int key);
    void DeleteMP3();
    void ImportBtnClick();
    void PolishCheckClick();
    bool CheckMp3File(const QString& fileName);
    TOpenFilesCall OpenDialog;

    // --- the take: recording and playback ---
    using CaptureBackendFactory = std::function<std::unique_ptr<ICaptureBackend>()>;
    void CreateAudio(const CaptureBackendFactory& capture);
    void ReleaseAudio();
    void imgRecClick();
    void imgStopClick();
    void imgPlayClick();
    void imgPauseClick();
    void Timer1Timer();
    void PlayerFinished();
    void StartDSPRecord();
    void StopDSPRecord();
    void ShowPlayerBtns(const QString& appearance);
    // draws the session's transport on the four buttons
    void ShowTransport();
    // the folder of recordings changed: the list follows, and an open file
    // of the old folder is closed when the session says so
    void Mp3FolderChanged(bool closeFile);
    std::unique_ptr<TMP3Player> Player;
    std::unique_ptr<TLevelMeter> Levels;
    std::unique_ptr<TDspRecorder> Recorder;

  private:
    void Wire() override;
    // runs a player operation, showing its error; false when it failed
    bool PlayerDo(const std::function<void()>& op);
    bool PlayerPlaying() const;
    // the controls Play took, given back when another choice ends the playback
    void PlaybackCutShort();
    // Converts a finished recording into its MP3 file and lists it; false
    // (with the reason shown) when there was nothing to convert or it failed.
    bool ConvertRecording(const QString& wavName, const QString& mp3Name);
    // The capture device went away during a recording.
    void RecordingLost(const QString& why);
    QTimer* Timer1 = nullptr; // level display, 50 ms
};

// Step 2: the player's style and its buttons.
class TPlayerPage : public TWizardPage {
  public:
    TPlayerPage();
    void LoadTexts(const TTextCatalogue& cat) override;

    QLabel *LMDLabel14 = nullptr, *LMDLabel15 = nullptr, *LMDLabel13 = nullptr;
    QGroupBox *swfGroup = nullptr, *buttonsGroup = nullptr, *sampleGroup = nullptr;
    QListWidget* swfList = nullptr;
    THelpImage *imgHelp10 = nullptr, *imgHelp11 = nullptr;
    QCheckBox *PlayBtnCheck = nullptr, *PauseBtnCheck = nullptr, *StopBtnCheck = nullptr,
              *AutoStartCheck = nullptr;
    QLabel* LMDSimpleLabel1 = nullptr;
    QPushButton* LinkOptionsBtn = nullptr;
    QString MorePlayersUrl;
    TSampleBrowser* WB2 = nullptr;

    // Spreads the option boxes over the group's width.
    void SpreadOptions();

    QString SelectedPlayer() const; // empty when none is selected
    void GetSWFs();
    void SelectFirstPlayer(); // start-up: the first player, when there is one
    void swfListClick();
    bool MakeTxtFile(); // false when the parameter file could not be written
    void PlayBtnCheckChange();
    void PauseBtnCheckChange();
    void StopBtnCheckChange();
    void AutoStartCheckChange();
    void LinkOptionsBtnClick();

  private:
    void Wire() override;
};

// Step 3: generation, preview and the transcript.
class TGeneratePage : public TWizardPage {
  public:
    TGeneratePage();
    void LoadTexts(const TTextCatalogue& cat) override;

    QLabel *LMDLabel12 = nullptr, *LMDLabel16 = nullptr, *LMDLabel19 = nullptr;
    QGroupBox *mainGroup3 = nullptr, *LMDGroupBox12 = nullptr;
    QPushButton *FileSettingsBtn = nullptr, *GenerateBtn = nullptr, *PreviewBtn = nullptr;
    THelpImage* imgHelp3 = nullptr;
    QProgressBar* GenerateProgress = nullptr;
    TSampleBrowser* WB3 = nullptr;
    QGroupBox* TranscriptGroup = nullptr;
    QPlainTextEdit* TranscriptMemo = nullptr;

    void GenerateBtnClick();
    void PreviewBtnClick();
    // the transcript of the selected recording, kept beside its MP3
    void LoadTranscriptMemo();
    void TranscriptMemoChange();

  private:
    void Wire() override;
    QString TranscriptPath;            // the file the box shows, empty with no recording
    bool TranscriptSaveFailed = false; // said once until a save works again
};

// Step 4: the FTP account and the upload.
class TUploadPage : public TWizardPage {
  public:
    TUploadPage();
    void LoadTexts(const TTextCatalogue& cat) override;

    QLabel *LMDLabel21 = nullptr, *LMDLabel20 = nullptr;
    QPushButton *FTPOptionsBtn = nullptr, *UploadBtn = nullptr, *LMDButton1 = nullptr;
    QLabel *FTPLabel = nullptr, *HTTPLabel = nullptr, *Label4 = nullptr, *LMDLabel24 = nullptr,
           *PassLabel = nullptr, *Label7 = nullptr, *Label8 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr;
    QLineEdit *FTPEdit = nullptr, *UserEdit = nullptr, *PassEdit = nullptr, *FolderEdit = nullptr,
              *URLEdit = nullptr;
    QLabel* RightLabelFTP = nullptr;
    THelpImage *imgHelp4 = nullptr, *imgHelp7 = nullptr, *imgHelp8 = nullptr;
    // the hosted account's pictures: the two beside its boxes, and two unused
    THelpImage *imgHelp5ZEP = nullptr, *imgHelp6ZEP = nullptr, *imgHelp5 = nullptr,
               *imgHelp6 = nullptr;

    // Help, Back, Next, Close, Upload and the copy to a folder, held while
    // an upload's window shows.
    void SetButtonsEnabled(bool enabled);
    // The site name's label names the protocol the account uploads with.
    void ShowSiteScheme();
    // The upload's window was closed while its session goes on: Help, Close
    // and Upload come back; leaving the page or copying the set being sent
    // waits for the session's end.
    void ShowUploadGoingOn();

    // the account as the boxes show it, through the hosted account's rules
    QString GetFtpHost() const;
    QString GetFtpUser() const;
    QString GetFtpPass() const;
    QString GetFtpFolder() const;
    void FTPEditChange();
    void UserEditChange();
    void PassEditChange();
    void FolderEditChange();
    void URLEditChange();
    void UploadBtnClick();
    void LMDButton1Click(); // the copy to a folder
    bool ChooseCopyFolder(const QString& title, QString& folder);

  private:
    void Wire() override;
    TUploadAccount Account() const;
    QString FtpScheme, SftpScheme;
};

// Step 5: the linking code in its three views.
class TCodePage : public TWizardPage {
  public:
    TCodePage();
    void LoadTexts(const TTextCatalogue& cat) override;

    QLabel *LMDLabel18 = nullptr, *LMDLabel17 = nullptr, *EmailLabel = nullptr,
           *PlayerLabel = nullptr;
    QPushButton *ClipboardBtn = nullptr, *PlayerCodeBtn = nullptr, *EmailCodeBtn = nullptr;
    // the third view: one line that embeds the published page
    QPushButton* PageCodeBtn = nullptr;
    QLabel* PageCodeLabel = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    THelpImage* imgHelp9 = nullptr;
    QPushButton *CloseBtn5 = nullptr, *StartOverBtn = nullptr;

    enum TView { PlayerView, EmailView, PageView };
    // Shows one view: its code in the box from the top, its explanation and
    // its button down.
    void ShowView(TView view, const QString& code);
    // The box's code with Windows line ends, for pasting into any page.
    void CopyToClipboard();

    // the code for the selected recording at the site's address
    void GetCodeInfo();
    void GetEmailInfo();
    // shows the view the session's code mode names
    void ShowCodeView(const QString& mode);
    // the published pages are written: the box shows its code from the top
    void PagesWritten();

  private:
    void Wire() override;
};
