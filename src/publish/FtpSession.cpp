#include "publish/FtpSession.h"

#include "publish/UploadRequest.h"

#include <QCryptographicHash>
#include <QFileInfo>

TFtpSession::TFtpSession(TFtpSessionView& view, QObject* parent)
    : QObject(parent), Client(this), Sftp(this), View(view) {
    for (TTransferClient* c : {static_cast<TTransferClient*>(&Client),
                               static_cast<TTransferClient*>(&Sftp)}) {
        // only the client of the running session drives it
        connect(c, &TTransferClient::RequestDone, this, [this, c](TFtpRequest kind, int error) {
            if (Attached && c == Transfer)
                SendAllRequestDone(kind, error);
        });
        connect(c, &TTransferClient::Display, this, [this, c](const QString& line) {
            if (c == Transfer)
                FTP1Display(line);
        });
        connect(c, &TTransferClient::Progress, this, [this, c](qint64 sent) {
            if (c == Transfer)
                FTP1Progress(sent);
        });
    }
    Sftp.TrustNewKey = [this](const QString& server, const QString& type, const QString& fp) {
        return View.TrustHostKey(server, type, fp);
    };
    Client.TrustNewCertificate = [this](const TServerCertificate& certificate) {
        return View.TrustCertificate(certificate, CertificateQuestion(Messages, certificate));
    };
}

void TFtpSession::FTPInit() {
    const bool sftp = View.UseSftp();
    Transfer = sftp ? static_cast<TTransferClient*>(&Sftp) : &Client;
    const quint16 port = sftp ? DefaultSftpPort : DefaultPort;
    const TSiteName site = ParseSiteName(View.GetFtpHost(), port);
    Transfer->HostName = site.Host;
    Transfer->Port = site.Ok ? site.Port : port;
    Transfer->UserName = View.GetFtpUser();
    Transfer->Password = View.GetFtpPass();
    Client.Passive = View.UsePassiveMode();
    Client.Tls = View.UseTls();

    const QString folder = View.GetFtpFolder();
    // The root needs no making; any other folder is made after the login,
    // on the same connection, before the change into it.
    Levels = folder.isEmpty() || folder == QLatin1String("/") ? QStringList()
                                                              : FolderLevels(folder);
    // An FTP account's root is its home; over SSH the home is where the
    // login lands, and the root is the server's.
    RemoteFolder = !folder.isEmpty() ? folder : sftp ? QStringLiteral(".") : QStringLiteral("/");
    Transfer->HostDirName = RemoteFolder;
    HeldServerMessage.clear();
    View.ResetDisplay();
}

QStringList TFtpSession::FolderLevels(const QString& folder) {
    const bool fromRoot = folder.startsWith(QLatin1Char('/'));
    QStringList levels;
    QString path = fromRoot ? QStringLiteral("/") : QString();
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += part;
        levels << path;
    }
    return levels;
}

QString TFtpSession::TemporaryName(const QString& name) {
    // Published names have every blank made "_", so a name with a blank is
    // never a recording's file; the same name each time lets the next upload
    // replace what a killed one left behind.
    static const QString prefix = QStringLiteral(".uploading ");
    const QString beside = prefix + name;
    if (beside.toUtf8().size() <= 255)
        return beside;
    // too long for a file name: a short stand-in, still one per name
    return prefix +
           QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256)
                                   .toHex()
                                   .left(32));
}

void TFtpSession::SendAllFiles() {
    if (Running())
        return;
    UploadOk = false;
    View.PlaceWindow();
    FTPInit();
    View.SessionStarting();
    Attached = true;
    Current = Phase::Connecting;
    Transfer->OpenAsync();
}

void TFtpSession::MakeNextLevel() {
    if (Levels.isEmpty()) {
        Current = Phase::ChangingFolder;
        Transfer->HostDirName = RemoteFolder;
        Transfer->CwdAsync();
        return;
    }
    Current = Phase::MakingFolder;
    Transfer->HostDirName = Levels.takeFirst();
    Transfer->MkdAsync();
}

