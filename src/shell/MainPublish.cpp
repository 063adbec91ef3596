// The upload page: the account the session reads and the upload request.

#include "publish/FTPSendUnit.h"
#include "publish/UploadRequest.h"
#include "shell/MainUnit1.h"
#include "ui/Texts.h"
#include "web/PublishedFiles.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
TUploadAccount Account(const TMainForm1& m) {
    // The edits, not the state fields: a session uses what the page shows.
    return FtpAccountFor(m.State.OwnServerMode,
                         {m.UploadPage().FTPEdit->text(), m.UploadPage().UserEdit->text(),
                          m.UploadPage().PassEdit->text(), m.UploadPage().FolderEdit->text()});
}

// The modes belong to the own server's account; the hosting service's
// server is not the user's to configure.
TUploadSettings UploadSettings(const WizardState& s, const TUploadAccount& account) {
    TUploadSettings u;
    u.Account = account;
    u.Passive = s.FtpPassive;
    u.Sftp = s.OwnServerMode && s.FtpSftp;
    u.Tls = s.OwnServerMode && s.FtpTls && !s.FtpSftp;
    u.AlertUploadComplete = s.AlertUploadComplete;
    return u;
}
} // namespace

QString TMainForm1::GetFtpHost() const {
    return Account(*this).Host;
}

QString TMainForm1::GetFtpUser() const {
    return Account(*this).User;
}

QString TMainForm1::GetFtpPass() const {
    return Account(*this).Pass;
}

QString TMainForm1::GetFtpFolder() const {
    return Account(*this).Folder;
}

void TMainForm1::WirePublish() {
    connect(Upload->UploadBtn, &QPushButton::clicked, this, &TMainForm1::UploadBtnClick);
}

void TMainForm1::UploadBtnClick() {
    // One session at a time: a request while one runs only brings it back
    // to sight, and leaves its file list alone.
    if (Peers.FTPSendForm && Peers.FTPSendForm->Session.Running())
        return Peers.FTPSendForm->SendAllFiles();
    const TPublishedFiles set(SelectedRecording());
    TWizardSession::TUploadInputs in;
    in.Recording = SelectedRecording();
    in.User = Upload->UserEdit->text();
    in.Pass = Upload->PassEdit->text();
    in.Site = GetFtpHost();
    in.MissingFile = [&] { return set.MissingIn(State.GenFolder); };
    in.SiteNameOk = [&] {
        const bool sftp = State.OwnServerMode && State.FtpSftp;
        return ParseSiteName(in.Site, sftp ? 22 : 21).Ok;
    };
    if (Refused(Session.CanUpload(in)))
        return;
    const QStringList files = set.PathsIn(State.GenFolder);
    TFTPSendForm* form = Peers.FTPSendForm;
    if (!form)
        return;
    form->Settings = UploadSettings(State, Account(*this));
    form->UploadFiles.clear();
    form->UploadFiles << files;
    form->Label1->setText(LabelText(Msg("MainFormUploadingFilesCpt")));
    form->SendAllFiles();
}
