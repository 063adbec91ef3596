#pragma once
// The data connection of one FTP store: the server's connection to our
// port (active mode) or ours to its port (passive mode), made secure with
// the control connection's session under FTP over TLS, the file pumped
// through it in blocks, and the close that lets the server read it all.
// The client's control connection decides what a fault means; this side
// reports them.

#include <QAbstractSocket>
#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QTcpSocket>

class QSslSocket;
class QTcpServer;
class QTimer;

class TFtpDataConnection : public QObject {
    Q_OBJECT
  public:
    // `control` is the client's control connection: the only peer whose
    // connections are taken, and the session a secure one resumes.
    TFtpDataConnection(const QSslSocket* control, QObject* parent);
    ~TFtpDataConnection() override;

    // A store begins: opens the file (false when it cannot be read) and
    // forgets the last store.
    bool Begin(const QString& localFile, bool tls, const QString& peerName, qint64 blockSize,
               int timeoutMs);
    // Active mode: listens on `local` for the server; false when it cannot.
    bool Listen(const QHostAddress& local);
    quint16 ListenPort() const;
    // Passive mode: connects to the server's data port; Connected follows.
    void Connect(const QHostAddress& address, quint16 port);
    // Starts the TLS handshake on the connection; false (and BytesInClear)
    // when the server has already sent bytes in clear.
    bool Secure();
    // The server's 125/150: the file goes out once the connection is there
    // (and secure); `secureNow` starts an active connection's handshake.
    void ServerReady(bool secureNow);

    bool HasConnection() const { return !Socket.isNull(); }
    bool Secured() const { return SecureDone; }
    // the whole file went out and the connection closed only once it had
    bool Complete() const { return AllRead && Sent == Queued && !Broken && !Socket.isNull(); }
    int OpenConnections() const;
    bool FileOpen() const { return File.isOpen(); }
    void Close(); // at once, the file too

  signals:
    void Connected(); // passive: our connection is up
    void Progress(qint64 sent);
    void SocketError(QAbstractSocket::SocketError error);
    void TimedOut();     // the expected connection did not come in time
    void BytesInClear(); // before the handshake: the connection is closed
    // Answered at once: socket->ignoreSslErrors() takes the certificate.
    void SslErrors(QSslSocket* socket, const QList<QSslError>& errors);

  private:
    void Arrived();
    void Attach(QTcpSocket* socket);
    QSslSocket* SecureSocket() const;
    void Encrypted();
    void Pump();
    void BytesWritten(qint64 n);
    void Closed();
    void Error(QAbstractSocket::SocketError error);
    void ReleaseKeptDescriptor();

    const QSslSocket* Control;
    QTcpServer* Listener = nullptr;
    QPointer<QTcpSocket> Socket;
    QTimer* Timer = nullptr;
    QFile File;
    QByteArray Block; // one read of the file, reused
    bool Tls = false;
    QString PeerName;
    qint64 BlockSize = 1024 * 1024;
    int TimeoutMs = 30000;
    qint64 Sent = 0;    // bytes of the file the connection took
    qint64 Queued = 0;  // bytes handed to the connection
    bool Ready = false; // 125/150 seen
    bool AllRead = false;
    bool Broken = false;
    bool Closing = false;
    bool SecureDone = false;     // the handshake is done
    qintptr KeptDescriptor = -1; // secure socket held open for its close
};
