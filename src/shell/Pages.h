#pragma once
// The wizard's six pages (the welcome page and Steps 1 to 5). Each page
// builds and owns its controls under their design names, lays them out as
// the wizard shows them and takes their wording from the catalogue; the
// main window keeps the frame around them and the work behind the controls.

#include <QString>
#include <QWidget>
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
class TImageButton;
class THelpImage;
class TEffectLabel;
class TLevelChart;
class TSampleBrowser;
class TTextCatalogue;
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

  protected:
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

    // Help, Back, Next, Close and Upload, held while an upload runs.
    void SetButtonsEnabled(bool enabled);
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
};
