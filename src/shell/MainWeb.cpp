// The web output on the main window: Step 2's players and their options with
// the live sample, Step 3's generation and preview, Step 4's copy to a folder
// and Step 5's linking code.

#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/Worker.h"
#include "ui/AlertForms.h"
#include "shell/MainUnit1.h"
#include "shell/SampleBrowser.h"
#include "ui/Widgets.h"
#include "web/EmbedCode.h"
#include "web/FileCopy.h"
#include "web/LinkOptionsUnit.h"
#include "web/PlayerStyles.h"
#include "web/PublishedFiles.h"
#include "web/PublishedPage.h"
#include "web/PublishedSet.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QUrl>

namespace {
// Runs the options group's resize handler whenever its size changes.
class TResizeWatch : public QObject {
  public:
    // Parented to the main window, so the watcher lives as long as the window and is deleted with
    // it; the lambda it holds calls back into that window.
    TResizeWatch(QObject* parent, std::function<void()> onResize)
        : QObject(parent), OnResize(std::move(onResize)) {}

  protected:
    // The filter only observes: it returns the base class's answer, so the resize still reaches
    // the group box after the handler has run.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Resize)
            OnResize();
        return QObject::eventFilter(watched, e);
    }

  private:
    std::function<void()> OnResize;
};

// Copies the seven player settings out of the shared state. Building the sample's parameters and
// generation both use it, and the link options dialog compares a before and after copy.
TPlayerOptions OptionsOf(const WizardState& s) {
    TPlayerOptions o;
    o.AutoStart = s.AutoStart;
    o.PlayBtn = s.PlayBtn;
    o.StopBtn = s.StopBtn;
    o.PauseBtn = s.PauseBtn;
    o.Reseller = s.Reseller;
    o.RemoveLink = s.RemoveLink;
    o.Affiliate = s.Affiliate;
    return o;
}

// Gives an empty string both when the list has no current item and when that item is not selected.
// Callers pass the result to the session's guards, where empty means nothing was chosen.
QString SelectedText(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

bool HasSelection(const QListWidget* list) {
    return list->currentItem() && list->currentItem()->isSelected();
}

// The values kept in State.CodeMode. They decide which set of lines Step 5's memo shows and which
// lines are rewritten when the code is regenerated.
const QString kCode = QStringLiteral("code");
const QString kEmail = QStringLiteral("email");
const QString kPage = QStringLiteral("page");
} // namespace

void TMainForm1::WireWeb() {
    // the file system's order is no order; the players come sorted by name
    Players->swfList->setSortingEnabled(false);
    // The lambda drops the signal's arguments, so the handler always works from the list's current
    // item. That includes a null item, which HasSelection turns away.
    connect(Players->swfList, &QListWidget::currentItemChanged, this, [this] { swfListClick(); });
    connect(Players->PlayBtnCheck, &QCheckBox::toggled, this, &TMainForm1::PlayBtnCheckChange);
    connect(Players->PauseBtnCheck, &QCheckBox::toggled, this, &TMainForm1::PauseBtnCheckChange);
    connect(Players->StopBtnCheck, &QCheckBox::toggled, this, &TMainForm1::StopBtnCheckChange);
    connect(Players->AutoStartCheck, &QCheckBox::toggled, this, &TMainForm1::AutoStartCheckChange);
    // The group's own resize events re-spread the option boxes. Nothing else of the group is
    // touched.
    Players->buttonsGroup->installEventFilter(
        new TResizeWatch(this, [this] { buttonsGroupResize(); }));
    connect(Players->LinkOptionsBtn, &QPushButton::clicked, this, &TMainForm1::LinkOptionsBtnClick);
    connect(Generate->GenerateBtn, &QPushButton::clicked, this, &TMainForm1::GenerateBtnClick);
    connect(Generate->PreviewBtn, &QPushButton::clicked, this, &TMainForm1::PreviewBtnClick);
    // the transcript box shows the selected recording's whenever Step 3 opens
    connect(Stack, &QStackedWidget::currentChanged, this, [this] {
        // Step 3 is the only page whose opening reloads the transcript. Changing to any other page
        // does nothing here.
        if (Stack->currentWidget() == Generate)
            LoadTranscriptMemo();
    });
    connect(Generate->TranscriptMemo, &QPlainTextEdit::textChanged, this,
            &TMainForm1::TranscriptMemoChange);
    connect(Upload->LMDButton1, &QPushButton::clicked, this, &TMainForm1::LMDButton1Click);
    connect(Upload->URLEdit, &QLineEdit::textChanged, this, &TMainForm1::URLEditChange);

    connect(Code->PlayerCodeBtn, &QPushButton::clicked, this, &TMainForm1::PlayerCodeBtnClick);
    connect(Code->EmailCodeBtn, &QPushButton::clicked, this, &TMainForm1::EmailCodeBtnClick);
    connect(Code->PageCodeBtn, &QPushButton::clicked, this, &TMainForm1::PageCodeBtnClick);
    connect(Code->ClipboardBtn, &QPushButton::clicked, this, &TMainForm1::ClipboardBtnClick);
}

