#include "publish/FtpDataConnection.h"

#include "publish/SocketOps.h"

#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
// Hands out QSslSocket connections, so that the server's connection in
// active mode can carry our side of a TLS handshake.
class TSslListener : public QTcpServer {
  public:
    using QTcpServer::QTcpServer;

  protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        if (socket->setSocketDescriptor(descriptor))
            addPendingConnection(socket);
        else
            delete socket;
    }
};

// The last word on a secure data connection. A socket closed while the
// server's late bytes (session tickets, its own close_notify) are unread, or
// arriving after the close, answers them with a reset, and a reset makes the
// server throw away what it has not read yet of our file: the upload arrives
// cut short although the server reports success. So a copy of the socket is
// kept open after Qt has sent close_notify and let go: it ends its sending
// side and reads until the server closes, for a few seconds at most.
class TGracefulClose : public QObject {
  public:
    TGracefulClose(SocketOps::Handle fd, int limitMs, QObject* parent) : QObject(parent), Fd(fd) {
        SocketOps::SetNonBlocking(Fd);
        SocketOps::ShutdownSending(Fd);
        auto* notifier = new QSocketNotifier(qintptr(Fd), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
            char buffer[16384];
            for (;;) {
                const long long n = SocketOps::Receive(Fd, buffer, sizeof buffer);
                if (n > 0)
                    continue;
                if (n < 0 && SocketOps::WouldBlock(SocketOps::LastError()))
                    return;
                notifier->setEnabled(false);
                deleteLater();
                return;
            }
        });
        QTimer::singleShot(limitMs, this, [this] { deleteLater(); });
    }
    ~TGracefulClose() override { SocketOps::Close(Fd); }

  private:
    SocketOps::Handle Fd;
};
} // namespace

TFtpDataConnection::TFtpDataConnection(const QSslSocket* control, QObject* parent)
    : QObject(parent), Control(control) {
    Timer = new QTimer(this);
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, &TFtpDataConnection::TimedOut);
}

TFtpDataConnection::~TFtpDataConnection() {
    Close();
}

bool TFtpDataConnection::Begin(const QString& localFile, bool tls, const QString& peerName,
                               qint64 blockSize, int timeoutMs) {
    // The file is opened before anything is sent, so a missing file leaves
    // no empty copy on the server.
    File.setFileName(localFile);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    Tls = tls;
    PeerName = peerName;
    BlockSize = blockSize;
    TimeoutMs = timeoutMs;
    Sent = Queued = 0;
    Ready = AllRead = Broken = Closing = SecureDone = false;
    return true;
}

bool TFtpDataConnection::Listen(const QHostAddress& local) {
    Listener = Tls ? new TSslListener(this) : new QTcpServer(this);
    connect(Listener, &QTcpServer::newConnection, this, &TFtpDataConnection::Arrived);
    return Listener->listen(local, 0);
}

quint16 TFtpDataConnection::ListenPort() const {
    return Listener ? Listener->serverPort() : 0;
}

void TFtpDataConnection::Connect(const QHostAddress& address, quint16 port) {
    QTcpSocket* socket = Tls ? new QSslSocket(this) : new QTcpSocket(this);
    Attach(socket);
    connect(socket, &QTcpSocket::connected, this, [this] {
        Timer->stop();
        emit Connected();
    });
    Timer->start(TimeoutMs);
    socket->connectToHost(address, port);
}

int TFtpDataConnection::OpenConnections() const {
    int n = 0;
    if (Listener && Listener->isListening())
        ++n;
    if (Socket && Socket->state() != QAbstractSocket::UnconnectedState)
        ++n;
    return n;
}

void TFtpDataConnection::ServerReady(bool secureNow) {
    Ready = true;
    if (secureNow && SecureSocket() && !Secure())
        return;
    if (Socket)
        Pump();
    else
        Timer->start(TimeoutMs);
}

void TFtpDataConnection::Arrived() {
    while (Listener && Listener->hasPendingConnections()) {
        QTcpSocket* s = Listener->nextPendingConnection();
        // Only the server itself may deliver into our data connection.
        if (Socket ||
            !s->peerAddress().isEqual(Control->peerAddress(), QHostAddress::TolerantConversion)) {
            s->abort();
            s->deleteLater();
            continue;
        }
        Attach(s);
        // Some servers take our handshake only once they have announced
        // the transfer, so it waits for their 125/150.
        if (Tls && Ready && !Secure())
            return;
    }
    if (Socket && Listener)
        Listener->close();
    if (Socket && Ready) {
        Timer->stop();
        Pump();
    }
}

