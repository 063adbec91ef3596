#include "publish/UploadJob.h"

#include "core/TextCatalogue.h"
#include "publish/FtpClient.h"
#include "publish/SftpClient.h"

#include <QCryptographicHash>
#include <QFileInfo>

TUploadJob::TUploadJob(QObject* parent) : QObject(parent) {
    Messages.Load(TTextCatalogue::FromBytes({}));
}

TUploadJob::~TUploadJob() {
    // the client's last words have no one left to hear them
    if (Transfer) {
        Transfer->disconnect(this);
        delete Transfer;
    }
}

void TUploadJob::MakeClient(const TUploadRequest& request) {
    if (Transfer) {
        // A goodbye still under way ends here; the client may be the one
        // whose signal runs this, so it goes once that is over.
        Transfer->disconnect(this);
        Transfer->Abort();
        Transfer->deleteLater();
        Transfer = nullptr;
    }
    Sftp = request.Protocol == TUploadProtocol::Sftp;
    if (Sftp) {
        auto* sftp = new TSftpClient(this);
        if (!request.KnownHostsFile.isEmpty())
            sftp->KnownHostsFile = request.KnownHostsFile;
        if (Questions)
            sftp->TrustNewKey = [this](const QString& server, const QString& type,
                                       const QString& fingerprint) {
                return Questions && Questions->TrustHostKey(server, type, fingerprint);
            };
        Transfer = sftp;
    } else {
        auto* ftp = new TFtpClient(this);
        ftp->Passive = request.Passive;
        ftp->Tls = request.Protocol == TUploadProtocol::FtpTls;
        ftp->ExtraAuthorities = ExtraAuthorities;
        if (!request.KnownCertsFile.isEmpty())
            ftp->KnownCertsFile = request.KnownCertsFile;
        if (Questions)
            ftp->TrustNewCertificate = [this](const TServerCertificate& certificate) {
                return Questions && Questions->TrustCertificate(
                                        certificate, CertificateQuestion(Messages, certificate));
            };
        Transfer = ftp;
    }
    Transfer->HostName = request.Host;
    Transfer->Port = request.Port;
    Transfer->UserName = request.User;
    Transfer->Password = request.Password;
    connect(Transfer, &TTransferClient::RequestDone, this, &TUploadJob::RequestDone);
    connect(Transfer, &TTransferClient::Display, this, &TUploadJob::ShowLine);
    connect(Transfer, &TTransferClient::Progress, this, &TUploadJob::ShowProgress);
}

bool TUploadJob::Start(const TUploadRequest& request) {
    if (Running())
        return false;
    MakeClient(request);
    Files = request.Files;
    const QString& folder = request.Folder;
    // The root needs no making; any other folder is made after the login,
    // on the same connection, before the change into it.
    Levels =
        folder.isEmpty() || folder == QLatin1String("/") ? QStringList() : FolderLevels(folder);
    // An FTP account's root is its home; over SSH the home is where the
    // login lands, and the root is the server's.
    RemoteFolder = !folder.isEmpty() ? folder : Sftp ? QStringLiteral(".") : QStringLiteral("/");
    Transfer->HostDirName = RemoteFolder;
    HeldServerMessage.clear();
    StoredAll = false;
    emit ClientReady(Transfer);
    emit Started();
    Current = Phase::Connecting;
    Transfer->OpenAsync();
    return true;
}

