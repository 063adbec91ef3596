// ftpsend --host H[:P] [--port P] --user U --pass W [--folder F] [--passive]
//         [--tls] [--ca-file FILE] [--known-certs FILE] [--accept-new-cert] FILE...
// ftpsend --sftp --host H[:P] --user U --pass W [--folder F]
//         [--known-hosts FILE] [--accept-new-host-key] FILE...
// Sends the files with the upload window's job and client, printing the
// protocol log as the window shows it and, last, "result: CODE TEXT" (CODE 0
// and no text on success). The host is written as in the site name box:
// "host", "host:port" or "[IPv6 address]:port"; --port is the port of a host
// written without one (21 by default, 22 with --sftp). With --sftp the files
// go over SSH; an empty --pass logs in with the user's key (~/.ssh or the
// agent). --known-hosts replaces the program's own known_hosts file; a server
// not in it ends the upload with its fingerprint unless --accept-new-host-key
// records it (the result is then 20102 with the message naming the fingerprint); a changed
// key always ends it. --ca-file adds the authorities of a PEM file to
// the system's for checking the server's certificate. A certificate that
// does not verify follows the same rules as an SSH key, in the file of
// --known-certs (the program's own unless given): one not recorded ends the
// upload with its fingerprint (20007) unless --accept-new-cert records it; a
// changed one (20006) or one out of its dates always ends it. Each file goes up under a
// temporary name beside its own and is renamed into place once whole, as the window does it,
// so a killed run leaves the files already there as they were. SIGINT or SIGTERM does what
// Cancel does and ends with "result: cancelled". Exit code 0 when the result is 0, 1 otherwise.
#include "core/TextCatalogue.h"
#include "core/UploadRequest.h"
#include "publish/FtpClient.h"
#include "publish/SftpClient.h"
#include "publish/UploadJob.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <functional>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// Calls `cancel` on the event loop's thread when the user interrupts the tool: SIGINT or
// SIGTERM, or on Windows Ctrl+C, Ctrl+Break or the console closing.
#ifdef Q_OS_WIN
std::function<void()> OnInterrupt;

BOOL WINAPI ConsoleEvent(DWORD) {
    QMetaObject::invokeMethod(qApp, [] { OnInterrupt(); }, Qt::QueuedConnection);
    return TRUE;
}

bool CatchInterrupts(std::function<void()> cancel) {
    OnInterrupt = std::move(cancel);
    return ::SetConsoleCtrlHandler(ConsoleEvent, TRUE);
}
#else
int SignalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[1], &c, 1);
}

bool CatchInterrupts(std::function<void()> cancel) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0)
        return false;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [cancel] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(SignalPipe[0], &c, 1);
        cancel();
    });
    return true;
}
#endif

int Usage() {
    std::fprintf(
        stderr, "usage: ftpsend --host H[:P] [--port P] --user U --pass W [--folder F] [--passive] "
                "[--tls] [--ca-file FILE] [--sftp] [--known-hosts FILE] "
                "[--accept-new-host-key] [--known-certs FILE] [--accept-new-cert] FILE...\n");
    return 2;
}

// No one here to ask: a server the job cannot vouch for is refused, and the
// result says what the window would have asked about.
class TConsoleQuestions : public TUploadQuestions {
  public:
    bool AcceptNewKey = false;
    bool AcceptNewCert = false;
    int Code = 0;
    QString Text;
    const TUploadMessages* Messages = nullptr;

