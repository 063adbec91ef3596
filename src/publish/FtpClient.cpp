#include "publish/FtpClient.h"

#include "publish/KnownCertificates.h"

#include <QDir>
#include <QFileInfo>

#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace {
// The system's authorities, named one by one. Where the system keeps them
// all in one bundle, that file alone is read: Qt's own list reads the
// certificate folder too, where each authority is found again under its
// own name, and parsing them twice made up most of a short upload's cost.
QList<QSslCertificate> SystemAuthorities() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    for (const char* bundle : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt",
                               "/etc/ssl/ca-bundle.pem", "/etc/ssl/cert.pem"}) {
        const QString path = QString::fromLatin1(bundle);
        if (!QFileInfo(path).isReadable())
            continue;
        QList<QSslCertificate> found = QSslCertificate::fromPath(path, QSsl::Pem);
        if (!found.isEmpty())
            return found;
    }
#endif
    return QSslConfiguration::systemCaCertificates();
}

} // namespace

TFtpClient::TFtpClient(QObject* parent)
    : TTransferClient(parent), KnownCertsFile(DefaultKnownCertsFile()) {
    Control = new QSslSocket(this);
    connect(Control, &QSslSocket::encrypted, this, &TFtpClient::ControlEncrypted);
    connect(Control, &QSslSocket::sslErrors, this, &TFtpClient::ControlSslErrors);
    connect(Control, &QTcpSocket::connected, this, &TFtpClient::ControlConnected);
    connect(Control, &QTcpSocket::readyRead, this, &TFtpClient::ControlReadyRead);
    connect(Control, &QTcpSocket::errorOccurred, this, &TFtpClient::ControlError);
    connect(Control, &QTcpSocket::disconnected, this, &TFtpClient::ControlDisconnected);
    Data = new TFtpDataConnection(Control, this);
    connect(Data, &TFtpDataConnection::Connected, this, &TFtpClient::PassiveConnected);
    connect(Data, &TFtpDataConnection::Progress, this, &TFtpClient::Progress);
    connect(Data, &TFtpDataConnection::SocketError, this, &TFtpClient::DataError);
    connect(Data, &TFtpDataConnection::TimedOut, this, &TFtpClient::DataTimedOut);
    connect(Data, &TFtpDataConnection::BytesInClear, this,
            [this] { Fail(TlsError::HandshakeFailed); });
    connect(Data, &TFtpDataConnection::SslErrors, this, &TFtpClient::DataSslErrors);
    QuitTimer = new QTimer(this);
    QuitTimer->setSingleShot(true);
    connect(QuitTimer, &QTimer::timeout, this, [this] { Abort(); });
}

TFtpClient::~TFtpClient() {
    Control->disconnect(this);
    Abort();
}

bool TFtpClient::Connected() const {
    return Control->state() == QAbstractSocket::ConnectedState;
}

int TFtpClient::OpenConnections() const {
    return (Control->state() == QAbstractSocket::UnconnectedState ? 0 : 1) +
           Data->OpenConnections();
}

// --- request bookkeeping -----------------------------------------------------

bool TFtpClient::Begin(TTransferRequest kind) {
    // A new connection drops one still saying goodbye.
    if (kind == TTransferRequest::Connect && (State == Step::Closing || QuitAfterRename))
        CloseConnections();
    if (Request != TTransferRequest::None || State == Step::Closing || QuitAfterRename)
        return false;
    Request = kind;
    ErrorArguments.clear();
    return true;
}

void TFtpClient::PostDone(TTransferRequest kind, int error) {
    // Completions always arrive later, from the event loop, never inside the
    // call that started the request; dropped requests stay silent.
    const quint64 generation = Generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, kind, error] {
            if (generation != Generation)
                return;
            emit RequestDone(kind, error);
        },
        Qt::QueuedConnection);
}

void TFtpClient::Finish(int error) {
    const TTransferRequest kind = Request;
    Request = TTransferRequest::None;
    if (State != Step::Closing)
        State = Step::Idle;
    PostDone(kind, error);
}

