#pragma once
// Our FTP client (RFC 959): a control connection, active-mode data
// connections announced with PORT, binary type only. Every asynchronous
// request completes later with one queued RequestDone(kind, error); error 0
// is success, otherwise the reply code of the rejected step, or the Windows
// Sockets number of a lookup or connection failure (11004, 10061, 10065,
// 10053, ...), 500 for another control failure, 426 when the local file
// cannot be opened or a transfer is aborted, or one of TlsError. One state
// per exchange, one handler per reply.

#include "publish/FtpDataConnection.h"
#include "publish/FtpReply.h"
#include "publish/TransferClient.h"

#include <QAbstractSocket>
#include <QDateTime>
#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <functional>

class QSslSocket;
class QTimer;

// Failures of a secure connection, in our own range.
namespace TlsError {
constexpr int NotOffered = 20001;      // the server refused AUTH TLS
constexpr int Expired = 20002;         // certificate out of its validity dates
constexpr int WrongHost = 20003;       // certificate issued for another name
constexpr int NotTrusted = 20004;      // no trusted authority vouches for it
constexpr int HandshakeFailed = 20005; // any other failure of the handshake
// A certificate no authority vouches for, unlike the one trusted for the
// server before. Arguments: server, trusted fingerprint, offered one, file.
constexpr int CertificateChanged = 20006;
// No one was there to ask about a certificate no authority vouches for.
// Arguments: server, the reasons in the message's words, fingerprint.
constexpr int CertificateUnknown = 20007;
constexpr int CertificateRejected = 20008; // the user would not trust it: no message
} // namespace TlsError

// A server certificate that did not verify, as the user is asked about it.
struct TServerCertificate {
    QString Server;  // "host:port", as the known certificates name it
    QString Host;    // as the user typed it
    QString Subject; // "CN=..., O=..."
    QString Issuer;
    QDateTime ValidFrom; // UTC
    QDateTime ValidTo;
    QString Fingerprint; // SHA-256
    QStringList Names;   // the hosts it was issued for
    // why it did not verify
    bool SelfSigned = false;
    bool UnknownIssuer = false;
    bool OtherHost = false;
};

class TFtpClient : public TTransferClient {
    Q_OBJECT
  public:
    explicit TFtpClient(QObject* parent = nullptr);
    ~TFtpClient() override;

    QString Account; // sent only when the server asks for one (332)
    // Passive mode: the client opens each data connection (EPSV, or PASV
    // when the server refuses EPSV) instead of announcing one with PORT.
    bool Passive = false;
    // Explicit FTP over TLS: AUTH TLS before the login, PBSZ 0 and PROT P
    // after it, every data connection encrypted. The server's certificate
    // must name HostName and lead to a system authority or to one of
    // ExtraAuthorities.
    bool Tls = false;
    QList<QSslCertificate> ExtraAuthorities;
    // A certificate that does not verify only because of who signed it or
    // the name it carries is taken when KnownCertsFile records it for the
    // server; a new one is put to TrustNewCertificate (unset: refused as
    // unverified), and recorded when trusted. One out of its dates, or
    // other than the one recorded, is always refused.
    QString KnownCertsFile; // DefaultKnownCertsFile() unless set
    std::function<bool(const TServerCertificate&)> TrustNewCertificate;

    int DataTimeoutMs = 30000; // wait for the server's data connection after its 150
    int QuitTimeoutMs = 5000;  // QuitAndClose waits this long for the goodbye
    qint64 BlockSize = 1024 * 1024;
    qint64 TlsBlockSize = 64 * 1024; // over TLS

    // Asynchronous requests; false (and no notification) while another runs.
    bool OpenAsync() override; // connect, greeting, USER/PASS/ACCT
    bool CwdAsync() override;
    bool MkdAsync() override; // "MKD " + HostDirName
    bool TypeBinaryAsync() override;
    bool PutAsync() override; // PORT, STOR, the file's bytes
    bool RenameAsync() override; // RNFR, RNTO; DELE and again when refused
    bool QuitAsync() override;