// --- Step 2: players and options ---------------------------------------------

void TMainForm1::GetSWFs() {
    // Blocked so that clearing and refilling the list cannot fire currentItemChanged. That would
    // run swfListClick against a half-built list.
    const QSignalBlocker quiet(Players->swfList);
    Players->swfList->clear();
    Players->swfList->addItems(ListPlayers(State.SwfFolder));
    // The list is left with no selection after a refill, so nothing is sampled until a player is
    // chosen, by the user or by SelectFirstPlayer.
    Players->swfList->setCurrentItem(nullptr);
}

void TMainForm1::SelectFirstPlayer() {
    if (Players->swfList->count() == 0)
        return;
    {
        // The change of row is blocked and swfListClick is then called once by hand, so the sample
        // and its parameter file are built exactly once at start-up.
        const QSignalBlocker quiet(Players->swfList);
        Players->swfList->setCurrentRow(0);
    }
    swfListClick();
}

// Sets the sample parameter line and writes the player's parameter file, then returns false when
// the write fails. swfListClick stops there, so the browsers never show a sample without its file.
// For example, SwfFolder "C:/swf/" and player "Basic" give the reported path "C:\swf\Basic.txt".
bool TMainForm1::MakeTxtFile() {
    const QString player = SelectedText(Players->swfList);
    State.ParamLines = QStringList{PlayerParamString(OptionsOf(State), TParamUse::Sample)};
    QString why;
    if (!WriteSampleParamFile(State.SwfFolder, player, OptionsOf(State), &why)) {
        ShowException(
            QStringLiteral("Cannot create file \"%1\". %2")
                .arg(QDir::toNativeSeparators(State.SwfFolder + player + QStringLiteral(".txt")),
                     why));
        return false;
    }
    return true;
}

// Also called by every option box, so any change of option rebuilds the parameter file and reloads
// the same template in both Step 2's and Step 3's browsers. The order is: parameter file, then
// template name, then navigation, then the published set is marked out of date.
void TMainForm1::swfListClick() {
    if (!HasSelection(Players->swfList))
        return;
    if (!MakeTxtFile())
        return;
    State.TemplateFileName = State.SwfFolder + Players->swfList->currentItem()->text() + ".htm";
    const QUrl sample = QUrl::fromLocalFile(State.TemplateFileName);
    Players->WB2->Navigate(sample);
    Generate->WB3->Navigate(sample);
    // the published set and its upload belonged to the previous choice
    Session.PublishedOutdated();
    Generate->GenerateProgress->setValue(0);
}

// A player keeps a Play button or starts by itself (the rule of the player
// choice); the other box only shows what the rule made of it.
void TMainForm1::PlayBtnCheckChange() {
    // The state's setter applies the player rule and may change AutoStart as well. The other box
    // is updated with its signal blocked, so AutoStartCheckChange does not run back into this
    // handler.
    State.SetPlayBtn(Players->PlayBtnCheck->isChecked());
    {
        const QSignalBlocker quiet(Players->AutoStartCheck);
        Players->AutoStartCheck->setChecked(State.AutoStart);
    }
    swfListClick();
}