void TFtpClient::Fail(int error) {
    // The request ends before the sockets close, so their close signals see
    // nothing left to fail.
    const TTransferRequest kind = Request;
    Request = TTransferRequest::None;
    CloseConnections();
    PostDone(kind, error);
}

void TFtpClient::CloseConnections() {
    if (InClose)
        return;
    InClose = true;
    Data->Close();
    if (LookupId >= 0) {
        QHostInfo::abortHostLookup(LookupId);
        LookupId = -1;
    }
    QuitTimer->stop();
    QuitAfterRename = false;
    Control->abort();
    Parser.Reset();
    State = Step::Idle;
    InClose = false;
}

void TFtpClient::Abort() {
    ++Generation;
    Request = TTransferRequest::None;
    CloseConnections();
}

void TFtpClient::QuitAndClose() {
    ++Generation;
    Request = TTransferRequest::None;
    // Once the old file is deleted, the new one must take its name before
    // the goodbye, or the page would have no file at all.
    const bool oldFileGone =
        RenameRetried && (State == Step::Rnfr || State == Step::Rnto || State == Step::DeleOld);
    if (oldFileGone && Connected()) {
        QuitAfterRename = true;
        QuitTimer->start(QuitTimeoutMs);
        return;
    }
    Data->Close();
    if (LookupId >= 0) {
        QHostInfo::abortHostLookup(LookupId);
        LookupId = -1;
    }
    if (!Connected()) {
        CloseConnections();
        return;
    }
    SendCommand("QUIT");
    State = Step::Closing;
    QuitTimer->start(QuitTimeoutMs);
}

bool TFtpClient::SafeArgument(const QString& text) const {
    // A line end inside an argument would smuggle a second command.
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) &&
           !text.contains(QChar(0));
}

void TFtpClient::SendCommand(const QByteArray& command, const QString& shown) {
    Control->write(command + "\r\n");
    emit Display(QStringLiteral("> ") + (shown.isEmpty() ? QString::fromUtf8(command) : shown));
}

// --- requests ----------------------------------------------------------------

bool TFtpClient::OpenAsync() {
    if (!Begin(TTransferRequest::Connect))
        return false;
    ++Generation;
    CloseConnections();
    if (!SafeArgument(UserName) || !SafeArgument(Password) || !SafeArgument(Account)) {
        Finish(501);
        return true;
    }
    if (HostName.trimmed().isEmpty()) {
        Finish(WsaError::NoData);
        return true;
    }
    EpsvRefused = false;
    ControlTlsError = 0;
    Accepted = Pending = QSslCertificate();
    State = Step::Lookup;
    LookupId = QHostInfo::lookupHost(HostName.trimmed(), this,
                                     [this](const QHostInfo& info) { LookedUp(info); });
    return true;
}

void TFtpClient::LookedUp(const QHostInfo& info) {
    if (info.lookupId() != LookupId || State != Step::Lookup)
        return;
    LookupId = -1;
    QList<QHostAddress> addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || addresses.isEmpty()) {
        Finish(info.error() == QHostInfo::HostNotFound || addresses.isEmpty() ? WsaError::NoData
                                                                              : WsaError::TryAgain);
        return;
    }
    // Active mode announces an IPv4 address, so an IPv4 address of the host
    // is preferred.
    QHostAddress target = addresses.first();
    for (const QHostAddress& a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            target = a;
            break;
        }
    State = Step::Connecting;
    Control->connectToHost(target, Port);
}

void TFtpClient::ControlConnected() {
    if (State == Step::Connecting)
        State = Step::Greeting;
}

bool TFtpClient::CwdAsync() {
    if (!Begin(TTransferRequest::ChangeFolder))
        return false;
    StartCwd(HostDirName);
    return true;
}

