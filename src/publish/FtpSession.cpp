#include "publish/FtpSession.h"

#include "publish/UploadRequest.h"

#include <QFileInfo>

TFtpSession::TFtpSession(TFtpSessionView& view, QObject* parent)
    : QObject(parent), Client(this), View(view) {
    connect(&Client, &TFtpClient::RequestDone, this, [this](TFtpRequest kind, int error) {
        if (Attached)
            SendAllRequestDone(kind, error);
    });
    connect(&Client, &TFtpClient::Display, this, &TFtpSession::FTP1Display);
    connect(&Client, &TFtpClient::Progress, this, &TFtpSession::FTP1Progress);
}

void TFtpSession::FTPInit() {
    const TSiteName site = ParseSiteName(View.GetFtpHost(), DefaultPort);
    Client.HostName = site.Host;
    Client.Port = site.Ok ? site.Port : DefaultPort;
    RemoteFolder = QStringLiteral("/");
    Client.UserName = View.GetFtpUser();
    Client.Password = View.GetFtpPass();
    Client.Passive = View.UsePassiveMode();
    Client.Tls = View.UseTls();

    const QString folder = View.GetFtpFolder();
    // The root needs no making; any other folder is made after the login,
    // on the same connection, before the change into it.
    Levels = folder.isEmpty() || folder == QLatin1String("/") ? QStringList()
                                                              : FolderLevels(folder);
    RemoteFolder = folder.isEmpty() ? QStringLiteral("/") : folder;
    Client.HostDirName = RemoteFolder;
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

void TFtpSession::SendAllFiles() {
    if (Running())
        return;
    UploadOk = false;
    View.PlaceWindow();
    FTPInit();
    View.SessionStarting();
    Attached = true;
    Current = Phase::Connecting;
    Client.OpenAsync();
}

void TFtpSession::MakeNextLevel() {
    if (Levels.isEmpty()) {
        Current = Phase::ChangingFolder;
        Client.HostDirName = RemoteFolder;
        Client.CwdAsync();
        return;
    }
    Current = Phase::MakingFolder;
    Client.HostDirName = Levels.takeFirst();
    Client.MkdAsync();
}

void TFtpSession::SendAllRequestDone(TFtpRequest kind, int error) {
    // The upload counts only once every file was stored and the session
    // ended well; a failure or Cancel on the way leaves it false.
    UploadOk = false;
    // A level that cannot be made (it exists, or is not ours) is no failure:
    // the change into the folder says whether the folder is there.
    if (kind == TFtpRequest::MakeFolder && error != 0 && Client.Connected())
        error = 0;
    if (error != 0) {
        View.ShowError(error, FtpErrorMessage(Messages, error));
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
        Client.TypeBinaryAsync();
        break;
    case TFtpRequest::Binary:
        StartBatch();
        break;
    case TFtpRequest::Store:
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
        if (Client.Connected()) {
            Current = Phase::Quitting;
            Client.QuitAsync();
        }
        break;
    }
}

void TFtpSession::Closing() {
    UploadOk = false;
    StoredAll = false;
    Attached = false;
    Current = Phase::Idle;
    Client.QuitAndClose();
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
    Client.LocalFileName = local;
    // the name after the last separator, whichever kind the path uses
    const qsizetype cut =
        std::max(local.lastIndexOf(QLatin1Char('/')), local.lastIndexOf(QLatin1Char('\\')));
    Client.HostFileName = local.mid(cut + 1);
    ++FileIndex;
    PutTheFile();
}

void TFtpSession::PutTheFile() {
    const QFileInfo info(Client.LocalFileName);
    FileSize = info.exists() ? info.size() : 0;
    View.StartFileProgress(FileSize);
    Client.PutAsync();
}

void TFtpSession::EndBatch() {
    StoredAll = true;
    Current = Phase::Quitting;
    Client.QuitAsync();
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
    if (line.startsWith(QLatin1String("< 4")) || line.startsWith(QLatin1String("< 5")))
        View.ShowServerMessage(line);
}
