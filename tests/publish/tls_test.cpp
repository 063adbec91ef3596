// Explicit FTP over TLS against pyftpdlib's TLS handler, with an authority
// and server certificates made here by the openssl command.

#include "FtpServers.h"
#include "JobRecorder.h"
#include "TestCertificates.h"

#include "core/TextCatalogue.h"
#include "publish/FtpClient.h"
#include "publish/UploadJob.h"
#include "publish/KnownCertificates.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Returns the permission bits masked with 0777, or -1 when stat fails. The tests compare the
// result with 0600 and 0700.
int Mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// The account the TLS server knows, with FTP over TLS asked for.
TJobRecorder TlsRecorder() {
    TJobRecorder r;
    r.Host = "localhost";
    r.Tls = true;
    return r;
}

// Made once per suite in SetUpTestSuite and shared by every test. It is null when openssl could
// not make the certificates, and SetUp then skips each test.
TTestCertificates* Certs = nullptr;

// Someone in the middle of a TLS-capable server: after the 234 it slips
// bytes of its own in clear before the handshake, on the control
// connection or on an active-mode data connection, then speaks TLS with
// the good certificate.
class TMiddleServer : public QTcpServer {
  public:
    QByteArray AfterAuth;   // sent in clear right behind "234 ..."
    QByteArray DataInClear; // sent on the data connection before the 150
    // Every line the server read, trimmed, in arrival order. A case compares it with what the
    // client may say before it stops.
    QStringList Commands;
    qint64 DataBytesSeen = 0; // what reached us on the data connection

    TMiddleServer(const QString& cert, const QString& key) {
        QFile c(cert), k(key);
        c.open(QIODevice::ReadOnly);
        k.open(QIODevice::ReadOnly);
        Certificate = QSslCertificate(c.readAll());
        Key = QSslKey(k.readAll(), QSsl::Rsa);
        listen(QHostAddress::LocalHost, 0);
    }

  protected:
    // Each control connection gets its own QSslSocket that holds the certificate but starts in
    // clear text, as FTP does. Lines are handled as they complete, so one read may carry several
    // commands.
    void incomingConnection(qintptr fd) override {
        auto* s = new QSslSocket(this);
        s->setSocketDescriptor(fd);
        s->setLocalCertificate(Certificate);
        s->setPrivateKey(Key);
        QObject::connect(s, &QSslSocket::readyRead, s, [this, s] {
            while (s->canReadLine())
                Command(s, s->readLine().trimmed());
        });
        s->write("220 ready\r\n");
    }

  private:
    void Command(QSslSocket* s, const QByteArray& line) {
        Commands << QString::fromLatin1(line);
        const QByteArray verb = line.split(' ').value(0);
        if (verb == "AUTH") {
            // AfterAuth is sent in the same write as the 234 and before startServerEncryption.
            // Those bytes therefore reach the client unencrypted, and the client must not take
            // them as a reply.
            s->write("234 go ahead\r\n" + AfterAuth);
            s->startServerEncryption();
        } else if (verb == "USER") {
            s->write("331 password please\r\n");
        } else if (verb == "PASS") {
            s->write("230 in\r\n");
        } else if (verb == "CWD") {
            s->write("250 there\r\n");
        } else if (verb == "PORT") {
            // PORT h1,h2,h3,h4,p1,p2 gives the port p1*256+p2; for example 127,0,0,1,200,10 gives
            // 51210. The host part is ignored because the connection always goes to LocalHost.
            const QList<QByteArray> n = line.mid(5).split(',');
            DataPort = quint16(n.value(4).toUInt() * 256 + n.value(5).toUInt());
            s->write("200 ok\r\n");
        } else if (verb == "STOR") {
            // In active mode the server connects to the client's data port with a plain QTcpSocket
            // and writes DataInClear before any handshake. The 150 reply follows on the control
            // connection 300 ms later.
            auto* data = new QTcpSocket(this);
            // Counts every byte the client sends on the data connection. A client that refuses the
            // clear-text bytes sends nothing, not even the start of a TLS handshake.
            QObject::connect(data, &QTcpSocket::readyRead, data,
                             [this, data] { DataBytesSeen += data->readAll().size(); });
            QObject::connect(data, &QTcpSocket::connected, data, [this, data, s] {
                data->write(DataInClear);
                // long enough for the client to have the bytes in hand
                QTimer::singleShot(300, s, [s] { s->write("150 go\r\n"); });
            });
            data->connectToHost(QHostAddress::LocalHost, DataPort);
        } else if (verb == "QUIT") {
            s->write("221 bye\r\n");
        } else {
            // Any other command, such as TYPE, PBSZ or PROT, is simply accepted.
            s->write("200 ok\r\n");
        }
    }
    QSslCertificate Certificate;
    QSslKey Key;
    quint16 DataPort = 0;
};