void TFtpClient::StartCwd(const QString& dir) {
    if (!Connected()) {
        Finish(WsaError::NotConn);
        return;
    }
    if (!SafeArgument(dir)) {
        Finish(501);
        return;
    }
    SendCommand("CWD " + dir.toUtf8());
    State = Step::Cwd;
}

bool TFtpClient::MkdAsync() {
    if (!Begin(TTransferRequest::MakeFolder))
        return false;
    if (!Connected()) {
        Finish(WsaError::NotConn);
        return true;
    }
    if (!SafeArgument(HostDirName)) {
        Finish(501);
        return true;
    }
    SendCommand("MKD " + HostDirName.toUtf8());
    State = Step::Mkd;
    return true;
}

bool TFtpClient::TypeBinaryAsync() {
    if (!Begin(TTransferRequest::Binary))
        return false;
    if (!Connected()) {
        Finish(WsaError::NotConn);
        return true;
    }
    SendCommand("TYPE I");
    State = Step::Type;
    return true;
}

bool TFtpClient::PutAsync() {
    if (!Begin(TTransferRequest::Store))
        return false;
    if (!Connected()) {
        Finish(WsaError::NotConn);
        return true;
    }
    if (!SafeArgument(HostFileName) || HostFileName.isEmpty()) {
        Finish(501);
        return true;
    }
    if (!Data->Begin(LocalFileName, Tls, HostName.trimmed(), Tls ? TlsBlockSize : BlockSize,
                     DataTimeoutMs)) {
        Finish(426);
        return true;
    }
    DataTlsError = 0;
    if (Passive) {
        SendCommand(EpsvRefused ? "PASV" : "EPSV");
        State = EpsvRefused ? Step::Pasv : Step::Epsv;
        return true;
    }

    // The server connects back to the address it reaches us at; a local
    // server is told the loopback address.
    const QHostAddress peer = Control->peerAddress();
    bool peerIpv4 = false;
    peer.toIPv4Address(&peerIpv4);
    if (!peerIpv4) {
        // PORT only speaks IPv4; over IPv6 the extended command says where
        QHostAddress local = peer.isLoopback() ? QHostAddress(QHostAddress::LocalHostIPv6)
                                               : Control->localAddress();
        if (!Data->Listen(local)) {
            Data->Close();
            Finish(500);
            return true;
        }
        local.setScopeId(QString());
        SendCommand("EPRT |2|" + local.toString().toLatin1() + '|' +
                    QByteArray::number(Data->ListenPort()) + '|');
        State = Step::Port;
        return true;
    }
    QHostAddress local =
        peer.isLoopback() ? QHostAddress(QHostAddress::LocalHost) : Control->localAddress();
    bool ipv4 = false;
    const quint32 a = local.toIPv4Address(&ipv4);
    if (!ipv4 || !Data->Listen(QHostAddress(a))) {
        Data->Close();
        Finish(500);
        return true;
    }
    const quint16 port = Data->ListenPort();
    const QByteArray portArg =
        QByteArray::number((a >> 24) & 255) + ',' + QByteArray::number((a >> 16) & 255) + ',' +
        QByteArray::number((a >> 8) & 255) + ',' + QByteArray::number(a & 255) + ',' +
        QByteArray::number(port >> 8) + ',' + QByteArray::number(port & 255);
    SendCommand("PORT " + portArg);
    State = Step::Port;
    return true;
}

bool TFtpClient::QuitAsync() {
    if (!Begin(TTransferRequest::Quit))
        return false;
    if (!Connected()) {
        Finish(WsaError::NotConn);
        return true;
    }
    SendCommand("QUIT");
    State = Step::Quit;
    return true;
}

bool TFtpClient::RenameAsync() {
    if (!Begin(TTransferRequest::Rename))
        return false;
    if (!Connected()) {
        Finish(WsaError::NotConn);
        return true;
    }
    if (!SafeArgument(RenameFrom) || !SafeArgument(HostFileName) || RenameFrom.isEmpty() ||
        HostFileName.isEmpty()) {
        Finish(501);
        return true;
    }
    RenameRetried = false;
    RenameRefusal = 0;
    SendCommand("RNFR " + RenameFrom.toUtf8());
    State = Step::Rnfr;
    return true;
}