QStringList TUploadJob::FolderLevels(const QString& folder) {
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

QString TUploadJob::TemporaryName(const QString& name) {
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

void TUploadJob::MakeNextLevel() {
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

void TUploadJob::RequestDone(TTransferRequest kind, int error) {
    if (!Running())
        return;
    // A level that cannot be made (it exists, or is not ours) is no failure:
    // the change into the folder says whether the folder is there.
    if (kind == TTransferRequest::MakeFolder && error != 0 && Transfer->Connected())
        error = 0;
    // The refusal of an ignored step stays in the log; one that ends the
    // job shows beside its message, as every other refusal does.
    if ((kind == TTransferRequest::MakeFolder || kind == TTransferRequest::Rename) && error != 0 &&
        !HeldServerMessage.isEmpty())
        emit ServerMessage(HeldServerMessage);
    HeldServerMessage.clear();
    if (error == SshError::HostKeyRejected || error == TlsError::CertificateRejected) {
        // the user would not trust the server: nothing was sent, nothing to say
        End({}, true);
        return;
    }
    if (error != 0) {
        TUploadOutcome failed;
        failed.Code = error;
        failed.Message = UploadErrorMessage(Messages, error, Transfer->ErrorArguments, Sftp);
        emit Failed(failed.Code, failed.Message);
        End(failed, true);
        return;
    }
    switch (kind) {
    case TTransferRequest::Connect:
        emit Status(Messages.UploadFilesDlg);
        MakeNextLevel();
        break;
    case TTransferRequest::MakeFolder:
        MakeNextLevel();
        break;
    case TTransferRequest::ChangeFolder:
        Current = Phase::SettingBinary;
        Transfer->TypeBinaryAsync();
        break;
    case TTransferRequest::Binary:
        StartBatch();
        break;
    case TTransferRequest::Store:
        RenameIntoPlace();
        break;
    case TTransferRequest::Rename:
        SendNextFile();
        break;
    case TTransferRequest::Quit: {
        // The upload counts only once every file was stored and the job
        // ended well.
        TUploadOutcome done;
        done.Ok = StoredAll;
        End(done, false);
        break;
    }
    default:
        if (Transfer->Connected()) {
            Current = Phase::Quitting;
            Transfer->QuitAsync();
        }
        break;
    }
}

void TUploadJob::End(const TUploadOutcome& outcome, bool quit) {
    Current = Phase::Idle;
    StoredAll = false;
    if (quit)
        Transfer->QuitAndClose();
    emit Finished(outcome);
}

void TUploadJob::Cancel() {
    if (!Running())
        return;
    End({}, true);
}

void TUploadJob::StartBatch() {
    FileIndex = 0;
    StoredAll = false;
    SendNextFile();
}

void TUploadJob::SendNextFile() {
    if (FileIndex >= Files.size()) {
        EndBatch();
        return;
    }
    Current = Phase::Sending;
    const QString local = Files.at(FileIndex);
    Transfer->LocalFileName = local;
    // the name after the last separator, whichever kind the path uses
    const qsizetype cut =
        std::max(local.lastIndexOf(QLatin1Char('/')), local.lastIndexOf(QLatin1Char('\\')));
    FinalName = local.mid(cut + 1);
    Transfer->HostFileName = TemporaryName(FinalName);
    ++FileIndex;
    const QFileInfo info(local);
    FileSize = info.exists() ? info.size() : 0;
    emit FileStarted(FileSize);
    Transfer->PutAsync();
}

void TUploadJob::RenameIntoPlace() {
    // the server has the whole file: only now does it replace the live one
    Current = Phase::Renaming;
    Transfer->RenameFrom = TemporaryName(FinalName);
    Transfer->HostFileName = FinalName;
    Transfer->RenameAsync();
}

void TUploadJob::EndBatch() {
    StoredAll = true;
    Current = Phase::Quitting;
    Transfer->QuitAsync();
}

void TUploadJob::ShowProgress(qint64 sent) {
    emit Progress(sent, Messages.ProcessedLbl.value(0) + QString::number(sent) +
                            Messages.ProcessedLbl.value(1) + QString::number(FileSize));
}

void TUploadJob::ShowLine(const QString& line) {
    if (line.left(6).toUpper() == QLatin1String("> PASS"))
        emit LogLine(QStringLiteral("> PASS"));
    else
        emit LogLine(line);
    if (!line.startsWith(QLatin1String("< 4")) && !line.startsWith(QLatin1String("< 5")))
        return;
    // A level that exists already is refused, which is no failure, and so is
    // a rename over a file on some servers: whether that refusal is shown
    // waits for the step's outcome.
    if (Current == Phase::MakingFolder || Current == Phase::Renaming)
        HeldServerMessage = line;
    else
        emit ServerMessage(line);
}
