/*
 * Runs the main window of a five-step wizard, with the welcome page in front, from creation to
 * close. The constructor builds the pages, connects navigation and help, then calls FormCreate.
 * The first setVisible runs FormShow, which loads folders, settings and accounts into the session
 * and the controls before the splash closes. Navigation asks the session's guard for each Next,
 * and refusals are shown through TextOf and Refused. A confirmed FormClose writes the settings and
 * the window placement in one batch, releases the audio and sets Closing, so a later close goes
 * through without asking again.
 */
#include "shell/MainUnit1.h"

#include "core/PublishedFiles.h"
#include "core/SettingsIO.h"
#include "core/SettingsStore.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/ProgramFolder.h"
#include "publish/FTPSendUnit.h"
#include "shell/About.h"
#include "ui/AlertForms.h"
#include "ui/HintWindow.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>

namespace {
// The offset is passed to StandardMessagePos for every message shown through ShowMessage.
constexpr int kMainMessageOffset = 130;
// show commands of the stored window placement
constexpr int kShowNormal = 1, kShowMinimized = 2, kShowMaximized = 3;
} // namespace

// The library hooks and the settings store are set up before the pages are built, and FormCreate
// runs last, after all connections exist, because it reads the store and triggers the source
// page's handlers.
TMainForm1::TMainForm1(QWidget* parent, CaptureBackendFactory capture)
    : QWidget(parent), CaptureFactory(std::move(capture)) {
    setObjectName(QStringLiteral("MainForm1"));
    resize(610, 425);
    setMinimumSize(610, 425);
    // Name checks and the published write order come from free functions, so the session's library
    // needs no access to the window.
    Session.Library.CheckName = CheckRecordingName;
    Session.Library.PublishedAs = [](const QString& r) { return TPublishedFiles(r).WriteOrder(); };
    Store = std::make_unique<TSettingsStore>(TSettingsStore::DefaultFilePath());
    BuildPages();

    // The hint window filters the events of the whole application; the destructor removes that
    // filter again.
    FlatHint1 = new THintWindow(this);
    qApp->installEventFilter(FlatHint1);

    connect(Welcome->NextBtn, &QPushButton::clicked, this, &TMainForm1::NextBtn0Click);
    connect(Source->BackBtn, &QPushButton::clicked, this, &TMainForm1::BackBtn1Click);
    connect(Source->NextBtn, &QPushButton::clicked, this, &TMainForm1::NextBtn1Click);
    connect(Players->BackBtn, &QPushButton::clicked, this, &TMainForm1::BackBtn2Click);
    connect(Players->NextBtn, &QPushButton::clicked, this, &TMainForm1::NextBtn2Click);
    connect(Generate->BackBtn, &QPushButton::clicked, this, &TMainForm1::BackBtn3Click);
    connect(Generate->NextBtn, &QPushButton::clicked, this, &TMainForm1::NextBtn3Click);
    connect(Upload->BackBtn, &QPushButton::clicked, this, &TMainForm1::BackBtn4Click);
    connect(Upload->NextBtn, &QPushButton::clicked, this, &TMainForm1::NextBtn4Click);
    connect(Code->BackBtn, &QPushButton::clicked, this, &TMainForm1::BackBtn5Click);
    connect(Code->StartOverBtn, &QPushButton::clicked, this, &TMainForm1::StartOverBtnClick);
    // Pages 0 to 4 close through their Finish buttons; the Code page closes through CloseBtn5
    // instead.
    for (int i = 0; i < 5; ++i)
        connect(Page(i).FinishBtn, &QPushButton::clicked, this, &TMainForm1::FinishBtn0Click);
    connect(Code->CloseBtn5, &QPushButton::clicked, this, &TMainForm1::FinishBtn0Click);
    // Each help button passes its own step number, 1 to 5, to HelpBtnClick.
    for (int i = 1; i <= 5; ++i)
        connect(Page(i).HelpBtn, &QPushButton::clicked, this, [this, i] { HelpBtnClick(i); });
    connect(Welcome->Image2, &TImageButton::clicked, this, &TMainForm1::Image2Click);
    connect(Welcome->AboutBtn, &QPushButton::clicked, this, &TMainForm1::AboutBtnClick);
    WireOptions();
    // the transcript box shows the selected recording's whenever Step 3 opens
    connect(Stack, &QStackedWidget::currentChanged, this, [this] {
        if (Stack->currentWidget() == Generate)
            Generate->LoadTranscriptMemo();
    });
    connect(Players->LMDSimpleLabel1, &QLabel::linkActivated, this, [this] {
        // The link opens MorePlayersUrl; if it cannot be opened, the address is shown in a warning
        // instead.
        if (!Launcher::Open(Players->MorePlayersUrl))
            BrowserFailed(Players->MorePlayersUrl);
    });

    FormCreate();
}