// --- control connection ------------------------------------------------------

void TFtpClient::ControlReadyRead() {
    const quint64 generation = Generation;
    const std::vector<TFtpReplyLine> lines = Parser.Feed(Control->readAll());
    for (size_t i = 0; i < lines.size(); ++i) {
        const TFtpReplyLine& line = lines[i];
        emit Display(QStringLiteral("< ") + line.Text);
        if (line.EndsReply) {
            LastReply = line.Text.toLatin1();
            MoreAfterReply = i + 1 < lines.size() || Parser.HasPending();
            OnReply(line.Code);
        }
        if (generation != Generation || Control->state() == QAbstractSocket::UnconnectedState)
            return;
    }
    if (Parser.Failed()) {
        // An endless line or text that is no reply: the connection is unusable.
        if (Request != TTransferRequest::None)
            Fail(500);
        else
            CloseConnections();
    }
}

void TFtpClient::ControlError(QAbstractSocket::SocketError error) {
    if (InClose)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError)
        return; // handled when the disconnect arrives, after the last bytes
    if (State == Step::Closing) {
        CloseConnections();
        return;
    }
    if (Request == TTransferRequest::None)
        return;
    if (State == Step::Trust)
        return; // told once the user has decided
    if (State == Step::Handshake)
        return Fail(ControlTlsError ? ControlTlsError : TlsError::HandshakeFailed);
    int code = 500;
    if (State == Step::Connecting) {
        switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            code = WsaError::ConnRefused;
            break;
        case QAbstractSocket::NetworkError:
            code = WsaError::HostUnreach;
            break;
        case QAbstractSocket::SocketTimeoutError:
            code = WsaError::TimedOut;
            break;
        default:
            break;
        }
    }
    Fail(code);
}

void TFtpClient::ControlDisconnected() {
    if (InClose)
        return;
    if (Control->bytesAvailable() > 0)
        ControlReadyRead();
    if (State == Step::Trust && Request != TTransferRequest::None)
        return; // told once the user has decided
    if (State == Step::Closing) {
        CloseConnections();
        return;
    }
    if (Request == TTransferRequest::None) {
        CloseConnections();
        return;
    }
    // A server that closes right after QUIT has said goodbye its own way.
    Fail(State == Step::Quit ? 0 : WsaError::ConnAborted);
}

void TFtpClient::OnReply(int code) {
    switch (State) {
    case Step::Greeting:
        return GreetingReply(code);
    case Step::AuthTls:
        return AuthReply(code);
    case Step::Pbsz:
        return PbszReply(code);
    case Step::Prot:
        return ProtReply(code);
    case Step::User:
        return UserReply(code);
    case Step::Pass:
        return PassReply(code);
    case Step::Acct:
        return AcctReply(code);
    case Step::Cwd:
        return CwdReply(code);
    case Step::Type:
        return TypeReply(code);
    case Step::Port:
        return PortReply(code);
    case Step::Epsv:
        return EpsvReply(code);
    case Step::Pasv:
        return PasvReply(code);
    case Step::Stor:
        return StorReply(code);
    case Step::Transfer:
        return TransferReply(code);
    case Step::Quit:
        return QuitReply(code);
    case Step::Mkd:
        return MkdReply(code);
    case Step::Rnfr:
        return RnfrReply(code);
    case Step::Rnto:
        return RntoReply(code);
    case Step::DeleOld:
        return DeleOldReply(code);
    case Step::Closing:
        // Stale answers of a dropped request may come before the goodbye.
        if (code == 221 || code >= 400)
            CloseConnections();
        return;
    case Step::Idle:
    case Step::Lookup:
    case Step::Connecting:
    case Step::Handshake:
    case Step::Trust:
    case Step::DataConnecting:
        return; // nothing asked: logged only
    }
}