    // Drops the current request without a notification, sends QUIT when the
    // control connection is up and closes everything on the answer, on the
    // server's close or after QuitTimeoutMs.
    void QuitAndClose() override;
    // Closes every connection at once, without a command or a notification.
    void Abort() override;

    bool Connected() const override;
    bool Busy() const override { return Request != TTransferRequest::None; }
    // for checks that nothing is left open
    int OpenConnections() const override;
    bool FileOpen() const override { return Data->FileOpen(); }

  private:
    enum class Step {
        Idle,
        Lookup,
        Connecting,
        Greeting,
        AuthTls,
        Handshake, // control connection becoming encrypted
        Trust,     // encrypted; the user decides on its certificate
        User,
        Pass,
        Acct,
        Pbsz,
        Prot,
        Cwd,
        Type,
        Port,
        Epsv,
        Pasv,
        DataConnecting, // passive: our data connection on its way
        Stor,
        Transfer, // 125/150 seen, bytes going out, waiting for 226/250
        Quit,
        Mkd,
        Rnfr,
        Rnto,
        DeleOld, // the server would not rename over the file: it goes first
        Closing, // QuitAndClose
    };

    bool Begin(TTransferRequest kind);
    void Finish(int error);
    void SendCommand(const QByteArray& command, const QString& shown = {});
    bool SafeArgument(const QString& text) const;
    void Fail(int error); // completes the request and closes everything

    void StartCwd(const QString& dir);
    void PostDone(TTransferRequest kind, int error);
    void CloseConnections();
    void LookedUp(const QHostInfo& info);
    void ControlConnected();
    void ControlReadyRead();
    void ControlError(QAbstractSocket::SocketError error);
    void ControlDisconnected();
    void OnReply(int code);
    void GreetingReply(int code);
    void AuthReply(int code);
    void ControlEncrypted();
    void ControlSslErrors(const QList<QSslError>& errors);
    void DataSslErrors(QSslSocket* socket, const QList<QSslError>& errors);
    // 0 when `certificate` fails only on what the user may overrule (its
    // signer, its name; `info` says which), otherwise the refusal's error.
    int Overrulable(const QSslCertificate& certificate, const QList<QSslError>& errors,
                    TServerCertificate& info) const;
    void AskTrust();
    void SendUser();
    void LoggedIn();
    void PbszReply(int code);
    void ProtReply(int code);
    static int TlsFailure(const QList<QSslError>& errors);
    void UserReply(int code);
    void PassReply(int code);
    void AcctReply(int code);
    void CwdReply(int code);
    void TypeReply(int code);
    void PortReply(int code);
    void EpsvReply(int code);
    void PasvReply(int code);
    void ConnectPassive(const QHostAddress& address, quint16 port);
    void PassiveConnected();
    void StorReply(int code);
    void TransferReply(int code);
    void QuitReply(int code);
    void MkdReply(int code);
    void RnfrReply(int code);
    void RntoReply(int code);
    void DeleOldReply(int code);
    void RenameDone(int error);

    void DataError(QAbstractSocket::SocketError error);
    void DataTimedOut();

    TTransferRequest Request = TTransferRequest::None;
    Step State = Step::Idle;
    QSslSocket* Control = nullptr;
    TFtpDataConnection* Data = nullptr; // the store's
    QTimer* QuitTimer = nullptr;
    int LookupId = -1;
    bool EpsvRefused = false; // asked once per connection
    int ControlTlsError = 0;  // why the control handshake failed
    // the certificate taken without an authority for this connection, which
    // the data connections must show too
    QSslCertificate Accepted;
    QSslCertificate Pending; // waiting for the user's word
    TServerCertificate PendingInfo;
    int DataTlsError = 0;     // why a data handshake failed
    QByteArray LastReply;     // text of the reply's last line
    bool MoreAfterReply = false; // bytes followed the reply in hand
    bool InClose = false;
    bool RenameRetried = false;   // the old file was deleted for this rename
    int RenameRefusal = 0;        // the first RNTO's refusal
    bool QuitAfterRename = false; // cancelled while the old file is gone
    quint64 Generation = 0; // bumped when requests are dropped
    TFtpReplyParser Parser;
};
