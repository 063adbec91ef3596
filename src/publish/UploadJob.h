#pragma once
// One upload, from a request to its outcome: log in, make the folder level
// by level where the upload goes (failures ignored), change into it, binary
// type, per file a store under a temporary name and its rename over the
// file's own name, QUIT. Each step is a queued completion of the one
// connection; a failure turns into an advice message and ends the job. The
// job makes only the client its request's protocol needs, and tells what
// happens through its signals; the upload window and ftpsend show them.

#include "core/UploadRequest.h"
#include "publish/TransferClient.h"
#include "publish/UploadMessages.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QStringList>

struct TServerCertificate;

// What a job asks while it runs, answered at once: whether to go on with a
// server it cannot vouch for. A No ends the job without a message.
class TUploadQuestions {
  public:
    virtual ~TUploadQuestions() = default;
    // A server not yet known over SSH: whether to trust (and record) its key.
    virtual bool TrustHostKey(const QString& server, const QString& type,
                              const QString& fingerprint) = 0;
    // An FTP server's certificate that no authority vouches for: whether to
    // trust (and record) it. `question` puts it in the catalogue's words.
    virtual bool TrustCertificate(const TServerCertificate& certificate,
                                  const QString& question) = 0;
};

// How a job ended: Ok once every file was stored and the goodbye said;
// otherwise the error and its message (Code 0 when nothing is to be said:
// cancelled, or a server the user would not trust).
struct TUploadOutcome {
    bool Ok = false;
    int Code = 0;
    TUploadErrorMessage Message;
};

class TUploadJob : public QObject {
    Q_OBJECT
  public:
    explicit TUploadJob(QObject* parent = nullptr);
    ~TUploadJob() override;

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

    // the words of its statuses, progress and errors; the built-in ones
    // until its owner loads the program's catalogue
    TUploadMessages Messages;
    // authorities trusted beside the system's for FTP over TLS
    QList<QSslCertificate> ExtraAuthorities;
    // Who answers the job's questions, from the next Start on. With no one
    // to ask, such a server ends the job with the message that names it.
    void SetQuestions(TUploadQuestions* questions) { Questions = questions; }

    // Starts an upload of `request`; false (and nothing happens) while one
    // runs.
    bool Start(const TUploadRequest& request);
    void Cancel(); // ends a running job at once, without a message

    Phase CurrentPhase() const { return Current; }
    bool Running() const { return Current != Phase::Idle; }
    // The client of the latest job, kept until the next starts since its
    // goodbye may outlast the job; null before the first.
    TTransferClient* Client() const { return Transfer; }
    int OpenConnections() const { return Transfer ? Transfer->OpenConnections() : 0; }

    // "site/voice/2026" gives "site", "site/voice", "site/voice/2026": each
    // level made from the login folder (or from the root for "/..."), in order.
    static QStringList FolderLevels(const QString& folder);
    // Where a file is stored until it is whole, beside its final name: the
    // live file keeps serving the page until the rename replaces it.
    static QString TemporaryName(const QString& name);

  signals:
    // A job begins: nothing is on the wire yet.
    void Started();
    // Its client is made and set up, before it connects: a last chance to
    // tune it (tests shorten its timeouts).
    void ClientReady(TTransferClient* client);
    void LogLine(const QString& line);       // "> request" or "< reply", the password never
    void Status(const QString& text);        // logged in: the files go up now
    void ServerMessage(const QString& line); // a 4xx/5xx reply that counts
    void FileStarted(qint64 size);           // a file begins to go up
    void Progress(qint64 sent, const QString& text);
    // The failure that ends the job, before the connection is let go.
    void Failed(int code, const TUploadErrorMessage& message);
    void Finished(const TUploadOutcome& outcome);

  private:
    void MakeClient(const TUploadRequest& request);
    void RequestDone(TTransferRequest kind, int error);
    void MakeNextLevel();
    void StartBatch();
    void SendNextFile();
    void RenameIntoPlace();
    void EndBatch();
    void ShowProgress(qint64 sent);
    void ShowLine(const QString& line);
    void End(const TUploadOutcome& outcome, bool quit);

    TUploadQuestions* Questions = nullptr;
    TTransferClient* Transfer = nullptr;
    bool Sftp = false;
    QStringList Files;
    int FileIndex = 0;
    qint64 FileSize = 0;
    QString RemoteFolder;
    bool StoredAll = false;    // every file of the batch was stored
    QStringList Levels;        // folder levels still to make
    QString HeldServerMessage; // a refusal of a folder or rename step, shown only if it counts
    QString FinalName;         // the name of the file being sent
    Phase Current = Phase::Idle;
};