// A preliminary reply (1xx) announces another; only a store expects one,
// so elsewhere it is logged and the final reply awaited.

void TFtpClient::GreetingReply(int code) {
    if (code < 200)
        return;
    if (code != 220)
        return Finish(code);
    if (Tls) {
        SendCommand("AUTH TLS");
        State = Step::AuthTls;
        return;
    }
    SendUser();
}

void TFtpClient::SendUser() {
    SendCommand("USER " + UserName.toUtf8());
    State = Step::User;
}

void TFtpClient::AuthReply(int code) {
    if (code < 200)
        return;
    // Without TLS the session ends: the login would go out in clear text.
    if (code != 234)
        return Fail(TlsError::NotOffered);
    // Nothing may come between the 234 and the handshake: bytes sent in
    // clear there would be read as the first replies inside TLS, which lets
    // whoever sits in the middle answer for the server.
    if (MoreAfterReply || Control->bytesAvailable() > 0)
        return Fail(TlsError::HandshakeFailed);
    Parser.Reset();
    QSslConfiguration config = Control->sslConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The system's authorities are looked up as a handshake needs them;
    // naming them all, which an added authority requires, costs a parse of
    // the whole store, so that is done once and only then.
    if (!ExtraAuthorities.isEmpty()) {
        static const QList<QSslCertificate> system = SystemAuthorities();
        config.setCaCertificates(system + ExtraAuthorities);
    }
    // keeps the session, so that the data connections can resume it
    config.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    // but a new control connection checks the certificate anew: resuming an
    // earlier upload's session would skip the check against the record
    config.setSessionTicket(QByteArray());
    Control->setSslConfiguration(config);
    Control->setPeerVerifyName(HostName.trimmed());
    State = Step::Handshake;
    Control->startClientEncryption();
}

void TFtpClient::ControlEncrypted() {
    if (State != Step::Handshake)
        return;
    if (Pending.isNull())
        return SendUser();
    // Nothing goes out until the user has decided. The question waits for
    // the socket's own signal to be over.
    State = Step::Trust;
    const quint64 generation = Generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == Generation && State == Step::Trust)
                AskTrust();
        },
        Qt::QueuedConnection);
}

void TFtpClient::AskTrust() {
    const quint64 generation = Generation;
    const bool trust = TrustNewCertificate && TrustNewCertificate(PendingInfo);
    if (generation != Generation || State != Step::Trust)
        return; // dropped while the user decided
    const QSslCertificate certificate = Pending;
    Pending = QSslCertificate();
    if (!trust)
        return Fail(TlsError::CertificateRejected);
    if (!Connected())
        return Fail(WsaError::ConnAborted);
    Accepted = certificate;
    if (KnownCertificates::Record(KnownCertsFile, PendingInfo.Server, PendingInfo.Fingerprint))
        emit Display(QStringLiteral("< the certificate is recorded"));
    else
        emit Display(QStringLiteral("< the certificate could not be recorded in ") +
                     QDir::toNativeSeparators(KnownCertsFile));
    SendUser();
}

namespace {
QString DistinguishedName(const QSslCertificate& c, bool issuer) {
    static const std::pair<QSslCertificate::SubjectInfo, const char*> parts[] = {
        {QSslCertificate::CommonName, "CN"},
        {QSslCertificate::OrganizationalUnitName, "OU"},
        {QSslCertificate::Organization, "O"},
        {QSslCertificate::LocalityName, "L"},
        {QSslCertificate::StateOrProvinceName, "ST"},
        {QSslCertificate::CountryName, "C"}};
    QStringList out;
    for (const auto& [info, label] : parts)
        for (const QString& v : issuer ? c.issuerInfo(info) : c.subjectInfo(info))
            out << QLatin1String(label) + QLatin1Char('=') + v;
    return out.join(QStringLiteral(", "));
}
} // namespace

