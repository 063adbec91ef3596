#pragma once
// Our SFTP client (SSH File Transfer Protocol over SSH-2, through libssh)
// behind the same requests as the FTP client. libssh waits on the network,
// so every one of its calls runs on a worker thread of the client's own;
// the requests and their completions stay on the caller's thread. The
// server's key is checked against a known_hosts file in OpenSSH's format;
// a server not yet known is put to TrustNewKey, a changed key always ends
// the connection.

#include "publish/TransferClient.h"

#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

// Failures of a secure shell connection, in our own range.
namespace SshError {
constexpr int HostKeyChanged = 20101;  // arguments: server, recorded, offered, file
constexpr int HostKeyUnknown = 20102;  // arguments: server, key type, fingerprint
constexpr int HostKeyRejected = 20103; // the user would not trust it: no message
constexpr int NoCommonAlgorithm = 20104;
constexpr int ServerClosed = 20105;
constexpr int Failed = 20106; // arguments: libssh's words
constexpr int NoSftp = 20107; // arguments: libssh's words
} // namespace SshError

// <config>/Vantrel Software/Murmelo.net.known_hosts
QString DefaultKnownHostsFile();

class TSftpWorker;

class TSftpClient : public TTransferClient {
    Q_OBJECT
  public:
    explicit TSftpClient(QObject* parent = nullptr);
    ~TSftpClient() override;

    QString KnownHostsFile; // DefaultKnownHostsFile() unless set
    QString SshDir;         // the user's keys; ~/.ssh unless set
    int TimeoutMs = 20000;  // connecting, and any one answer of the server
    int QuitTimeoutMs = 3000; // QuitAndClose waits this long for the goodbye
    qint64 BlockSize = 256 * 1024;
    // A server not yet known: (server, key type, SHA256 fingerprint) ->
    // whether to trust and record it. Unset: never.
    std::function<bool(const QString&, const QString&, const QString&)> TrustNewKey;

    bool OpenAsync() override;
    bool CwdAsync() override;
    bool MkdAsync() override;
    bool TypeBinaryAsync() override;
    bool PutAsync() override;
    bool RenameAsync() override;
    bool QuitAsync() override;
    void QuitAndClose() override;
    void Abort() override;

    bool Connected() const override { return IsConnected; }
    bool Busy() const override { return Request != TTransferRequest::None; }
    int OpenConnections() const override;
    bool FileOpen() const override;

    // The server as known_hosts names it: "host", or "[host]:port" off port 22.
    static QString KnownHostsName(const QString& host, quint16 port);

  private:
    struct Job {
        std::function<int(TSftpWorker&, QStringList&)> Run;
        bool Droppable = true; // skipped when its request was dropped before it ran
    };
    bool Begin(TTransferRequest kind);
    // Runs `job` on the worker; its result comes back through Done.
    void Post(Job job);
    void Complete(int error);
    void Done(quint64 generation, int error, const QStringList& arguments);
    // Ends the connection: politely with a goodbye, or at once.
    void Drop(bool politely);

    QThread Thread;
    QObject* Context = nullptr; // lives on the worker's thread
    std::shared_ptr<TSftpWorker> Worker;
    TTransferRequest Request = TTransferRequest::None;
    std::atomic<quint64> Generation{0};
    std::atomic<quint64> PostedGeneration{0}; // of the job the worker runs
    bool IsConnected = false;
};