void TMainForm1::AutoStartCheckChange() {
    State.SetAutoStart(Players->AutoStartCheck->isChecked());
    {
        const QSignalBlocker quiet(Players->PlayBtnCheck);
        Players->PlayBtnCheck->setChecked(State.PlayBtn);
    }
    swfListClick();
}

void TMainForm1::StopBtnCheckChange() {
    // Stop and Pause are plain fields with no rule tying them to another box. They only need the
    // sample rebuilt.
    State.StopBtn = Players->StopBtnCheck->isChecked();
    swfListClick();
}

void TMainForm1::PauseBtnCheckChange() {
    State.PauseBtn = Players->PauseBtnCheck->isChecked();
    swfListClick();
}

void TMainForm1::buttonsGroupResize() {
    Players->SpreadOptions();
}

void TMainForm1::LinkOptionsBtnClick() {
    // With no link options window handed over by start-up, the button does nothing.
    TLinkOptionsForm* dialog = Peers.LinkOptionsForm;
    if (!dialog)
        return;
    const TPlayerOptions before = OptionsOf(State);
    dialog->SetValues(State);
    CentreOn(dialog, this);
    // Only an OK replaces the link option part of the state; any other answer keeps the old
    // values.
    if (ShowAlertModal(dialog) == mrOk)
        static_cast<TLinkOptions&>(State) = dialog->Values();
    const TPlayerOptions after = OptionsOf(State);
    // accepted changes show in the sample at once, like the option boxes
    if (after.Reseller != before.Reseller || after.RemoveLink != before.RemoveLink ||
        after.Affiliate != before.Affiliate)
        swfListClick();
}

// --- Step 3: generation and preview ------------------------------------------

void TMainForm1::GenerateBtnClick() {
    // Reset before the guard, so a refused run also leaves the bar at zero.
    Generate->GenerateProgress->setValue(0);
    // The guard gets both selected names, and the lines after it read both lists' current items
    // directly. This relies on the guard refusing when either name is empty.
    if (Refused(
            Session.CanGenerate(SelectedText(Source->FilesList), SelectedText(Players->swfList))))
        return;
    TPublishInput in;
    in.Recording = Source->FilesList->currentItem()->text();
    in.Player = Players->swfList->currentItem()->text();
    in.Mp3Folder = State.Mp3Folder;
    in.SwfFolder = State.SwfFolder;
    in.GenFolder = State.GenFolder;
    in.Options = OptionsOf(State);
    // the box's text even when it could not be kept in its file
    const QString transcript = TPublishedFiles(in.Recording).TranscriptIn(State.Mp3Folder);
    // When the file is the one the box loaded, its text is taken from the box. That keeps edits
    // whose save failed. Any other recording's transcript is read from disk.
    in.Transcript = transcript == TranscriptPath ? Generate->TranscriptMemo->toPlainText()
                                                 : LoadTranscript(transcript);
    in.Texts = PageTextsFrom([this](const char* key) { return Msg(key); });
    TPublishHooks hooks;
    // Each hook lets the generator report back: progress on the bar, heavy work on the worker, and
    // code, email and page refreshes on Step 5.
    hooks.Progress = [this](int p) { Generate->GenerateProgress->setValue(p); };
    hooks.Runner = RunOnWorker;
    hooks.CodeReady = [this] { GetCodeInfo(); };
    hooks.EmailReady = [this] { GetEmailInfo(); };
    hooks.PagesWritten = [this] {
        if (State.CodeMode == kCode)
            Code->Memo1->setPlainText(State.CodeLines.join(QChar('\n')));
        Code->Memo1->moveCursor(QTextCursor::Start);
    };
    const TPublishResult r = GeneratePublishedSet(in, hooks);
    // The page lines are replaced even when generation failed, so they always reflect the last
    // run.
    State.PageLines.clear();
    for (const QByteArray& line : r.PageLines)
        State.PageLines << FromEightBit(line);
    if (!r.Ok) {
        // an incomplete set is never taken for a generated one
        ShowMessage(GenerationErrorText(r, Msg("MainFormFileErrorDlg")), int(TMsgDlgType::mtError),
                    mbOK);
        return;
    }
    State.ParamLines = QStringList{r.ParamLine};
    // Generated is set only after success. URLEditChange checks it before regenerating the code.
    State.Generated = true;
    if (Peers.MessageForm)
        ShowAlert(Peers.MessageForm, State.AlertFilesGenerated, Msg("MainFormFilesGeneratedDlg"),
                  this);
}