int TFtpClient::Overrulable(const QSslCertificate& certificate, const QList<QSslError>& errors,
                            TServerCertificate& info) const {
    const int refusal = TlsFailure(errors);
    if (certificate.isNull())
        return refusal;
    // Out of its dates it proves nothing, whoever trusted it once.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (certificate.effectiveDate() > now || certificate.expiryDate() < now)
        return TlsError::Expired;
    for (const QSslError& e : errors) {
        switch (e.error()) {
        case QSslError::CertificateExpired:
        case QSslError::CertificateNotYetValid:
            return TlsError::Expired;
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
            info.SelfSigned = true;
            break;
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
            info.UnknownIssuer = true;
            break;
        case QSslError::HostNameMismatch:
            info.OtherHost = true;
            break;
        default:
            return refusal; // a broken or misused certificate is no question
        }
    }
    info.Host = HostName.trimmed();
    info.Server = KnownCertificates::ServerName(info.Host, Port);
    info.Subject = DistinguishedName(certificate, false);
    info.Issuer = DistinguishedName(certificate, true);
    info.ValidFrom = certificate.effectiveDate().toUTC();
    info.ValidTo = certificate.expiryDate().toUTC();
    info.Fingerprint = KnownCertificates::Fingerprint(certificate);
    const auto alternatives = certificate.subjectAlternativeNames();
    for (auto it = alternatives.cbegin(); it != alternatives.cend(); ++it)
        if (it.key() == QSsl::DnsEntry || it.key() == QSsl::IpAddressEntry)
            info.Names << it.value();
    if (info.Names.isEmpty())
        info.Names = certificate.subjectInfo(QSslCertificate::CommonName);
    return 0;
}

void TFtpClient::ControlSslErrors(const QList<QSslError>& errors) {
    // Not ignored, the errors end the handshake and this is its reason.
    ControlTlsError = TlsFailure(errors);
    TServerCertificate info;
    const QSslCertificate certificate = Control->peerCertificate();
    if (const int refusal = Overrulable(certificate, errors, info)) {
        ControlTlsError = refusal;
        return;
    }
    const QString recorded = KnownCertificates::Lookup(KnownCertsFile, info.Server);
    if (recorded == info.Fingerprint) {
        emit Display(QStringLiteral("< trusted certificate ") + info.Fingerprint);
        Accepted = certificate;
        Control->ignoreSslErrors();
        return;
    }
    if (!recorded.isEmpty()) {
        // never a question: the user would only learn to say Yes
        emit Display(QStringLiteral("< the certificate has changed: ") + info.Fingerprint);
        ControlTlsError = TlsError::CertificateChanged;
        ErrorArguments = {info.Server, recorded, info.Fingerprint,
                          QDir::toNativeSeparators(KnownCertsFile)};
        return;
    }
    if (!TrustNewCertificate)
        return;
    emit Display(QStringLiteral("< unverified certificate ") + info.Fingerprint);
    Pending = certificate;
    PendingInfo = info;
    Control->ignoreSslErrors();
}

void TFtpClient::DataSslErrors(QSslSocket* socket, const QList<QSslError>& errors) {
    DataTlsError = TlsFailure(errors);
    if (Accepted.isNull())
        return; // the control connection's certificate verified: so must this one
    TServerCertificate info;
    const QSslCertificate certificate = socket->peerCertificate();
    if (const int refusal = Overrulable(certificate, errors, info)) {
        DataTlsError = refusal;
        return;
    }
    if (certificate == Accepted) {
        socket->ignoreSslErrors();
        return;
    }
    DataTlsError = TlsError::CertificateChanged;
    ErrorArguments = {info.Server, KnownCertificates::Fingerprint(Accepted), info.Fingerprint,
                      QDir::toNativeSeparators(KnownCertsFile)};
}

void TFtpClient::LoggedIn() {
    if (!Tls)
        return Finish(0);
    SendCommand("PBSZ 0");
    State = Step::Pbsz;
}