    bool TrustHostKey(const QString& server, const QString& type,
                      const QString& fingerprint) override {
        if (!AcceptNewKey) {
            Code = SshError::HostKeyUnknown;
            Text = UploadErrorMessage(*Messages, Code, {server, type, fingerprint}).Text;
        }
        return AcceptNewKey;
    }
    bool TrustCertificate(const TServerCertificate& c, const QString&) override {
        if (!AcceptNewCert) {
            Code = TlsError::CertificateUnknown;
            Text = UploadErrorMessage(*Messages, Code,
                                      {c.Server, CertificateReasons(*Messages, c), c.Fingerprint})
                       .Text;
        }
        return AcceptNewCert;
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    TConsoleQuestions questions;
    TUploadAccount account;
    bool passive = false, tls = false, sftp = false;
    QStringList files;
    int port = -1;
    QString knownHosts, knownCerts;
    QList<QSslCertificate> authorities;
    bool haveHost = false, haveUser = false, havePass = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--passive") {
            passive = true;
            continue;
        }
        if (a == "--tls") {
            tls = true;
            continue;
        }
        if (a == "--sftp") {
            sftp = true;
            continue;
        }
        if (a == "--accept-new-host-key") {
            questions.AcceptNewKey = true;
            continue;
        }
        if (a == "--accept-new-cert") {
            questions.AcceptNewCert = true;
            continue;
        }
        const bool option = a == "--host" || a == "--port" || a == "--user" || a == "--pass" ||
                            a == "--folder" || a == "--ca-file" || a == "--known-hosts" ||
                            a == "--known-certs";
        if (!option) {
            if (a.startsWith("--"))
                return Usage();
            files << a;
            continue;
        }
        if (i + 1 >= args.size())
            return Usage();
        const QString v = args[++i];
        if (a == "--host") {
            account.Host = v;
            haveHost = true;
        } else if (a == "--port") {
            bool ok = false;
            port = v.toInt(&ok);
            if (!ok || port < 1 || port > 65535)
                return Usage();
        } else if (a == "--user") {
            account.User = v;
            haveUser = true;
        } else if (a == "--pass") {
            account.Pass = v;
            havePass = true;
        } else if (a == "--known-hosts") {
            knownHosts = v;
        } else if (a == "--known-certs") {
            knownCerts = v;
        } else if (a == "--ca-file") {
            authorities = QSslCertificate::fromPath(v, QSsl::Pem);
            if (authorities.isEmpty()) {
                std::fprintf(stderr, "ftpsend: no certificate in %s\n",
                             v.toLocal8Bit().constData());
                return 2;
            }
        } else {
            account.Folder = v;
        }
    }
    if (!haveHost || !haveUser || !havePass || files.isEmpty())
        return Usage();
    // --sftp wins over --tls: FTP over TLS is no mode of SSH
    const TUploadProtocol protocol = sftp  ? TUploadProtocol::Sftp
                                     : tls ? TUploadProtocol::FtpTls
                                           : TUploadProtocol::Ftp;
    if (port < 0)
        port = DefaultPortOf(protocol);
    if (!ParseSiteName(account.Host, quint16(port)).Ok) {
        std::fprintf(stderr, "ftpsend: %s\n",
                     TTextCatalogue(TTextCatalogue::DefaultPath())
                         .Text("Strings", "MainFormBadPortDlg")
                         .arg(account.Host)
                         .toLocal8Bit()
                         .constData());
        return 2;
    }
    TUploadRequest request = UploadRequestOf(account, protocol, passive, files, quint16(port));
    request.KnownHostsFile = knownHosts;
    request.KnownCertsFile = knownCerts;

    TUploadJob job;
    job.Messages.Load(TTextCatalogue(TTextCatalogue::DefaultPath()));
    job.ExtraAuthorities = authorities;
    questions.Messages = &job.Messages;
    job.SetQuestions(&questions);
    bool done = false;
    TUploadOutcome outcome;
    QObject::connect(&job, &TUploadJob::LogLine, [](const QString& line) {
        std::fputs(line.toLocal8Bit().constData(), stdout);
        std::fputc('\n', stdout);
    });
    QObject::connect(&job, &TUploadJob::Finished, [&](const TUploadOutcome& o) {
        done = true;
        outcome = o;
    });

    bool cancelled = false;
    if (!CatchInterrupts([&] {
            if (done)
                return;
            cancelled = true;
            job.Cancel();
        }))
        return 1;

    // The job has ended once it says so; the goodbye may still be on its
    // way, so wait until the client has closed its connections.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done && job.OpenConnections() == 0)
            app.quit();
    });
    poll.start(5);
    job.Start(request);
    app.exec();

    std::fflush(stdout);
    if (cancelled) {
        std::printf("result: cancelled\n");
        return 1;
    }
    int code = outcome.Code;
    QString text = outcome.Message.Text;
    if (code == 0 && !outcome.Ok) {
        // refused by the questions above, or ended short without a word of
        // its own, which is still no success
        code = questions.Code;
        text = questions.Text;
    }
    if (outcome.Ok) {
        std::printf("result: 0\n");
        return 0;
    }
    if (code == 0) {
        code = 500;
        text = UploadErrorMessage(job.Messages, code).Text;
    }
    std::printf("result: %d %s\n", code, text.toLocal8Bit().constData());
    return 1;
}