TMainForm1::~TMainForm1() {
    // The window's placement was saved with the settings by the confirmed
    // close; a refused close writes nothing.
    qApp->removeEventFilter(FlatHint1);
    // The pages work on the session through pointers: they go first.
    delete Stack;
    // Setting Stack to null after the delete means any later access fails clearly instead of
    // reaching freed pages.
    Stack = nullptr;
}

TSettingsStore& TMainForm1::INIState() {
    return *Store;
}

// An unknown key gives an empty text.
QString TMainForm1::Msg(const char* key) const {
    return Messages.value(QString::fromLatin1(key));
}

// Two forms are possible. With KeyAfter set, the result is Key's text, then the first argument,
// then KeyAfter's text. Otherwise each argument fills the lowest remaining placeholder in turn:
// "%1 of %2" with {"a","b"} becomes "a of %2" and then "a of b".
QString TMainForm1::TextOf(const TGuardAnswer& answer) const {
    if (!answer.KeyAfter.isEmpty())
        return Messages.value(answer.Key) + answer.Args.value(0) + Messages.value(answer.KeyAfter);
    QString text = Messages.value(answer.Key);
    for (const QString& arg : answer.Args)
        text = text.arg(arg);
    return text;
}

// Only a Refused answer shows the error and returns true; Confirm and allowed answers return false
// and are left to the caller.
bool TMainForm1::Refused(const TGuardAnswer& answer) {
    if (answer.Kind != TGuardAnswer::Refused)
        return false;
    ShowMessage(TextOf(answer), int(TMsgDlgType::mtError), mbOK);
    return true;
}

void TMainForm1::ShowException(const QString& text) {
    MessageDlgPos(text, TMsgDlgType::mtError, mbOK, -1, -1, this);
}

// The kind is cast back to TMsgDlgType, and the result is the dialog's button code, such as mrOk
// or mrCancel.
int TMainForm1::ShowMessage(const QString& text, int kind, unsigned buttons) {
    const QPoint p = StandardMessagePos(this, kMainMessageOffset);
    return MessageDlgPos(text, static_cast<TMsgDlgType>(kind), buttons, p.x(), p.y(), this);
}

bool TMainForm1::UploadOk() const {
    return Session.UploadOk();
}

void TMainForm1::SetUploadOk(bool ok) {
    Session.SetUploadOk(ok);
}

// --- life cycle -------------------------------------------------------------

void TMainForm1::FormCreate() {
    // First run: no saved placement is applied, the window opens centred.
    if (!INIState().KeyExists())
        FormStateEnabled = false;
    // The foreign flag is kept for the warning at first show and to silence the failure message
    // when saving.
    SettingsForeign = INIState().Foreign();
    // The texts have to be loaded before anything below that uses Msg.
    LoadTexts();
    Session.ForgetImportedSelection();
    Session.Transport.ChooseRecording();
    Source->ShowTransport();
    Players->LMDSimpleLabel1->setVisible(ShowMorePlayersLink(INIState()));
    Session.ForgetOutput();
    // setChecked does not emit clicked, so the radio's handler is called explicitly to set up
    // recording mode.
    Source->RecRadio->setChecked(true);
    RecRadioClick();
    Source->CreateAudio(CaptureFactory);
}

// A show that arrives while FormShow runs, for example from the splash's event loop, is dropped;
// the outer call maps the window once FormShow returns.
void TMainForm1::setVisible(bool visible) {
    if (visible && Loading)
        return; // the first show maps the window once the splash has closed
    const bool first = visible && !ShownOnce;
    if (first) {
        ShownOnce = true;
        Loading = true;
        FormShow();
        Loading = false;
    }
    // The window is mapped before the foreign-settings warning, so the warning appears over it.
    QWidget::setVisible(visible);
    // A settings file that is not ours is left as it is; say so once, over
    // the window.
    if (first && SettingsForeign)
        ShowMessage(
            Msg("MainSettingsForeignDlg").arg(QDir::toNativeSeparators(INIState().FilePath())),
            int(TMsgDlgType::mtWarning), mbOK);
}