void TFtpClient::PbszReply(int code) {
    if (code < 200)
        return;
    if (code != 200)
        return Finish(code);
    SendCommand("PROT P");
    State = Step::Prot;
}

void TFtpClient::ProtReply(int code) {
    if (code < 200)
        return;
    // A server that will not protect the data gets no file in clear text.
    if (code != 200)
        return Fail(TlsError::NotOffered);
    Finish(0);
}

int TFtpClient::TlsFailure(const QList<QSslError>& errors) {
    int expired = 0, host = 0, trust = 0;
    for (const QSslError& e : errors) {
        switch (e.error()) {
        case QSslError::CertificateExpired:
        case QSslError::CertificateNotYetValid:
            expired = TlsError::Expired;
            break;
        case QSslError::HostNameMismatch:
            host = TlsError::WrongHost;
            break;
        default:
            trust = TlsError::NotTrusted;
            break;
        }
    }
    // An untrusted certificate says nothing about its dates or name.
    if (trust)
        return trust;
    if (expired)
        return expired;
    return host ? host : TlsError::HandshakeFailed;
}

void TFtpClient::UserReply(int code) {
    if (code < 200)
        return;
    if (code == 230)
        return LoggedIn();
    if (code != 331)
        return Finish(code);
    // The password never reaches the log.
    SendCommand("PASS " + Password.toUtf8(), QStringLiteral("PASS"));
    State = Step::Pass;
}

void TFtpClient::PassReply(int code) {
    if (code < 200)
        return;
    if (code == 230)
        return LoggedIn();
    if (code != 332 || Account.isEmpty())
        return Finish(code);
    SendCommand("ACCT " + Account.toUtf8(), QStringLiteral("ACCT"));
    State = Step::Acct;
}

void TFtpClient::AcctReply(int code) {
    if (code < 200)
        return;
    if (code == 230 || code == 202)
        return LoggedIn();
    Finish(code);
}

void TFtpClient::CwdReply(int code) {
    if (code < 200)
        return;
    Finish(code == 200 || code == 250 || code == 257 ? 0 : code);
}

void TFtpClient::TypeReply(int code) {
    if (code < 200)
        return;
    Finish(code == 200 ? 0 : code);
}

void TFtpClient::MkdReply(int code) {
    if (code < 200)
        return;
    Finish(code == 250 || code == 257 ? 0 : code);
}

void TFtpClient::RnfrReply(int code) {
    if (code < 200)
        return;
    if (code != 350)
        return RenameDone(code);
    SendCommand("RNTO " + HostFileName.toUtf8());
    State = Step::Rnto;
}

void TFtpClient::RntoReply(int code) {
    if (code < 200)
        return;
    if (code / 100 == 2)
        return RenameDone(0);
    // Some servers will not rename over an existing file. Only a permanent
    // refusal is worth a second try, and only once.
    if (code < 500 || RenameRetried)
        return RenameDone(code);
    RenameRetried = true;
    RenameRefusal = code;
    emit Display(QStringLiteral("< the server will not rename over %1: deleting the old one, "
                                "then renaming again")
                     .arg(HostFileName));
    SendCommand("DELE " + HostFileName.toUtf8());
    State = Step::DeleOld;
}

void TFtpClient::DeleOldReply(int code) {
    if (code < 200)
        return;
    // Not deleted: the old file is still live, and the refusal stands.
    if (code / 100 != 2) {
        RenameRetried = false;
        return RenameDone(RenameRefusal);
    }
    SendCommand("RNFR " + RenameFrom.toUtf8());
    State = Step::Rnfr;
}

void TFtpClient::RenameDone(int error) {
    RenameRetried = false;
    if (QuitAfterRename) {
        QuitAfterRename = false;
        SendCommand("QUIT");
        State = Step::Closing;
        QuitTimer->start(QuitTimeoutMs);
        return;
    }
    Finish(error);
}

