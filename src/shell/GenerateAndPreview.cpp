// Step 3: generating the published set of the chosen recording and player,
// its preview, and the transcript kept beside the recording.

#include "core/PublishedFiles.h"
#include "core/WizardSession.h"
#include "platform/Launcher.h"
#include "platform/Worker.h"
#include "shell/Pages.h"
#include "ui/AlertForms.h"
#include "web/PlayerStyles.h"
#include "web/PublishedPage.h"
#include "web/PublishedSet.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>

void TGeneratePage::Wire() {
    connect(GenerateBtn, &QPushButton::clicked, this, &TGeneratePage::GenerateBtnClick);
    connect(PreviewBtn, &QPushButton::clicked, this, &TGeneratePage::PreviewBtnClick);
    connect(TranscriptMemo, &QPlainTextEdit::textChanged, this,
            &TGeneratePage::TranscriptMemoChange);
    // a set that no longer matches the choices shows no progress
    connect(Session, &TWizardSession::PublishedOutdated, this,
            [this] { GenerateProgress->setValue(0); });
}

void TGeneratePage::GenerateBtnClick() {
    GenerateProgress->setValue(0);
    const QString recording = Host->SelectedRecording(), player = Host->SelectedPlayer();
    if (Refused(Session->CanGenerate(recording, player)))
        return;
    TPublishInput in;
    in.Recording = recording;
    in.Player = player;
    in.Mp3Folder = State->Mp3Folder;
    in.SwfFolder = State->SwfFolder;
    in.GenFolder = State->GenFolder;
    in.Options = PlayerOptionsOf(*State, *State);
    // the box's text even when it could not be kept in its file
    const QString transcript = TPublishedFiles(in.Recording).TranscriptIn(State->Mp3Folder);
    in.Transcript =
        transcript == TranscriptPath ? TranscriptMemo->toPlainText() : LoadTranscript(transcript);
    in.Texts = PageTextsFrom([this](const char* key) { return Msg(key); });
    TPublishHooks hooks;
    hooks.Progress = [this](int p) { GenerateProgress->setValue(p); };
    hooks.Runner = RunOnWorker;
    hooks.CodeReady = [this] { Host->CodeOutdated(); };
    hooks.EmailReady = [this] { Host->EmailOutdated(); };
    hooks.PagesWritten = [this] { Host->PagesWritten(); };
    const TPublishResult r = GeneratePublishedSet(in, hooks);
    QStringList pageLines;
    for (const QByteArray& line : r.PageLines)
        pageLines << FromEightBit(line);
    Session->SetPageLines(pageLines);
    if (!r.Ok) {
        // an incomplete set is never taken for a generated one
        ShowMessage(GenerationErrorText(r, Msg("MainFormFileErrorDlg")), int(TMsgDlgType::mtError),
                    mbOK);
        return;
    }
    Session->PublishedSetGenerated(r.ParamLine);
    if (Peers().MessageForm)
        ShowAlert(Peers().MessageForm, *Session, TAlert::FilesGenerated,
                  Msg("MainFormFilesGeneratedDlg"), Host->Window());
}

void TGeneratePage::LoadTranscriptMemo() {
    const QString recording = Host->SelectedRecording();
    TranscriptPath =
        recording.isEmpty() ? QString() : TPublishedFiles(recording).TranscriptIn(State->Mp3Folder);
    const QSignalBlocker quiet(TranscriptMemo);
    TranscriptMemo->setPlainText(TranscriptPath.isEmpty() ? QString()
                                                          : LoadTranscript(TranscriptPath));
    TranscriptMemo->setEnabled(!TranscriptPath.isEmpty());
    TranscriptSaveFailed = false;
}

void TGeneratePage::TranscriptMemoChange() {
    if (TranscriptPath.isEmpty())
        return;
    // the published pages carry the transcript, so they are out of date now
    Session->TranscriptEdited();
    QString why;
    if (SaveTranscript(TranscriptPath, TranscriptMemo->toPlainText(), &why)) {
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

void TGeneratePage::PreviewBtnClick() {
    const QString recording = Host->SelectedRecording();
    if (Refused(Session->CanPreview(recording)))
        return;
    const QString page = State->GenFolder + TPublishedFiles(recording).Page();
    if (QFileInfo::exists(page)) {
        // without a browser the click would otherwise seem to do nothing
        if (!Launcher::Open(page, Launcher::Kind::Document))
            ShowMessage(Msg("MainBrowserFailedDlg").arg(QDir::toNativeSeparators(page)),
                        int(TMsgDlgType::mtWarning), mbOK);
        return;
    }
    ShowMessage(Msg("MainFormFileNotExistsDlg0") + QDir::toNativeSeparators(page) +
                    Msg("MainFormFileCannotPrevDlg"),
                int(TMsgDlgType::mtWarning), mbOK);
}