void TMainForm1::FormShow() {
    const QString exe = ProgramFolder();
    TWorkingFolders folders = DefaultWorkingFolders(exe);
    // an installed program shows its players from the user's own copy, where
    // Step 2 can write their parameter files; without one, the program's own
    if (folders.PerUser && !RefreshPlayerCopy(exe + QStringLiteral("SWF/"), folders.Swf))
        folders.Swf = exe + QStringLiteral("SWF/");
    Session.LoadFolders(INIState(), folders);
    // A data folder is created only when the default path was kept; a folder read from the
    // settings is not created here.
    if (folders.PerUser) {
        // the user's data folders are ours to make; stored folders stay as they are
        if (Session.State().Mp3Folder == folders.Mp3)
            QDir().mkpath(folders.Mp3);
        if (Session.State().GenFolder == folders.Gen)
            QDir().mkpath(folders.Gen);
    }
    // The session takes the proposed name before ImportFiles and GetSWFs fill the lists.
    Session.SetRecordingName(Source->FnameEdit->text());
    ImportFiles();
    GetSWFs();
    Session.StartShowing();
    Stack->setCurrentIndex(0);
    // Pages 1 to 5 get Welcome's logo, which BuildPages loaded.
    for (int i = 1; i < 6; ++i)
        Page(i).Logo->setPixmap(Welcome->Logo->pixmap());
    for (THelpImage* h :
         {Source->imgHelp2, Generate->imgHelp3, Upload->imgHelp4, Upload->imgHelp5,
          Upload->imgHelp6, Upload->imgHelp7, Upload->imgHelp8, Code->imgHelp9, Players->imgHelp10,
          Players->imgHelp11, Upload->imgHelp5ZEP, Upload->imgHelp6ZEP})
        h->CopyPicture(Source->imgHelp1);

    Session.LoadRecordingFormat(INIState());
    Session.LoadAccountsAndOptions(INIState(), [this](const QString& name, bool value) {
        // each flag goes to its check box right after it is read
        QCheckBox* box = nullptr;
        // Flag names are compared without case, and a name that matches no box is ignored.
        if (name.compare("PlayBtn", Qt::CaseInsensitive) == 0)
            box = Players->PlayBtnCheck;
        else if (name.compare("StopBtn", Qt::CaseInsensitive) == 0)
            box = Players->StopBtnCheck;
        else if (name.compare("PauseBtn", Qt::CaseInsensitive) == 0)
            box = Players->PauseBtnCheck;
        else if (name.compare("AutoStart", Qt::CaseInsensitive) == 0)
            box = Players->AutoStartCheck;
        if (box)
            box->setChecked(value);
    });
    Source->PolishCheck->setChecked(Session.State().Polish);
    // Each setText fires the boxes' change handlers, just as in ApplyOptions.
    Upload->FTPEdit->setText(Session.State().FtpHost);
    Upload->UserEdit->setText(Session.State().FtpUser);
    Upload->PassEdit->setText(Session.State().FtpPass);
    Upload->FolderEdit->setText(Session.State().FtpFolder);
    Upload->URLEdit->setText(Session.State().FtpUrl);
    Upload->ShowSiteScheme();
    SelectFirstPlayer();

    // Keep the splash until it has been up for its minimum time.
    if (SplashMayClose) {
        // The loop blocks until events arrive and checks again after each batch, ending once
        // SplashMayClose returns true.
        while (!SplashMayClose())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    if (CloseSplash)
        CloseSplash();
}

void TMainForm1::FormActivate() {
    // This runs on every activation, so a window that is no longer maximised is maximised again
    // whenever it is activated and the stored state reads 2.
    if (ReadWindowStateWS(INIState()) == 2 && !isMaximized())
        showMaximized();
}

void TMainForm1::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QWidget::changeEvent(e);
}

// Once a confirmed FormClose has set Closing, any later close event is accepted without asking
// again.
void TMainForm1::closeEvent(QCloseEvent* e) {
    if (Closing) {
        e->accept();
        return;
    }
    if (!FormClose()) {
        e->ignore();
        return;
    }
    e->accept();
}

bool TMainForm1::FormClose() {
    // A first run still saves where its window was.
    if (!FormStateEnabled)
        FormStateEnabled = true;
    const QString text = Msg("MainFormCloseDlg0") + "\n\r" + Msg("MainFormCloseDlg1");
    if (ShowMessage(text, int(TMsgDlgType::mtConfirmation), mbOK | mbCancel) != mrOk)
        return false;
    // Settings and the window's placement in one replace of the store file.
    TSettingsBatch batch(INIState());
    Session.SaveSettings(batch, isMaximized());
    SaveWindowState(batch);
    // (a foreign settings file was reported at start and is left alone)
    if (!batch.Commit() && !SettingsForeign)
        ShowMessage(
            Msg("MainSettingsNotSavedDlg").arg(QDir::toNativeSeparators(INIState().FilePath())),
            int(TMsgDlgType::mtError), mbOK);
    // Output is forgotten and audio released only after the save, and Closing is set last.
    Session.ForgetOutput();
    Source->ReleaseAudio();
    Closing = true;
    return true;
}