void TMainForm1::LoadTranscriptMemo() {
    const QString recording = SelectedText(Source->FilesList);
    // An empty selection gives an empty path. The box is then blanked and disabled, and
    // TranscriptMemoChange ignores it.
    TranscriptPath =
        recording.isEmpty() ? QString() : TPublishedFiles(recording).TranscriptIn(State.Mp3Folder);
    // Blocked so that loading the text does not count as an edit. An edit would mark the published
    // set out of date and save the file straight back.
    const QSignalBlocker quiet(Generate->TranscriptMemo);
    Generate->TranscriptMemo->setPlainText(
        TranscriptPath.isEmpty() ? QString() : LoadTranscript(TranscriptPath));
    Generate->TranscriptMemo->setEnabled(!TranscriptPath.isEmpty());
    // A new file starts with a clean slate, so its first failed save is reported again.
    TranscriptSaveFailed = false;
}

void TMainForm1::TranscriptMemoChange() {
    // Each edit is saved at once. The published pages are reset before the save, so they go out of
    // date even when the save fails.
    if (TranscriptPath.isEmpty())
        return;
    // the published pages carry the transcript, so they are out of date now
    Session.PublishedOutdated();
    Generate->GenerateProgress->setValue(0);
    QString why;
    if (SaveTranscript(TranscriptPath, Generate->TranscriptMemo->toPlainText(), &why)) {
        TranscriptSaveFailed = false;
        return;
    }
    // said once, not at every key; the box keeps the text for Generate
    if (TranscriptSaveFailed)
        return;
    TranscriptSaveFailed = true;
    ShowMessage(Msg("MainTranscriptSaveDlg").arg(QDir::toNativeSeparators(TranscriptPath), why),
                int(TMsgDlgType::mtError), mbOK);
}

void TMainForm1::PreviewBtnClick() {
    if (Refused(Session.CanPreview(SelectedText(Source->FilesList))))
        return;
    const QString page =
        State.GenFolder + TPublishedFiles(Source->FilesList->currentItem()->text()).Page();
    if (QFileInfo::exists(page)) {
        Launcher::Open(page, Launcher::Kind::Document);
        return;
    }
    // The warning is made of two message texts with the native path between them.
    ShowMessage(Msg("MainFormFileNotExistsDlg0") + QDir::toNativeSeparators(page) +
                    Msg("MainFormFileCannotPrevDlg"),
                int(TMsgDlgType::mtWarning), mbOK);
}

// --- Step 4: copy to a folder ------------------------------------------------

bool TMainForm1::ChooseCopyFolder(const QString& title, QString& folder) {
    // A remembered folder that no longer exists is dropped, so the dialog does not start in a
    // missing place. A cancelled dialog gives an empty string and false.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        folder.clear();
    const QString chosen = BrowseFolderDialog(this, {title, folder});
    folder = chosen;
    return !chosen.isEmpty();
}