void TFtpSession::SendAllRequestDone(TFtpRequest kind, int error) {
    // The upload counts only once every file was stored and the session
    // ended well; a failure or Cancel on the way leaves it false.
    UploadOk = false;
    // A level that cannot be made (it exists, or is not ours) is no failure:
    // the change into the folder says whether the folder is there.
    if (kind == TFtpRequest::MakeFolder && error != 0 && Transfer->Connected())
        error = 0;
    // The refusal of an ignored step stays in the log; one that ends the
    // session shows beside its message, as every other refusal does.
    if ((kind == TFtpRequest::MakeFolder || kind == TFtpRequest::Rename) && error != 0 &&
        !HeldServerMessage.isEmpty())
        View.ShowServerMessage(HeldServerMessage);
    HeldServerMessage.clear();
    if (error == SshError::HostKeyRejected || error == TlsError::CertificateRejected) {
        // the user would not trust the server: nothing was sent, nothing to say
        Closing();
        return;
    }
    if (error != 0) {
        View.ShowError(
            error, FtpErrorMessage(Messages, error, Transfer->ErrorArguments, Transfer == &Sftp));
        Closing();
        return;
    }
    switch (kind) {
    case TFtpRequest::Connect:
        View.SetStatus(Messages.UploadFilesDlg);
        MakeNextLevel();
        break;
    case TFtpRequest::MakeFolder:
        MakeNextLevel();
        break;
    case TFtpRequest::ChangeFolder:
        Current = Phase::SettingBinary;
        Transfer->TypeBinaryAsync();
        break;
    case TFtpRequest::Binary:
        StartBatch();
        break;
    case TFtpRequest::Store:
        RenameIntoPlace();
        break;
    case TFtpRequest::Rename:
        ProcessCopy();
        break;
    case TFtpRequest::Quit:
        Attached = false;
        Current = Phase::Idle;
        UploadOk = StoredAll;
        View.ShowCompleted();
        View.CloseWindow();
        break;
    default:
        if (Transfer->Connected()) {
            Current = Phase::Quitting;
            Transfer->QuitAsync();
        }
        break;
    }
}

void TFtpSession::Closing() {
    UploadOk = false;
    StoredAll = false;
    Attached = false;
    Current = Phase::Idle;
    Transfer->QuitAndClose();
    View.CloseWindow();
}

void TFtpSession::Cancel() {
    if (!Running())
        return;
    Closing();
}

void TFtpSession::StartBatch() {
    FileIndex = 0;
    StoredAll = false;
    ProcessCopy();
}

void TFtpSession::ProcessCopy() {
    if (FileIndex >= UploadFiles.size()) {
        EndBatch();
        return;
    }
    Current = Phase::Sending;
    const QString local = UploadFiles.at(FileIndex);
    Transfer->LocalFileName = local;
    // the name after the last separator, whichever kind the path uses
    const qsizetype cut =
        std::max(local.lastIndexOf(QLatin1Char('/')), local.lastIndexOf(QLatin1Char('\\')));
    FinalName = local.mid(cut + 1);
    Transfer->HostFileName = TemporaryName(FinalName);
    ++FileIndex;
    PutTheFile();
}

void TFtpSession::RenameIntoPlace() {
    // the server has the whole file: only now does it replace the live one
    Current = Phase::Renaming;
    Transfer->RenameFrom = TemporaryName(FinalName);
    Transfer->HostFileName = FinalName;
    Transfer->RenameAsync();
}

void TFtpSession::PutTheFile() {
    const QFileInfo info(Transfer->LocalFileName);
    FileSize = info.exists() ? info.size() : 0;
    View.StartFileProgress(FileSize);
    Transfer->PutAsync();
}

void TFtpSession::EndBatch() {
    StoredAll = true;
    Current = Phase::Quitting;
    Transfer->QuitAsync();
}

void TFtpSession::FTP1Progress(qint64 sent) {
    View.ShowProgress(sent, Messages.ProcessedLbl.value(0) + QString::number(sent) +
                                Messages.ProcessedLbl.value(1) + QString::number(FileSize));
}

void TFtpSession::FTP1Display(const QString& line) {
    if (line.left(6).toUpper() == QLatin1String("> PASS"))
        View.AddLogLine(QStringLiteral("> PASS"));
    else
        View.AddLogLine(line);
    if (!line.startsWith(QLatin1String("< 4")) && !line.startsWith(QLatin1String("< 5")))
        return;
    // A level that exists already is refused, which is no failure, and so is
    // a rename over a file on some servers: whether that refusal is shown
    // waits for the step's outcome.
    if (Current == Phase::MakingFolder || Current == Phase::Renaming)
        HeldServerMessage = line;
    else
        View.ShowServerMessage(line);
}