class TlsTest : public ::testing::Test {
  protected:
    // The certificates are made once for the whole suite. If that fails, the reason is kept in
    // MakeError so that SetUp can report it.
    static void SetUpTestSuite() {
        Certs = new TTestCertificates;
        if (!Certs->Make()) {
            MakeError = Certs->Error;
            delete Certs;
            Certs = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete Certs;
        Certs = nullptr;
    }
    void SetUp() override {
        // Every test here needs the certificates, so a failed Make skips them all and shows
        // openssl's reason.
        if (!Certs)
            GTEST_SKIP() << MakeError.toStdString();
    }
    // A fresh session, and a fresh server with certificate `name` (no name:
    // a server without TLS) and the script's `extra` options; false when the
    // server does not start.
    bool Fresh(const QString& name, const QStringList& extra = {}) {
        NewSession();
        Server = std::make_unique<TPyFtpServer>();
        // Without a name the server gets no --tls option, so it offers no TLS at all.
        if (!name.isEmpty())
            Server->Options = {"--tls", Certs->P(name + ".pem"), Certs->P(name + ".key")};
        Server->Options << extra;
        if (!Server->Start()) {
            Error = Server->Error;
            return false;
        }
        return true;
    }
    // A fresh session and files to send, for the same server.
    void NewSession() {
        // The old job is released before View and Tuning are replaced, because it was attached to
        // them.
        Session.reset();
        View = TlsRecorder();
        Contents.clear();
        Session = std::make_unique<TUploadJob>();
        View.Attach(*Session);
        Tuning = TClientTuning();
        Tuning.Attach(*Session);
        // A short wait for the reply to QUIT keeps the end of each session quick.
        Tuning.Ftp.push_back([](TFtpClient& c) { c.QuitTimeoutMs = 300; });
        // The test authority is added to each new job so that "good" verifies. Tests that need it
        // absent clear it after NewSession.
        Session->ExtraAuthorities = QSslCertificate::fromPath(Certs->P("ca.pem"));
        // Records of trusted certificates go under Known, which lives as long as the test. A
        // record made by one session is therefore read by the next session of the same test.
        View.KnownCertsFile = KnownCerts();
        Files = std::make_unique<QTemporaryDir>();
    }
    QString KnownCerts() const { return Known.path() + "/config/known_certs"; }
    void MakeFiles() {
        const QStringList ext = {".mp3", ".swf", ".htm", ".txt", "_email.htm"};
        for (int i = 0; i < ext.size(); ++i) {
            // The MP3 gets 2,500,000 random bytes, which needs many data writes. The others get
            // 100+37*i bytes, for example 137 for .swf and 248 for _email.htm.
            QByteArray bytes(i == 0 ? 2'500'000 : 100 + i * 37, Qt::Uninitialized);
            for (char& c : bytes)
                c = char(QRandomGenerator::global()->bounded(256));
            const QString path = Files->path() + "/my_message" + ext[i];
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            // Contents is keyed by bare file name; the server root plus that name is where each
            // file must arrive.
            Contents.insert("my_message" + ext[i], bytes);
            View.Files << path;
        }
    }
    void Run() {
        // Closed counts the job's end, whether it succeeded or failed. After it, OpenConnections
        // must fall to zero, so no socket outlives the job.
        ASSERT_TRUE(Session->Start(View.Request(Server->Port())));
        ASSERT_TRUE(WaitFor([&] { return View.Closed > 0; }, 30000)) << Log();
        EXPECT_TRUE(WaitFor([&] { return Session->OpenConnections() == 0; }, 3000));
    }
    void ExpectNothingStored() {
        EXPECT_TRUE(QDir(Server->Root()).entryList(QDir::Files).isEmpty());
        // Finding no USER and no STOR in the log shows that neither the login nor any file went
        // out.
        EXPECT_TRUE(View.Log.filter("> USER").isEmpty()) << Log();
        EXPECT_TRUE(View.Log.filter("> STOR").isEmpty());
    }
    std::string Log() const { return View.Log.join("\n").toStdString(); }

    static inline QString MakeError;
    QString Error;
    QTemporaryDir Known;
    std::unique_ptr<QTemporaryDir> Files;
    TJobRecorder View;
    TClientTuning Tuning;
    std::unique_ptr<TPyFtpServer> Server;
    std::unique_ptr<TUploadJob> Session;
    QHash<QString, QByteArray> Contents;
};

TEST_F(TlsTest, FiveFilesArriveByteIdenticalInActiveAndPassiveMode) {
    // A strict server takes no clear-text data connection and none that
    // does not resume the control connection's session.
    const QStringList strict = {"--tls-data", "--require-reuse"};
    struct Case {
        bool Passive;
        QStringList Options;
    };
    // Each of the four cases starts a new server: strict passive, plain active, plain passive and
    // strict active.
    for (const Case& c :
         {Case{true, strict}, Case{false, {}}, Case{true, {}}, Case{false, strict}}) {
        SCOPED_TRACE(testing::Message() << "passive " << c.Passive << " strict "
                                        << !c.Options.isEmpty());
        ASSERT_TRUE(Fresh("good", c.Options)) << Error.toStdString();
        View.Passive = c.Passive;
        MakeFiles();
        Run();
        ASSERT_TRUE(View.Errors.empty()) << Log();
        EXPECT_EQ(View.Completed, 1);
        for (auto it = Contents.begin(); it != Contents.end(); ++it) {
            QFile f(Server->Root() + it.key());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << it.key().toStdString();
            const QByteArray got = f.readAll();
            EXPECT_TRUE(got == it.value()) << it.key().toStdString() << " " << got.size();
        }
        // AUTH before the login, protection asked for right after it
        const QStringList sent = View.Log.filter(QRegularExpression("^> "));
        ASSERT_GE(sent.size(), 6);
        // AUTH must come before the login, and PBSZ 0 and PROT P right after it. PASS is logged
        // without its argument, and the next check makes sure the password text never appears.
        EXPECT_EQ(sent.mid(0, 5),
                  QStringList({"> AUTH TLS", "> USER tester", "> PASS", "> PBSZ 0", "> PROT P"}));
        EXPECT_FALSE(View.Log.join("\n").contains("s3cret!"));
        // Each of the five files needs one transfer command: EPSV in passive mode, PORT in active
        // mode.
        EXPECT_EQ(View.Log.filter(c.Passive ? "> EPSV" : "> PORT").size(), 5);
    }
}

TEST_F(TlsTest, ServerBytesAfterOurLastOneDoNotCostTheFileItsEnd) {
    // The server reads the upload only after it has spoken on the data
    // connection itself, well after we have sent everything: a socket that
    // is simply closed answers with a reset and the file arrives cut short
    // under a 226.
    for (const bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        ASSERT_TRUE(Fresh("good", {"--late-bytes"})) << Error.toStdString();
        View.Passive = passive;
        // 300,000 random bytes. With --late-bytes the server speaks on the data connection before
        // it reads, and the size check below catches an upload that was cut short.
        QByteArray bytes(300'000, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(QRandomGenerator::global()->bounded(256));
        const QString path = Files->path() + "/late.mp3";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        View.Files = {path};
        Run();
        ASSERT_TRUE(View.Errors.empty()) << Log();
        QFile got(Server->Root() + "late.mp3");
        ASSERT_TRUE(got.open(QIODevice::ReadOnly));
        EXPECT_EQ(got.readAll().size(), bytes.size());
    }
}

TEST_F(TlsTest, BadCertificatesEndTheSessionWithTheirReasonAndSendNothing) {
    struct Case {
        const char* Name;
        int Code;
    };
    // The "good" case uses a valid certificate, but it loses the test authority below and so fails
    // as NotTrusted. This shows that the reason comes from the missing authority.
    for (const Case c : {Case{"wronghost", TlsError::WrongHost}, Case{"expired", TlsError::Expired},
                         Case{"unknown", TlsError::NotTrusted}, Case{"good", TlsError::NotTrusted}}) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Fresh(c.Name)) << Error.toStdString();
        // with no one to ask, a certificate that does not verify is refused
        Session->SetQuestions(nullptr);
        // without our authority, only the system's are asked: they do not
        // know the test authority
        if (QString(c.Name) == "good")
            Session->ExtraAuthorities.clear();
        MakeFiles();
        Run();
        // Each session must end with exactly one error, carrying that case's code.
        ASSERT_EQ(View.Errors, std::vector<int>{c.Code}) << Log();
        EXPECT_EQ(View.Completed, 0);
        ExpectNothingStored();
    }
    // each reason has its own message
    TUploadMessages m;
    // Loaded from an empty catalogue; the checks below expect the English texts.
    m.Load(TTextCatalogue::FromBytes({}));
    const QStringList texts = {UploadErrorMessage(m, TlsError::WrongHost).Text,
                               UploadErrorMessage(m, TlsError::Expired).Text,
                               UploadErrorMessage(m, TlsError::NotTrusted).Text};
    EXPECT_TRUE(texts[0].contains("another host name"));
    EXPECT_TRUE(texts[1].contains("expired"));
    EXPECT_TRUE(texts[2].contains("not signed by an authority"));
}

