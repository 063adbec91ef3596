#pragma once
// One upload session: log in, make the folder level by level where the
// upload goes (failures ignored), change into it, binary type, per file a
// store under a temporary name and its rename over the file's own name,
// QUIT; each step is a queued completion of the one connection, and
// failures turn into advice messages and end the session. The upload window
// and the ftpsend tool both drive it and show what it reports through
// TFtpSessionView.

#include "publish/FtpClient.h"
#include "publish/SftpClient.h"
#include "publish/FtpMessages.h"

#include <QObject>
#include <QStringList>

class TFtpSessionView {
  public:
    virtual ~TFtpSessionView() = default;
    // the account, read from where the user typed it
    virtual QString GetFtpHost() = 0;
    virtual QString GetFtpUser() = 0;
    virtual QString GetFtpPass() = 0;
    virtual QString GetFtpFolder() = 0;
    virtual bool UsePassiveMode() { return false; }
    virtual bool UseTls() { return false; }
    virtual bool UseSftp() { return false; }
    // A server not yet known over SSH: whether to trust (and record) its key.
    virtual bool TrustHostKey(const QString& /*server*/, const QString& /*type*/,
                              const QString& /*fingerprint*/) {
        return false;
    }
    // An FTP server's certificate that no authority vouches for: whether to
    // trust (and record) it. `question` puts it in the catalogue's words.
    virtual bool TrustCertificate(const TServerCertificate& /*certificate*/,
                                  const QString& /*question*/) {
        return false;
    }

    virtual void PlaceWindow() {}     // before the session is prepared
    virtual void ResetDisplay() {}    // empty log, progress 0, messages hidden
    virtual void SessionStarting() {} // the main window's buttons off, window shown
    virtual void SetStatus(const QString&) {}
    virtual void AddLogLine(const QString&) {}
    virtual void ShowServerMessage(const QString&) {} // a 4xx/5xx reply in the log
    virtual void StartFileProgress(qint64 /*size*/) {}
    virtual void ShowProgress(qint64 /*sent*/, const QString& /*text*/) {}
    virtual void ShowError(int code, const TFtpErrorMessage& message) = 0;
    virtual void ShowCompleted() {} // Close caption, done text, sound, alert
    virtual void CloseWindow() = 0;
};

class TFtpSession : public QObject {
    Q_OBJECT
  public:
    TFtpSession(TFtpSessionView& view, QObject* parent = nullptr);

    enum class Phase {
        Idle,
        Connecting,
        MakingFolder,
        ChangingFolder,
        SettingBinary,
        Sending,
        Renaming,
        Quitting
    };

    QStringList UploadFiles;
    quint16 DefaultPort = 21; // when the site name gives none
    int FileIndex = 0;
    qint64 FileSize = 0;
    bool UploadOk = false;
    TFTPSendMessages Messages;
    TFtpClient Client;
    TSftpClient Sftp;
    quint16 DefaultSftpPort = 22;

    void SendAllFiles();
    void FTPInit();
    void SendAllRequestDone(TFtpRequest kind, int error);
    void StartBatch();
    void ProcessCopy();
    void PutTheFile();
    void EndBatch();
    void FTP1Progress(qint64 sent);
    void FTP1Display(const QString& line);
    void Cancel(); // what Cancel (or Close) does

    Phase CurrentPhase() const { return Current; }
    bool Running() const { return Current != Phase::Idle; }
    QString RemoteFolder;
    // "site/voice/2026" gives "site", "site/voice", "site/voice/2026": each
    // level made from the login folder (or from the root for "/..."), in order.
    static QStringList FolderLevels(const QString& folder);
    // Where a file is stored until it is whole, beside its final name: the
    // live file keeps serving the page until the rename replaces it.
    static QString TemporaryName(const QString& name);

  private:
    void MakeNextLevel();
    void RenameIntoPlace();
    void Closing();
    TFtpSessionView& View;
    bool Attached = false;  // the completion handler is attached
    bool StoredAll = false; // every file of the batch was stored
    QStringList Levels;     // folder levels still to make
    QString HeldServerMessage; // a refusal of a folder or rename step, shown only if it counts
    QString FinalName;         // the name of the file being sent
    TTransferClient* Transfer = &Client;
    Phase Current = Phase::Idle;
};