void TFtpClient::QuitReply(int code) {
    if (code < 200)
        return;
    if (code != 221)
        return Finish(code);
    Finish(0);
    Control->disconnectFromHost();
}

void TFtpClient::PortReply(int code) {
    if (code < 200)
        return;
    if (code != 200 && code != 227) {
        Data->Close();
        return Finish(code);
    }
    SendCommand("STOR " + HostFileName.toUtf8());
    State = Step::Stor;
}

void TFtpClient::EpsvReply(int code) {
    if (code < 200)
        return;
    // "229 Entering Extended Passive Mode (|||port|)"
    static const QRegularExpression epsv(QStringLiteral("\\((.)\\1\\1(\\d{1,5})\\1\\)"));
    const QRegularExpressionMatch m = epsv.match(QString::fromLatin1(LastReply));
    const uint port = m.hasMatch() ? m.captured(2).toUInt() : 0;
    if (code == 229 && port > 0 && port < 65536)
        return ConnectPassive(Control->peerAddress(), quint16(port));
    // refused or not understood: the classic command, from now on
    EpsvRefused = true;
    SendCommand("PASV");
    State = Step::Pasv;
}

void TFtpClient::PasvReply(int code) {
    if (code < 200)
        return;
    static const QRegularExpression pasv(
        QStringLiteral("(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3}),(\\d{1,3})"));
    const QRegularExpressionMatch m = pasv.match(QString::fromLatin1(LastReply).mid(4));
    if (code != 227 || !m.hasMatch()) {
        Data->Close();
        return Finish(code == 227 ? 500 : code);
    }
    uint n[6];
    for (int i = 0; i < 6; ++i) {
        n[i] = m.captured(i + 1).toUInt();
        if (n[i] > 255) {
            Data->Close();
            return Finish(500);
        }
    }
    // The data connection goes to the server we are talking to, whatever
    // address the reply names: a private one behind the server's router is
    // no use to us, and another public one would make us a tool of a bounce.
    ConnectPassive(Control->peerAddress(), quint16(n[4] * 256 + n[5]));
}

void TFtpClient::ConnectPassive(const QHostAddress& address, quint16 port) {
    State = Step::DataConnecting;
    Data->Connect(address, port);
}

void TFtpClient::PassiveConnected() {
    if (State != Step::DataConnecting)
        return;
    if (Tls && !Data->Secure())
        return;
    SendCommand("STOR " + HostFileName.toUtf8());
    State = Step::Stor;
}

void TFtpClient::StorReply(int code) {
    if (code == 125 || code == 150) {
        State = Step::Transfer;
        // an active connection's handshake waits for this
        Data->ServerReady(!Passive);
        return;
    }
    if (code < 200)
        return;
    // A final answer without the opening one: the store did not happen.
    Data->Close();
    Finish(code == 226 || code == 250 ? 426 : code);
}

void TFtpClient::TransferReply(int code) {
    if (code < 200)
        return;
    const bool complete = Data->Complete();
    Data->Close();
    if (code == 226 || code == 250)
        Finish(complete ? 0 : 426);
    else
        Finish(code);
}

// --- data connection faults -----------------------------------------------------

void TFtpClient::DataError(QAbstractSocket::SocketError error) {
    if (State == Step::DataConnecting) {
        // the server's passive port cannot be reached
        Data->Close();
        return Finish(425);
    }
    if (Tls && !Data->Secured()) {
        // A data connection that cannot be made secure carries nothing: a
        // refused certificate ends the session, a closed one fails the store.
        if (DataTlsError || error == QAbstractSocket::SslHandshakeFailedError) {
            const int code = DataTlsError ? DataTlsError : TlsError::HandshakeFailed;
            Data->Close();
            return Fail(code);
        }
        Data->Close();
        return Finish(425);
    }
}

void TFtpClient::DataTimedOut() {
    const bool waiting =
        (State == Step::Transfer && !Data->HasConnection()) || State == Step::DataConnecting;
    if (!waiting)
        return;
    Data->Close();
    Finish(425);
}