void TFtpDataConnection::Attach(QTcpSocket* s) {
    Socket = s;
    connect(s, &QTcpSocket::bytesWritten, this, &TFtpDataConnection::BytesWritten);
    connect(s, &QTcpSocket::disconnected, this, &TFtpDataConnection::Closed);
    connect(s, &QTcpSocket::errorOccurred, this, &TFtpDataConnection::Error);
}

bool TFtpDataConnection::Secure() {
    QSslSocket* socket = SecureSocket();
    // The server speaks first only inside TLS: bytes already here came in
    // clear and would pass for the start of the secure stream.
    if (socket->bytesAvailable() > 0) {
        Close();
        emit BytesInClear();
        return false;
    }
    // The data connection resumes the control connection's session (servers
    // may insist on it) and checks the same certificate rules.
    socket->setSslConfiguration(Control->sslConfiguration());
    socket->setPeerVerifyName(PeerName);
    connect(socket, &QSslSocket::encrypted, this, &TFtpDataConnection::Encrypted);
    connect(socket, &QSslSocket::encryptedBytesWritten, this, [this] { Pump(); });
    connect(socket, &QSslSocket::sslErrors, this,
            [this, socket](const QList<QSslError>& errors) { emit SslErrors(socket, errors); });
    socket->startClientEncryption();
    return true;
}

QSslSocket* TFtpDataConnection::SecureSocket() const {
    return Tls && Socket ? static_cast<QSslSocket*>(Socket.data()) : nullptr;
}

void TFtpDataConnection::Encrypted() {
    SecureDone = true;
    if (Ready)
        Pump();
}

void TFtpDataConnection::Pump() {
    // Nothing of the file goes out before the connection is encrypted.
    if (!Socket || Broken || (Tls && !SecureDone))
        return;
    // A secure socket takes the plain bytes at once and keeps their
    // encrypted form for the wire; both count, or a slow line would have
    // the whole file waiting in memory while progress ran ahead.
    QSslSocket* secure = SecureSocket();
    const auto pending = [&] {
        return Socket->bytesToWrite() + (secure ? secure->encryptedBytesToWrite() : 0);
    };
    const qint64 block = BlockSize;
    if (Block.size() != block)
        Block.resize(block);
    while (!AllRead && pending() < 2 * block) {
        const qint64 n = File.read(Block.data(), block);
        if (n <= 0) {
            if (n < 0 || File.error() != QFileDevice::NoError) {
                // The file went bad under us: stop the transfer short.
                Broken = true;
                Socket->abort();
                return;
            }
            AllRead = true;
            break;
        }
        Socket->write(Block.constData(), n);
        Queued += n;
    }
    // Encrypted bytes still waiting in the socket would be cut off by the
    // close, so a secure connection waits for them too.
    const bool flushed = !secure || secure->encryptedBytesToWrite() == 0;
    if (AllRead && Socket->bytesToWrite() == 0 && flushed && !Closing) {
        Closing = true;
        File.close();
        if (secure && Socket->socketDescriptor() >= 0)
            KeptDescriptor = SocketOps::Duplicate(SocketOps::Handle(Socket->socketDescriptor()));
        Socket->disconnectFromHost();
    }
}

void TFtpDataConnection::BytesWritten(qint64 n) {
    Sent += n;
    emit Progress(Sent);
    Pump();
}

void TFtpDataConnection::Closed() {
    ReleaseKeptDescriptor();
    if (!Closing || Sent != Queued)
        Broken = true;
}

void TFtpDataConnection::Error(QAbstractSocket::SocketError error) {
    // a connection that broke before its close carried less than the file
    if (!Closing)
        Broken = true;
    emit SocketError(error);
}

void TFtpDataConnection::ReleaseKeptDescriptor() {
    if (KeptDescriptor != qintptr(SocketOps::Invalid))
        new TGracefulClose(SocketOps::Handle(KeptDescriptor), TimeoutMs, this);
    KeptDescriptor = qintptr(SocketOps::Invalid);
}

void TFtpDataConnection::Close() {
    Timer->stop();
    ReleaseKeptDescriptor();
    if (Socket) {
        Socket->disconnect(this);
        Socket->abort();
        Socket->deleteLater();
        Socket = nullptr;
    }
    if (Listener) {
        Listener->close();
        Listener->deleteLater();
        Listener = nullptr;
    }
    File.close();
}