TEST_F(TlsTest, BytesInClearBeforeAHandshakeEndTheSessionBeforeIt) {
    struct Case {
        const char* Name;
        QByteArray AfterAuth, DataInClear;
        QStringList Commands; // what the server hears before we go
    };
    const Case cases[] = {
        // the start of a reply that the first answer inside TLS would finish:
        // "230 331 password please" would log in without the password
        {"a reply begun after the 234", "230 ", {}, {"AUTH TLS"}},
        {"a whole reply after the 234", "230 Logged in\r\n", {}, {"AUTH TLS"}},
        {"bytes on the data connection",
         {},
         "226 done\r\n",
         {"AUTH TLS", "USER tester", "PASS s3cret!", "PBSZ 0", "PROT P", "CWD /", "TYPE I", "PORT",
          "STOR .uploading voice.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new middle server for each case, so that Commands and DataBytesSeen start empty.
        TMiddleServer server(Certs->P("good.pem"), Certs->P("good.key"));
        server.AfterAuth = c.AfterAuth;
        server.DataInClear = c.DataInClear;
        // Set up by hand instead of with NewSession, because this server is not a TPyFtpServer.
        // KnownCertsFile stays unset since "good" verifies against the test authority and no
        // question is asked.
        View = TlsRecorder();
        Session = std::make_unique<TUploadJob>();
        View.Attach(*Session);
        Tuning = TClientTuning();
        Tuning.Attach(*Session);
        Tuning.Ftp.push_back([](TFtpClient& c) {
            c.QuitTimeoutMs = 300;
            c.DataTimeoutMs = 3000; // a data connection we fooled into waiting
        });
        Session->ExtraAuthorities = QSslCertificate::fromPath(Certs->P("ca.pem"));
        Files = std::make_unique<QTemporaryDir>();
        const QString file = Files->path() + "/voice.mp3";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'v'));
        f.close();
        View.Files = {file};
        ASSERT_TRUE(Session->Start(View.Request(server.serverPort())));
        ASSERT_TRUE(WaitFor([&] { return View.Closed > 0; }, 20000)) << Log();
        // Every case must end as a failed handshake, whether the stray bytes came on the control
        // connection or on the data connection.
        EXPECT_EQ(View.Errors, std::vector<int>{TlsError::HandshakeFailed}) << Log();
        EXPECT_EQ(View.Completed, 0);
        // A condition that never holds turns WaitFor into a 200 ms pause, which lets late commands
        // reach Commands before the comparison.
        WaitFor([] { return false; }, 200); // anything still on its way
        QStringList heard = server.Commands;
        // The PORT argument holds the client's chosen port, which changes from run to run, so only
        // the verb is compared.
        heard.replaceInStrings(QRegularExpression("^PORT .*"), "PORT");
        EXPECT_EQ(heard, c.Commands) << Log();
        EXPECT_EQ(server.DataBytesSeen, 0) << "no handshake began on the data connection";
    }
}

