// Step 4: the account the upload uses, the upload request and the copy of
// the published set to a folder.

#include "core/CopyToFolder.h"
#include "core/PublishedFiles.h"
#include "core/UploadRequest.h"
#include "core/WizardSession.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/Worker.h"
#include "publish/FTPSendUnit.h"
#include "shell/Pages.h"
#include "ui/Texts.h"
#include "web/EmbedCode.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void TUploadPage::Wire() {
    connect(FTPEdit, &QLineEdit::textChanged, this, &TUploadPage::FTPEditChange);
    connect(UserEdit, &QLineEdit::textChanged, this, &TUploadPage::UserEditChange);
    connect(PassEdit, &QLineEdit::textChanged, this, &TUploadPage::PassEditChange);
    connect(FolderEdit, &QLineEdit::textChanged, this, &TUploadPage::FolderEditChange);
    connect(URLEdit, &QLineEdit::textChanged, this, &TUploadPage::URLEditChange);
    connect(UploadBtn, &QPushButton::clicked, this, &TUploadPage::UploadBtnClick);
    connect(LMDButton1, &QPushButton::clicked, this, &TUploadPage::LMDButton1Click);
}

// --- the account ---------------------------------------------------------------
// Every change of a box, typed or written by code (start-up, the options
// dialog's OK), goes straight to the session, so the state always matches
// what the page shows.

TUploadAccount TUploadPage::Account() const {
    // The boxes, not the state fields: a session uses what the page shows.
    return UploadAccountFor(State->OwnServerMode,
                         {FTPEdit->text(), UserEdit->text(), PassEdit->text(), FolderEdit->text()});
}

QString TUploadPage::GetFtpHost() const {
    return Account().Host;
}

QString TUploadPage::GetFtpUser() const {
    return Account().User;
}

QString TUploadPage::GetFtpPass() const {
    return Account().Pass;
}

QString TUploadPage::GetFtpFolder() const {
    return Account().Folder;
}

// Every upload goes to the user's own server; no control selects the hosted
// account, but its rules stay ready: there the user name makes the host and
// the folder is always the root.
void TUploadPage::FTPEditChange() {
    Session->SetSiteName(FTPEdit->text());
}

void TUploadPage::UserEditChange() {
    Session->SetUserName(UserEdit->text());
    if (State->OwnServerMode)
        return;
    FolderEdit->setText(QStringLiteral("/"));
    URLEdit->setText(GetFtpHost());
}

void TUploadPage::PassEditChange() {
    Session->SetPassword(PassEdit->text());
}

void TUploadPage::FolderEditChange() {
    Session->SetUploadFolder(FolderEdit->text());
}

// --- the upload ------------------------------------------------------------------

void TUploadPage::UploadBtnClick() {
    TFTPSendForm* form = Peers().FTPSendForm;
    // One job at a time: a request while one runs only brings it back to
    // sight, and leaves its file list alone.
    if (form && form->BringBackRunning())
        return;
    const QString recording = Host->SelectedRecording();
    const TPublishedFiles set(recording);
    const TUploadAccount account = Account();
    TWizardSession::TUploadInputs in;
    in.Recording = recording;
    in.User = UserEdit->text();
    in.Pass = PassEdit->text();
    in.Site = account.Host;
    in.MissingFile = [&] { return set.MissingIn(State->GenFolder); };
    in.SiteNameOk = [&] { return ParseSiteName(in.Site, State->UsesSftp() ? 22 : 21).Ok; };
    if (Refused(Session->CanUpload(in)))
        return;
    const TUploadRequest request = Session->UploadRequestFor(
        set.PathsIn(State->GenFolder),
        {FTPEdit->text(), UserEdit->text(), PassEdit->text(), FolderEdit->text()});
    form = Peers().FTPSendForm; // the boxes above ran their own loops
    if (!form)
        return;
    Session->UploadStarted();
    form->Upload(request, State->AlertUploadComplete);
}

// --- the copy to a folder --------------------------------------------------------

void TUploadPage::LMDButton1Click() {
    QString folder = State->FilesCopyPath;
    if (!ChooseCopyFolder(Msg("MainFormFilesCopyDlg"), folder) || folder.isEmpty())
        return;
    Session->SetCopyFolder(folder);
    const QString recording = Host->SelectedRecording();
    if (Refused(Session->CanCopyFiles(recording)))
        return;
    const QStringList names = TPublishedFiles(recording).SendOrder();
    const QString from = State->GenFolder;
    TFolderCopy copy;
    RunOnWorker([&](const TWorkProgress&) { copy = CopyToFolder(from, names, folder); }, {});
    if (const TFolderCopy::TFile* failed = copy.Failure()) {
        ShowException(failed->Outcome.Error);
        return;
    }
    if (ShowMessage(Msg("MainFormFilesToPCCopiedDlg"), int(TMsgDlgType::mtConfirmation),
                    mbYes | mbNo) == mrYes)
        Launcher::Open(folder, Launcher::Kind::Folder);
}

bool TUploadPage::ChooseCopyFolder(const QString& title, QString& folder) {
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        folder.clear();
    const QString chosen = BrowseFolderDialog(Host->Window(), {title, folder});
    folder = chosen;
    return !chosen.isEmpty();
}

void TUploadPage::URLEditChange() {
    const QString stripped = StripHttp(URLEdit->text());
    Session->SetSiteAddress(stripped);
    if (stripped != URLEdit->text()) {
        // the box takes the shortened text, which runs this handler again
        URLEdit->setText(stripped);
        return;
    }
    if (State->Generated) {
        Host->EmailOutdated();
        Host->CodeOutdated();
    }
}
