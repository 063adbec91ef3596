#pragma once
// The options dialog: the two working folders, the recording format and the
// FTP account on three pages, each page with its own named-settings controls.
// Created once at start-up and shown modally whenever the wizard asks for a page.

#include "core/WizardState.h"
#include "options/ProfileStore.h"

#include <QDialog>
#include <array>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// The wizard's values the dialog edits, whole groups: each showing starts
// from them, and OK gives them back with the dialog's edits.
struct TOptionsValues {
    TWizardFolders Folders;
    TRecordingFormat Format;
    TUploadAccounts Accounts;
    bool operator==(const TOptionsValues&) const = default;
};

// Message texts of the options dialog, kept for its lifetime.
struct TOptionsMessages {
    QString ErrorInvalidMp3PathDlg;
    QString ErrorInvalidGenFilesPathDlg;
    QString ChangePathDlg; // the eight pieces, joined
    QString SelMp3FolderDlg;
    QString SelGenFilesFolderDlg;
    QString FoldersDlg;
    QString RecOptionsDlg;
    QString FTPOptionsDlg;
    QString ErrorMustEnterNameDlg;
    QString ErrorCannotDelNameDlg;
    QString ErrorSettingsNotSavedDlg;
};

class TOptionsForm : public QDialog {
    Q_OBJECT
  public:
    enum Page { FoldersPage = 0, RecordingPage = 1, FtpPage = 2 };

    explicit TOptionsForm(QWidget* parent = nullptr);

    void LoadTexts();

    // The wizard selects the page to show through these before showing the dialog.
    void FoldersBtnClick();
    void RecordingBtnClick();
    void FTPBtnClick();

    // Every showing starts from the owner's current values: those of
    // ValuesSource when one is set, else the last ones given by SetValues.
    std::function<TOptionsValues()> ValuesSource;
    void SetValues(const TOptionsValues& values);
    // What OK gave back last (also sent by ValuesAccepted).
    const TOptionsValues& Values() const { return Result; }

    Q_INVOKABLE void FormShow();
    void GetCurrentSettings();
    void GetRegistrySettings(const QString& name, int page);

    // recording format
    void bitRateComboChange();
    void hz44100radioClick();
    void hz22050RadioClick();
    void hz11025RadioClick();
    void chan1RadioClick();
    void Chan2RadioClick();
    void DefaultsBtn1Click();

    // folders, and the buttons every page has
    void MP3Btn0Click();
    void ZEPBtn0Click();
    void OKBtn1Click();
    void CancelBtn1Click();
    void ResetBtnClick();

    // named profiles; `page` tells which page's controls were used
    void SaveBtn0Click(int page);
    void DeleteBtn0Click(int page);
    void SettingsCombo0Change(int page);

    // the FTP page's boxes as one value
    TFtpAccount FtpPageAccount() const;
    void SetFtpPageAccount(const TFtpAccount& account);

    // the values the showing started from, and those OK gave back
    TOptionsValues Given;
    TOptionsValues Result;

    // dialog state (the values being edited while the dialog is open)
    int DlgSampleRate = 22050;
    int DlgSampleBits = 16;
    int DlgChannels = 1;
    int DlgBitRate = 32;
    QString ProfileName;
    bool ProfilesListed = false;

    TOptionsMessages Messages;

    // heading strip and button bar
    QLabel* Logo = nullptr;
    QLabel* OptionsLabel = nullptr;
    QToolButton* FoldersBtn = nullptr;
    QToolButton* RecordingBtn = nullptr;
    QToolButton* FTPBtn = nullptr;
    QButtonGroup* PageButtons = nullptr;
    QPushButton* ResetBtn = nullptr;
    QLabel* ImgHelp11 = nullptr;
    QStackedWidget* PageControl = nullptr;
    QWidget* Step0 = nullptr;
    QWidget* Step1 = nullptr;
    QWidget* Step2 = nullptr;