TEST_F(TlsTest, ServerWithoutTlsRefusesAuthAndNothingGoesOutInClear) {
    ASSERT_TRUE(Fresh(QString())) << Error.toStdString();
    MakeFiles();
    Run();
    // The client sends AUTH TLS, receives a refusal, and must stop there with NotOffered instead
    // of falling back to a clear-text login.
    ASSERT_EQ(View.Errors, std::vector<int>{TlsError::NotOffered}) << Log();
    EXPECT_TRUE(View.ErrorTexts.value(0).contains("does not offer a secure connection"));
    EXPECT_TRUE(View.Log.contains("> AUTH TLS"));
    ExpectNothingStored();
}

TEST_F(TlsTest, ServerRequiringTlsRefusesAClearTextLogin) {
    // the other side of the same rule: the TLS server really insists
    ASSERT_TRUE(Fresh("good", {"--tls-data"})) << Error.toStdString();
    // The client is told not to use TLS against a server that demands it. Any 5xx refusal counts,
    // because the exact code is the server's own.
    View.Tls = false;
    MakeFiles();
    Run();
    ASSERT_EQ(View.Errors.size(), 1u) << Log();
    EXPECT_GE(View.Errors[0], 500);
    EXPECT_LT(View.Errors[0], 600);
    EXPECT_TRUE(QDir(Server->Root()).entryList(QDir::Files).isEmpty());
}