void TMainForm1::LMDButton1Click() {
    QString folder = State.FilesCopyPath;
    if (!ChooseCopyFolder(Msg("MainFormFilesCopyDlg"), folder) || folder.isEmpty())
        return;
    // The chosen folder is remembered before the guard, so it is kept even when the copy is
    // refused.
    State.FilesCopyPath = folder;
    if (Refused(Session.CanCopyFiles(SelectedText(Source->FilesList))))
        return;
    const QStringList names = TPublishedFiles(Source->FilesList->currentItem()->text()).SendOrder();
    const QString from = State.GenFolder, to = folder;
    TCopyOutcome failed; // the copy that ended the run, if any
    failed.State = TCopyOutcome::Copied;
    // The files are copied in the order SendOrder gives, and the loop stops at the first failure.
    // Files after it are not copied, and that outcome alone is reported.
    RunOnWorker(
        [&](const TWorkProgress&) {
            for (const QString& name : names) {
                const TCopyOutcome c = CopyOneFile(from + name, QDir(to).filePath(name));
                if (c.State == TCopyOutcome::Failed) {
                    failed = c;
                    return;
                }
            }
        },
        {});
    if (failed.State == TCopyOutcome::Failed) {
        ShowException(failed.Error);
        return;
    }
    // Only after every file was copied is the user offered the folder. Yes opens it in the
    // desktop's file browser.
    if (ShowMessage(Msg("MainFormFilesToPCCopiedDlg"), int(TMsgDlgType::mtConfirmation),
                    mbYes | mbNo) == mrYes)
        Launcher::Open(folder, Launcher::Kind::Folder);
}

// --- Step 5: linking code ----------------------------------------------------

void TMainForm1::GetCodeInfo() {
    const TPublishedFiles set(SelectedText(Source->FilesList));
    // Both the player code and the page code are rebuilt from the selected recording and the
    // address box. The memo is rewritten only when its current mode is one of these two.
    State.CodeLines = EmbedCodeLines(set, Upload->URLEdit->text());
    State.WebCodeLines = QStringList{PageCodeLine(set, Upload->URLEdit->text())};
    if (State.CodeMode == kCode)
        Code->Memo1->setPlainText(State.CodeLines.join(QChar('\n')));
    else if (State.CodeMode == kPage)
        Code->Memo1->setPlainText(State.WebCodeLines.join(QChar('\n')));
}

void TMainForm1::GetEmailInfo() {
    // Rebuilds only the email link. The memo changes only while the email view is shown.
    State.EmailLines = QStringList{
        EmailLink(TPublishedFiles(SelectedText(Source->FilesList)), Upload->URLEdit->text())};
    if (State.CodeMode == kEmail)
        Code->Memo1->setPlainText(State.EmailLines.join(QChar('\n')));
}

void TMainForm1::ShowCodeView(const QString& mode) {
    State.CodeMode = mode;
    // Any mode other than code or email falls through to the page lines and the page view.
    const QStringList& lines = mode == kCode    ? State.CodeLines
                               : mode == kEmail ? State.EmailLines
                                                : State.WebCodeLines;
    Code->ShowView(mode == kCode    ? TCodePage::PlayerView
                   : mode == kEmail ? TCodePage::EmailView
                                    : TCodePage::PageView,
                   lines.join(QChar('\n')));
}

void TMainForm1::PlayerCodeBtnClick() {
    ShowCodeView(kCode);
}

void TMainForm1::EmailCodeBtnClick() {
    ShowCodeView(kEmail);
}

void TMainForm1::PageCodeBtnClick() {
    ShowCodeView(kPage);
}

void TMainForm1::ClipboardBtnClick() {
    Code->CopyToClipboard();
}

void TMainForm1::URLEditChange() {
    State.FtpUrl = Upload->URLEdit->text();
    // When StripHttp shortens the text, setText fires this handler a second time. That pass finds
    // nothing left to strip and carries on.
    const QString stripped = StripHttp(State.FtpUrl);
    if (stripped != State.FtpUrl) {
        // the box takes the shortened text, which runs this handler again
        State.FtpUrl = stripped;
        Upload->URLEdit->setText(stripped);
        return;
    }
    // Before a set has been generated, only the address is stored. The code and email lines are
    // regenerated from the new address only afterwards.
    if (State.Generated) {
        GetEmailInfo();
        GetCodeInfo();
    }
}