    // folders page
    QLabel* MP3FolderLbl = nullptr;
    QLineEdit* MP3Edit = nullptr;
    QPushButton* MP3Btn0 = nullptr;
    QLabel* imgHelp9 = nullptr;
    QLabel* GenFilesFolderLbl = nullptr;
    QLineEdit* ZEPEdit = nullptr;
    QPushButton* ZEPBtn0 = nullptr;
    QLabel* imgHelp10 = nullptr;
    QLabel* LMDLabel1 = nullptr;

    // recording page
    QLabel* BitRateLbl = nullptr;
    QComboBox* bitRateCombo = nullptr;
    QGroupBox* ChannelGrp = nullptr;
    QRadioButton* chan1Radio = nullptr;
    QRadioButton* Chan2Radio = nullptr;
    QGroupBox* SamRateGrp = nullptr;
    QRadioButton* hz44100radio = nullptr;
    QRadioButton* hz22050Radio = nullptr;
    QRadioButton* hz11025Radio = nullptr;
    QPushButton* DefaultsBtn1 = nullptr;

    // FTP page
    QLabel* Label4 = nullptr; // FTP site name
    QLabel* FTPLabel = nullptr;
    QLineEdit* FTPEdit = nullptr;
    QLabel* imgHelp4 = nullptr;
    QLabel* LMDLabel24 = nullptr; // user name
    QLineEdit* UserEdit = nullptr;
    QLabel* imgHelp5 = nullptr;
    QLabel* PassLabel = nullptr;
    QLineEdit* PassEdit = nullptr;
    QLabel* imgHelp6 = nullptr;
    QLabel* Label7 = nullptr; // folder to publish into
    QLineEdit* FolderEdit = nullptr;
    QCheckBox* PassiveCheck = nullptr; // data connections opened by us
    QCheckBox* TlsCheck = nullptr;     // explicit FTP over TLS
    QCheckBox* SftpCheck = nullptr;    // SFTP over SSH instead of FTP
    QLabel* imgHelp7 = nullptr;
    QLabel* Label8 = nullptr; // URL to this folder
    QLabel* HTTPLabel = nullptr;
    QLineEdit* URLEdit = nullptr;
    QLabel* imgHelp8 = nullptr;

    // on every page, indexed by page
    std::array<QGroupBox*, 3> SettingsGroup{};
    std::array<QLabel*, 3> SettingsLbl{};
    std::array<QComboBox*, 3> SettingsCombo{};
    std::array<QPushButton*, 3> SaveBtn{};
    std::array<QPushButton*, 3> DeleteBtn{};
    std::array<QPushButton*, 3> OKBtn{};
    std::array<QPushButton*, 3> CancelBtn{};
    // the entry of each settings combo chosen from its list or selected by
    // the dialog; -1 once the user types into it
    std::array<int, 3> SelectedEntry{0, 0, 0};

  signals:
    // OK with usable folders, before the dialog closes: the owner applies
    // the values (and what a changed folder invalidates) while the dialog is
    // still in sight, as the folder-change alert belongs over it.
    void ValuesAccepted(const TOptionsValues& values);
    // The Reset button: every alert is to be shown again, whatever closes
    // the dialog afterwards.
    void AlertsReset();

  public slots:
    void reject() override; // Escape and the close box count as Cancel

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void ShowPage(Page page, const QString& heading);
    void LoadFormat(int sampleRate, int sampleBits, int channels, int bitRate);
    void ShowSampleRate(int hz);
    void ShowChannels(int channels);
    void ShowBitRate(int kbps);
    void SelectSetting(int page, int index);
    void ListProfiles();
    TProfileValues DialogValues() const;
    TProfileDefaults Defaults() const;
    void BrowseFolder(QLineEdit* edit, const QString& title);
    void ShowError(const QString& text);
    QWidget* BuildFoldersPage();
    QWidget* BuildRecordingPage();
    QWidget* BuildFtpPage();
    void AddPageFooter(QWidget* page, QVBoxLayout* layout, int index);
    void ShowSiteScheme(); // the site label follows the SFTP box
    QString FtpScheme, SftpScheme;
};