TEST_F(TlsTest, ACertificateNoAuthorityVouchesForIsPutToTheUserAndNoSendsNothing) {
    struct Case {
        const char* Name;
        bool SelfSigned, UnknownIssuer, OtherHost;
        const char* Issuer;
        const char* Reasons;
    };
    // Each case sets exactly one reason flag: self-signed, unknown issuer or a host name that does
    // not match.
    const Case cases[] = {
        {"self", true, false, false, "CN=localhost",
         "it is self-signed, so no authority vouches for it"},
        {"wronghost", false, false, true, "CN=Murmelo Test CA",
         "it was issued for elsewhere.example, not for localhost"},
        {"unknown", false, true, false, "CN=Unknown CA",
         "it is not signed by an authority this computer trusts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(Fresh(c.Name)) << Error.toStdString();
        MakeFiles();
        Run();
        // The recorder answers No to the single question, so the session ends without an error.
        ASSERT_EQ(View.Asked.size(), 1u) << Log();
        const TServerCertificate& asked = View.Asked[0];
        const QString server = QString("localhost:%1").arg(Server->Port());
        EXPECT_EQ(asked.Server, server);
        // The fingerprint shown must equal openssl's own, so that a user can compare the two.
        EXPECT_EQ(asked.Fingerprint, Certs->Fingerprint(c.Name));
        EXPECT_EQ(asked.SelfSigned, c.SelfSigned);
        EXPECT_EQ(asked.UnknownIssuer, c.UnknownIssuer);
        EXPECT_EQ(asked.OtherHost, c.OtherHost);
        EXPECT_EQ(asked.Issuer, c.Issuer);
        EXPECT_GT(asked.ValidTo, QDateTime::currentDateTimeUtc());
        EXPECT_LT(asked.ValidFrom, QDateTime::currentDateTimeUtc());
        // The whole question text is checked: the server named twice through %1, the reason, the
        // subject CN, the issuer, both dates in yyyy-MM-dd form, and the fingerprint.
        EXPECT_EQ(View.CertQuestions[0],
                  QString("The FTP server %1 shows a certificate that this computer cannot "
                          "verify: %2.\n\nIssued to: CN=%3\nIssued by: %4\nValid from %5 to "
                          "%6\nSHA-256 fingerprint: %7\n\nCompare the fingerprint with the one "
                          "your hosting provider gives. Trust this certificate for %1 from now "
                          "on and upload?")
                      .arg(server, c.Reasons,
                           QString(c.Name) == "wronghost" ? "elsewhere.example" : "localhost",
                           c.Issuer, asked.ValidFrom.toString("yyyy-MM-dd"),
                           asked.ValidTo.toString("yyyy-MM-dd"), asked.Fingerprint));
        // No: the session ends without a word, and the password stays here
        EXPECT_TRUE(View.Errors.empty()) << Log();
        EXPECT_EQ(View.Completed, 0);
        ExpectNothingStored();
        EXPECT_FALSE(View.Log.join("\n").contains("PASS"));
        // Refusing must not create the known certificates file.
        EXPECT_FALSE(QFile::exists(KnownCerts()));
    }
}

TEST_F(TlsTest, ATrustedCertificateIsRecordedAndThenTakenSilentlyOnEveryConnection) {
    // the strict server wants every data connection protected and resumed
    ASSERT_TRUE(Fresh("self", {"--tls-data", "--require-reuse"})) << Error.toStdString();
    View.TrustCerts = true;
    MakeFiles();
    Run();
    ASSERT_EQ(View.Asked.size(), 1u) << Log();
    ASSERT_TRUE(View.Errors.empty()) << Log();
    EXPECT_EQ(View.Completed, 1);
    const QString fingerprint = Certs->Fingerprint("self");
    const QString server = QString("localhost:%1").arg(Server->Port());
    QFile known(KnownCerts());
    ASSERT_TRUE(known.open(QIODevice::ReadOnly));
    // One line per trusted server, in the form "localhost:PORT FINGERPRINT" followed by a newline.
    EXPECT_EQ(known.readAll(), (server + " " + fingerprint + "\n").toLatin1());
    // Only the owner may read or write the file, and the folder made for it is owner-only too.
    EXPECT_EQ(Mode(KnownCerts()), 0600);
    EXPECT_EQ(Mode(Known.path() + "/config"), 0700);
    // the user's word comes before the login
    const QStringList sent = View.Log.filter(QRegularExpression("^> |^< the certificate"));
    EXPECT_EQ(sent.mid(0, 3),
              QStringList({"> AUTH TLS", "< the certificate is recorded", "> USER tester"}));

    // known from now on, whichever way the data goes and however the host is
    // written; also where every data connection shows the certificate anew
    for (int run = 0; run < 4; ++run) {
        // The runs alternate between passive and active mode. Host is written as "LocalHost" and
        // must still match the record made for "localhost".
        const bool passive = run % 2 == 0;
        SCOPED_TRACE(testing::Message() << (passive ? "passive" : "active") << " run " << run);
        // From run 2 on, the server uses --no-resume, so each data connection shows the
        // certificate anew. The new server has a new port, so its record is made by hand.
        if (run == 2) {
            ASSERT_TRUE(Fresh("self", {"--tls-data", "--no-resume"})) << Error.toStdString();
            ASSERT_TRUE(KnownCertificates::Record(
                KnownCerts(), QString("localhost:%1").arg(Server->Port()), fingerprint));
        }
        NewSession();
        View.Host = "LocalHost";
        View.Passive = passive;
        MakeFiles();
        Run();
        EXPECT_TRUE(View.Asked.empty()) << Log();
        ASSERT_TRUE(View.Errors.empty()) << Log();
        EXPECT_EQ(View.Completed, 1);
        for (auto it = Contents.begin(); it != Contents.end(); ++it) {
            QFile f(Server->Root() + it.key());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll() == it.value()) << it.key().toStdString();
        }
    }
    // a certificate an authority vouches for needs no record, and gets none
    ASSERT_TRUE(Fresh("good")) << Error.toStdString();
    MakeFiles();
    Run();
    EXPECT_TRUE(View.Asked.empty());
    EXPECT_EQ(View.Completed, 1) << Log();
    EXPECT_EQ(KnownCertificates::Lookup(KnownCerts(), QString("localhost:%1").arg(Server->Port())),
              QString());
}