void TMainForm1::RestorePlacement() {
    if (!FormStateEnabled)
        return;
    const auto stored = ParseWindowValue(INIState().ReadString("Main", "Window", QString()));
    if (!stored)
        return;
    // This fallback rectangle is used only when no screen can be found.
    QRect desktop(0, 0, 1024, 768);
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        desktop = s->virtualGeometry(); // may start left of or above the primary screen
    const QRect r = FitOnDesktop(*stored, desktop);
    // left/top place the frame, the extent is the window's own size
    move(r.topLeft());
    // A stored size below the minimum is enlarged: 500×300 becomes 610×425.
    resize(r.size().expandedTo(minimumSize()));
}

void TMainForm1::SaveWindowState(TSettingsBatch& batch) {
    int showCmd = kShowNormal;
    if (isMaximized())
        showCmd = kShowMaximized;
    else if (isMinimized())
        showCmd = kShowMinimized;
    // In the normal state pos() already gives the frame's corner. For a maximised or minimised
    // window, normalGeometry is the client area, so the frame offset is taken off: with an offset
    // of (8,31), a client corner at (100,131) is stored as (92,100).
    QRect restored;
    if (showCmd == kShowNormal) {
        restored = QRect(pos(), size());
    } else {
        const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
        restored = QRect(normalGeometry().topLeft() - frameOffset, normalGeometry().size());
    }
    batch.WriteString("Main", "Window", FormatWindowValue(0, showCmd, restored));
}

// --- navigation -------------------------------------------------------------

void TMainForm1::GoToPage(int index) {
    Stack->setCurrentIndex(index);
}

void TMainForm1::NextBtn0Click() {
    GoToPage(1);
    // Entering Step 1 from the welcome page or from Step 2 proposes a fresh name;
    // StartOverBtnClick does not.
    Source->FnameEdit->setText(Session.Library.ProposeName());
}

void TMainForm1::BackBtn1Click() {
    GoToPage(0);
}

void TMainForm1::NextBtn1Click() {
    if (!Refused(Session.NextFromSource(SelectedRecording())))
        GoToPage(2);
}

void TMainForm1::BackBtn2Click() {
    GoToPage(1);
    Source->FnameEdit->setText(Session.Library.ProposeName());
}

void TMainForm1::NextBtn2Click() {
    if (!Refused(Session.NextFromPlayer(SelectedPlayer())))
        GoToPage(3);
}

void TMainForm1::BackBtn3Click() {
    GoToPage(2);
}

void TMainForm1::NextBtn3Click() {
    const QString recording = SelectedRecording();
    // Completeness of the published files is checked only when the guard calls this function.
    if (!Refused(Session.NextFromGenerate(recording, [&] {
            return TPublishedFiles(recording).CompleteIn(Session.State().GenFolder);
        })))
        GoToPage(4);
}

void TMainForm1::BackBtn4Click() {
    GoToPage(3);
}

void TMainForm1::NextBtn4Click() {
    const TGuardAnswer answer = Session.NextFromUpload();
    if (answer.IsAllowed()) {
        GoToPage(5);
        return;
    }
    // When upload is not allowed, Step 5 opens only if the reminder returns true; without a
    // reminder form the wizard stays on this step.
    if (Peers.AlertUploadForm &&
        ShowUploadReminder(Peers.AlertUploadForm, Session, TAlert::UploadNotComplete,
                           TextOf(answer), this))
        GoToPage(5);
}

void TMainForm1::BackBtn5Click() {
    GoToPage(4);
}

void TMainForm1::StartOverBtnClick() {
    GoToPage(1);
}

void TMainForm1::FinishBtn0Click() {
    close();
}

void TMainForm1::HelpBtnClick(int step) {
    // If the help topic cannot be opened, the warning shows the topic's path with native
    // separators.
    if (!Launcher::OpenHelpTopic(step))
        BrowserFailed(QDir::toNativeSeparators(Launcher::HelpTopicPath(step)));
}

void TMainForm1::Image2Click() {
    if (!Launcher::Open(Msg("MainHelpLink")))
        BrowserFailed(Msg("MainHelpLink"));
}

void TMainForm1::BrowserFailed(const QString& what) {
    ShowMessage(Msg("MainBrowserFailedDlg").arg(what), int(TMsgDlgType::mtWarning), mbOK);
}

void TMainForm1::AboutBtnClick() {
    // Without an About form the button does nothing.
    if (!Peers.AboutFrm)
        return;
    CentreOn(Peers.AboutFrm, this);
    ShowAlertModal(Peers.AboutFrm);
}
