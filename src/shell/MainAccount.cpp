// The FTP account on the upload page: every change of an edit box, typed or
// written by code (start-up, the options dialog's OK), goes straight into
// the wizard state, so the state always matches what the page shows.

#include "shell/MainUnit1.h"

#include <QLineEdit>

void TMainForm1::WireAccount() {
    connect(Upload->FTPEdit, &QLineEdit::textChanged, this, &TMainForm1::FTPEditChange);
    connect(Upload->UserEdit, &QLineEdit::textChanged, this, &TMainForm1::UserEditChange);
    connect(Upload->PassEdit, &QLineEdit::textChanged, this, &TMainForm1::PassEditChange);
    connect(Upload->FolderEdit, &QLineEdit::textChanged, this, &TMainForm1::FolderEditChange);
}

// Every upload goes to the user's own server; no control selects the hosted
// account, but its rules stay ready: there the user name makes the host and
// the folder is always the root.
void TMainForm1::FTPEditChange() {
    if (State.OwnServerMode)
        State.FtpHost = Upload->FTPEdit->text();
}

void TMainForm1::UserEditChange() {
    if (State.OwnServerMode) {
        State.FtpUser = Upload->UserEdit->text();
        return;
    }
    State.HostedUser = Upload->UserEdit->text();
    State.HostedFolder = QStringLiteral("/");
    Upload->FolderEdit->setText(QStringLiteral("/"));
    Upload->URLEdit->setText(GetFtpHost());
}

void TMainForm1::PassEditChange() {
    if (State.OwnServerMode)
        State.FtpPass = Upload->PassEdit->text();
    else
        State.HostedPass = Upload->PassEdit->text();
}

void TMainForm1::FolderEditChange() {
    if (State.OwnServerMode)
        State.FtpFolder = Upload->FolderEdit->text();
}