TEST_F(TlsTest, AChangedOrOutdatedCertificateIsRefusedWithoutAQuestion) {
    struct Case {
        const char* Name;
        const char* Served;
        const char* Recorded; // the certificate on record for the server, if any
        int Code;
    };
    // A changed certificate gives CertificateChanged. An expired one gives Expired whether or not
    // it is on record, so a record never excuses an expiry.
    const Case cases[] = {
        {"another than the one trusted", "self", "self2", TlsError::CertificateChanged},
        {"expired although trusted", "selfexpired", "selfexpired", TlsError::Expired},
        {"expired and unknown", "selfexpired", nullptr, TlsError::Expired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts with no record at all.
        QFile::remove(KnownCerts());
        ASSERT_TRUE(Fresh(c.Served)) << Error.toStdString();
        const QString server = QString("localhost:%1").arg(Server->Port());
        if (c.Recorded) {
            ASSERT_TRUE(
                KnownCertificates::Record(KnownCerts(), server, Certs->Fingerprint(c.Recorded)));
        }
        View.TrustCerts = true; // were it asked
        MakeFiles();
        Run();
        EXPECT_TRUE(View.Asked.empty());
        ASSERT_EQ(View.Errors, std::vector<int>{c.Code}) << Log();
        ExpectNothingStored();
        if (c.Code == TlsError::CertificateChanged) {
            // The warning gives the recorded fingerprint first, the served one second, and then
            // the path of the file to edit.
            EXPECT_EQ(View.ErrorTexts[0],
                      QString("WARNING: the certificate of the FTP server %1 has changed. The "
                              "certificate trusted for it has the SHA-256 fingerprint %2, but the "
                              "server now shows %3. This can mean that someone is intercepting "
                              "the connection, so nothing was sent. If your hosting provider "
                              "confirms that its certificate was changed, remove the server's "
                              "line from %4 and upload again.")
                          .arg(server, Certs->Fingerprint("self2"), Certs->Fingerprint("self"),
                               KnownCerts()));
        }
        // the record stays as it was
        EXPECT_EQ(KnownCertificates::Lookup(KnownCerts(), server),
                  c.Recorded ? Certs->Fingerprint(c.Recorded) : QString());
    }
}

TEST(KnownCertificates, OneLinePerServerAndValuesAreNeverReadAsPlaceholders) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/known_certs";
    // ServerName trims and lower-cases the host, and puts an IPv6 address in brackets before the
    // port.
    EXPECT_EQ(KnownCertificates::ServerName(" FTP.Example.COM ", 21), "ftp.example.com:21");
    EXPECT_EQ(KnownCertificates::ServerName("::1", 2121), "[::1]:2121");
    ASSERT_TRUE(KnownCertificates::Record(file, "a.example:21", "AA:01"));
    ASSERT_TRUE(KnownCertificates::Record(file, "b.example:21", "BB:02"));
    // Recording a server again replaces its line: a.example:21 moves to the end with AA:03. Port
    // 990 is a different server and gets its own line.
    ASSERT_TRUE(KnownCertificates::Record(file, "a.example:21", "AA:03"));
    ASSERT_TRUE(KnownCertificates::Record(file, "a.example:990", "AA:04"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "b.example:21 BB:02\na.example:21 AA:03\na.example:990 AA:04\n");
    EXPECT_EQ(KnownCertificates::Lookup(file, "a.example:21"), "AA:03");
    EXPECT_EQ(KnownCertificates::Lookup(file, "c.example:21"), QString());
    // a subject that holds "%2" keeps it
    EXPECT_EQ(FillArguments("%1 by %2", {"CN=100%2", "CN=x"}), "CN=100%2 by CN=x");
}

} // namespace
