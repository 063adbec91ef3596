/*
 * Starts and stops FTP peers for the tests. One is a pyftpdlib script run under python3, which
 * reports its port on its first line of output. Another is vsftpd, configured inside a temporary
 * folder on a probed loopback port and optionally TLS-only with a certificate made here. The third
 * is an in-process scripted server on QTcpServer. That server splits each control line into verb
 * and argument, counts each verb's uses and asks Script before falling back to cooperative
 * defaults. STOR then opens, or waits for, a data connection whose bytes land in Stored when it
 * closes. The scripted server only makes progress while the event loop runs, for example inside
 * WaitFor. Its passive state (PassiveListener, PassiveData, PassiveWaiter) is shared by
 * OpenPassive, StartData and the listener's handler.
 */
#include "FtpServers.h"
#include "PeerProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <pwd.h>
#include <unistd.h>

// The deadline is checked only after a failed check, so done is always called at least once, and
// with ms of 0 the result is true when done already holds. Each round processes events for up to
// 20 ms and sleeps 1 ms.
bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// --- pyftpdlib ---------------------------------------------------------------

bool TPyFtpServer::Start(const QString& user, const QString& pass) {
    // The script path comes from a compile-time macro. The script gets the root folder, user and
    // password, followed by any Options.
    const QString script = QStringLiteral(MURMELO_FTP_SCRIPT);
    if (!QFileInfo::exists("/usr/bin/python3")) {
        Error = "no /usr/bin/python3";
        return false;
    }
    Process.setProgram("/usr/bin/python3");
    Process.setArguments(QStringList{script, RootDir.path(), user, pass} + Options);
    Process.setProcessChannelMode(QProcess::SeparateChannels);
    Process.start();
    if (!Process.waitForStarted(5000)) {
        Error = "python3 did not start";
        return false;
    }
    QByteArray line;
    QElapsedTimer t;
    t.start();
    // Collects stdout until one full line has arrived, within 10 s in 200 ms waits, or until the
    // process ends; that line is read as the listening port.
    while (!line.contains('\n') && t.elapsed() < 10000) {
        Process.waitForReadyRead(200);
        line += Process.readAllStandardOutput();
        if (Process.state() == QProcess::NotRunning)
            break;
    }
    // toUInt returns 0 for empty or non-numeric text, so a missing line or an error message both
    // end as port 0 and are treated as failure.
    ServerPort = quint16(line.trimmed().toUInt());
    if (ServerPort == 0) {
        Error =
            "pyftpdlib did not start: " + QString::fromLocal8Bit(Process.readAllStandardError());
        // Stops the child so a failed start leaves no process behind; stderr has already been read
        // into Error.
        Stop();
        return false;
    }
    return true;
}

// Closes the child's stdin first, so a script that reads it can exit by itself; kill follows only
// after 3 s without exit.
void TPyFtpServer::Stop() {
    if (Process.state() != QProcess::NotRunning) {
        Process.closeWriteChannel();
        if (!Process.waitForFinished(3000)) {
            Process.kill();
            Process.waitForFinished(3000);
        }
    }
}

// --- vsftpd -------------------------------------------------------------------

bool TVsftpd::Start(bool tls) {
    if (!QFileInfo::exists("/usr/sbin/vsftpd")) {
        Error = "no /usr/sbin/vsftpd (vsftpd)";
        return false;
    }
    // The server must be started as root here, so without it the test reports the reason instead
    // of failing later.
    if (::geteuid() != 0) {
        Error = "vsftpd runs as root";
        return false;
    }
    // the account anonymous sessions run as, made by the vsftpd package
    if (!::getpwnam("ftp")) {
        Error = "no ftp account (vsftpd's)";
        return false;
    }
    const QString dir = Dir.path();
    // The server refuses a root its sessions could write to; the upload
    // folder below it is everyone's.
    QDir(dir).mkpath("root/up");
    QDir(dir).mkpath("empty");
    // This is mode 0755, applied to the temporary folder itself (the empty suffix), root and
    // empty; root/up additionally gets group and other write, which is 0777.
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    for (const char* d : {"", "/root", "/empty"})
        QFile::setPermissions(dir + d, mode);
    QFile::setPermissions(dir + "/root/up", mode | QFile::WriteGroup | QFile::WriteOther);
    QString ssl = "ssl_enable=NO\n";
    if (tls) {
        QProcess openssl;
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/key.pem",
                       "-out", Cert(), "-subj", "/CN=localhost", "-days", "2", "-addext",
                       "subjectAltName=DNS:localhost,IP:127.0.0.1"});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            Error = "openssl failed: " + QString::fromLocal8Bit(openssl.readAllStandardError());
            return false;
        }
        // Forces TLS on both the control and data channels of anonymous logins, so plain FTP is
        // refused.
        ssl = QString("ssl_enable=YES\n"
                      "allow_anon_ssl=YES\n"
                      "force_anon_logins_ssl=YES\n"
                      "force_anon_data_ssl=YES\n"
                      "ssl_ciphers=HIGH\n"
                      "rsa_cert_file=%1\n"
                      "rsa_private_key_file=%2/key.pem\n")
                  .arg(Cert(), dir);
    }
    // Up to five tries. The port is found by binding port 0 and releasing it, so another process
    // can take it before vsftpd binds, and a retry with a fresh port covers that.
    for (int attempt = 0; attempt < 5 && ServerPort == 0; ++attempt) {
        quint16 port = 0;
        {
            // The probe closes when this scope ends, which frees the port for vsftpd.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        // The configuration is rewritten on each attempt with that attempt's port; Truncate drops
        // the previous text.
        QFile config(dir + "/vsftpd.conf");
        config.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // background=NO keeps vsftpd in the foreground, so the QProcess handle stays the server
        // itself and Stop can end it.
        config.write(QString("listen=YES\n"
                             "listen_ipv6=NO\n"
                             "listen_address=127.0.0.1\n"
                             "listen_port=%1\n"
                             "background=NO\n"
                             "anonymous_enable=YES\n"
                             "local_enable=NO\n"
                             "write_enable=YES\n"
                             "anon_upload_enable=YES\n"
                             "anon_mkdir_write_enable=YES\n"
                             "anon_other_write_enable=YES\n"
                             "anon_umask=022\n"
                             "anon_root=%2/root\n"
                             "ftp_username=ftp\n"
                             "secure_chroot_dir=%2/empty\n"
                             "connect_from_port_20=NO\n"
                             "seccomp_sandbox=NO\n"
                             "isolate=NO\n"
                             "isolate_network=NO\n"
                             "xferlog_enable=NO\n")
                         .arg(port)
                         .arg(dir)
                         .toUtf8() +
                     ssl.toUtf8());
        config.close();
        Process.setProgram("/usr/sbin/vsftpd");
        Process.setArguments({dir + "/vsftpd.conf"});
        // Merged channels let the failure text below hold both stdout and stderr.
        Process.setProcessChannelMode(QProcess::MergedChannels);
        Process.start();
        if (!Process.waitForStarted(5000))
            continue;
        // Counts as up only when a connection on the port gets a line starting with 220, vsftpd's
        // greeting.
        if (WaitUntilListening(Process, port, "220"))
            ServerPort = port;
        // On failure it waits briefly so the exit output is complete, keeps it in Error (the last
        // attempt's text survives), and stops the process before retrying.
        if (ServerPort == 0) {
            Process.waitForFinished(500);
            Error = "vsftpd did not start: " + QString::fromLocal8Bit(Process.readAll());
            Stop();
        }
    }
    return ServerPort != 0;
}

void TVsftpd::Stop() {
    StopPeer(Process);
}

// --- scripted server -----------------------------------------------------------

TScriptedFtpServer::TScriptedFtpServer() {
    // The listener binds an ephemeral loopback port; Port() reports it.
    Listener = new QTcpServer(this);
    Listener->listen(QHostAddress::LocalHost, 0);
    connect(Listener, &QTcpServer::newConnection, this, &TScriptedFtpServer::NewControl);
}

// Entries whose socket was already deleted are null through QPointer and are skipped.
TScriptedFtpServer::~TScriptedFtpServer() {
    for (const auto& s : Sockets)
        if (s)
            s->abort();
}

quint16 TScriptedFtpServer::Port() const {
    return Listener->serverPort();
}

// Any state other than Unconnected counts, including connecting and closing sockets.
int TScriptedFtpServer::OpenConnections() const {
    int n = 0;
    for (const auto& s : Sockets)
        if (s && s->state() != QAbstractSocket::UnconnectedState)
            ++n;
    return n;
}

// Each control socket gets its own buffer shared by its read handler. Only complete LF-terminated
// lines are handled and a trailing CR is dropped, so reading "USER a\r\nPA" handles "USER a" and
// keeps "PA" for the next read. The greeting goes out right after accept.
void TScriptedFtpServer::NewControl() {
    while (Listener->hasPendingConnections()) {
        QTcpSocket* c = Listener->nextPendingConnection();
        Sockets << c;
        auto buffer = std::make_shared<QByteArray>();
        connect(c, &QTcpSocket::readyRead, this, [this, c, buffer] {
            *buffer += c->readAll();
            qsizetype lf;
            while ((lf = buffer->indexOf('\n')) >= 0) {
                QByteArray line = buffer->left(lf);
                buffer->remove(0, lf + 1);
                if (line.endsWith('\r'))
                    line.chop(1);
                Command(c, line);
            }
        });
        Act(c, Greeting.value_or(TFtpAction{TFtpAction::Reply, "220 scripted ready"}));
    }
}

// Every raw line is recorded, even unknown ones. The verb is the text before the first space,
// upper-cased, and the argument is everything after it.
void TScriptedFtpServer::Command(QTcpSocket* control, const QByteArray& line) {
    Commands << QString::fromUtf8(line);
    const qsizetype blank = line.indexOf(' ');
    const QString verb = QString::fromLatin1(blank < 0 ? line : line.left(blank)).toUpper();
    const QString arg = blank < 0 ? QString() : QString::fromUtf8(line.mid(blank + 1));
    // Counts are shared by all connections, so a second session's first USER is n = 2.
    const int n = ++Counts[verb];
    std::optional<TFtpAction> scripted = Script ? Script(verb, n) : std::nullopt;
    TFtpAction action;
    if (scripted) {
        action = *scripted;
    } else if (verb == "USER") {
        action.Text = "331 password please";
    } else if (verb == "PASS") {
        action.Text = "230 welcome";
    } else if (verb == "CWD") {
        action.Text = "250 ok";
    } else if (verb == "TYPE") {
        action.Text = "200 binary";
    } else if (verb == "MKD") {
        action.Text = "257 made";
    } else if (verb == "PORT") {
        action.Text = "200 port ok";
    } else if (verb == "STOR") {
        action.Text = "150 send it";
    } else if (verb == "EPSV" || verb == "PASV") {
        // Each default EPSV or PASV opens a new data port and discards any earlier one.
        OpenPassive();
        const quint16 port = PassiveListener->serverPort();
        // For port 50000, PASV announces "(127,0,0,1,195,80)", because 195 * 256 + 80 = 50000.
        action.Text =
            verb == "EPSV"
                ? "229 Entering Extended Passive Mode (|||" + QByteArray::number(port) + "|)"
                : "227 Entering Passive Mode (" + PasvHost + "," + QByteArray::number(port >> 8) +
                      "," + QByteArray::number(port & 255) + ")";
    } else if (verb == "RNFR") {
        RenameFrom = arg;
        action.Text = "350 ready for the new name";
    } else if (verb == "RNTO") {
        // Stored content moves only when the RNFR name was stored; the reply is 250 either way.
        if (Stored.contains(RenameFrom))
            Stored.insert(arg, Stored.take(RenameFrom));
        action.Text = "250 renamed";
    } else if (verb == "DELE") {
        Stored.remove(arg);
        action.Text = "250 deleted";
    } else if (verb == "QUIT") {
        action.Text = "221 bye";
    } else {
        action.Text = "502 not here";
    }
    // A scripted answer to EPSV or PASV opens no new port, so any earlier data port is closed and
    // STOR cannot use a stale one.
    if ((verb == "EPSV" || verb == "PASV") && scripted && PassiveListener) {
        PassiveListener->close(); // refused: no data port
    }
    if (verb == "PORT") {
        if (PassiveListener)
            PassiveListener->close();
        const QList<QByteArray> p = line.mid(blank + 1).split(',');
        if (p.size() == 6) {
            DataHost =
                QHostAddress(QString("%1.%2.%3.%4")
                                 .arg(QString(p[0]), QString(p[1]), QString(p[2]), QString(p[3])));
            DataPort = quint16(p[4].toUInt() * 256 + p[5].toUInt());
        }
    }
    Act(control, action);
    // Data starts only after a 150 reply was sent, so a scripted refusal or a non-reply action
    // opens no data connection.
    if (verb == "STOR" && action.What == TFtpAction::Reply && action.Text.startsWith("150"))
        StartData(control, arg, action.DataPlan);
    if (verb == "QUIT" && action.What == TFtpAction::Reply && action.Text.startsWith("221"))
        control->disconnectFromHost();
}

// A Reply splits Text on LF and ends each piece with CR LF, or LF alone when BareLF is set.
// "220-a\n220 b" thus becomes a two-line reply.
void TScriptedFtpServer::Act(QTcpSocket* control, const TFtpAction& action) {
    switch (action.What) {
    case TFtpAction::Reply:
        for (const QByteArray& l : action.Text.split('\n'))
            control->write(l + (action.BareLF ? "\n" : "\r\n"));
        break;
    case TFtpAction::Disconnect:
        control->disconnectFromHost();
        break;
    case TFtpAction::Garbage:
        control->write("this is no reply at all\r\n");
        break;
    case TFtpAction::Silence:
        break;
    // After "220 ", a 1 ms timer keeps adding 4096 bytes of 'x' while less than 64 KiB waits to be
    // sent, so the line never ends but the queue stays bounded. The timer is a child of the socket
    // and is deleted with it.
    case TFtpAction::Endless: {
        auto* timer = new QTimer(control);
        connect(timer, &QTimer::timeout, control, [control] {
            if (control->bytesToWrite() < 65536)
                control->write(QByteArray(4096, 'x'));
        });
        control->write("220 ");
        timer->start(1);
        break;
    }
    }
}

// The listener and its handler are made once. Each call closes the old port, forgets an unclaimed
// connection and any pending waiter, and listens on a new ephemeral port. A connection that
// arrives goes to the waiter if STOR is already waiting, and is otherwise parked in PassiveData.
void TScriptedFtpServer::OpenPassive() {
    if (!PassiveListener) {
        PassiveListener = new QTcpServer(this);
        connect(PassiveListener, &QTcpServer::newConnection, this, [this] {
            while (PassiveListener->hasPendingConnections()) {
                QTcpSocket* s = PassiveListener->nextPendingConnection();
                Sockets << s;
                if (PassiveWaiter) {
                    // The waiter is cleared explicitly before it runs, because a moved-from
                    // std::function is not guaranteed to be empty; each waiter serves a single
                    // connection.
                    auto waiter = std::move(PassiveWaiter);
                    PassiveWaiter = nullptr;
                    waiter(s);
                } else {
                    PassiveData = s;
                }
            }
        });
    }
    PassiveListener->close();
    PassiveData = nullptr;
    PassiveWaiter = nullptr;
    PassiveListener->listen(QHostAddress::LocalHost, 0);
}

// In passive mode the port stops accepting, and the transfer uses the parked connection or waits
// for the next one. Otherwise the server connects to the target of the last PORT. NoConnect makes
// no data connection in either mode.
void TScriptedFtpServer::StartData(QTcpSocket* control, const QString& name,
                                   TFtpAction::Data plan) {
    if (PassiveListener && PassiveListener->isListening()) {
        // passive: the client connects to us (before or after this reply)
        PassiveListener->close();
        if (plan == TFtpAction::NoConnect)
            return;
        if (PassiveData)
            AttachData(PassiveData, control, name, plan);
        else
            PassiveWaiter = [=, this](QTcpSocket* s) { AttachData(s, control, name, plan); };
        return;
    }
    if (plan == TFtpAction::NoConnect)
        return;
    // Handlers are attached before connecting so no event of the new socket is missed.
    auto* data = new QTcpSocket(this);
    Sockets << data;
    AttachData(data, control, name, plan);
    data->connectToHost(DataHost, DataPort);
}

// DropControlMidFile aborts both connections as soon as any data arrives. DropDataMidFile aborts
// the data connection and reports 426 on the control connection. Only Transfer stores the
// collected bytes when the peer closes, and it sends 226 if the control connection still stands.
void TScriptedFtpServer::AttachData(QTcpSocket* data, QTcpSocket* control, const QString& name,
                                    TFtpAction::Data plan) {
    auto received = std::make_shared<QByteArray>();
    connect(data, &QTcpSocket::readyRead, this, [=, this] {
        *received += data->readAll();
        if (received->size() > 0 && plan == TFtpAction::DropControlMidFile) {
            control->abort();
            data->abort();
        } else if (received->size() > 0 && plan == TFtpAction::DropDataMidFile) {
            data->abort();
            control->write("426 connection closed; transfer aborted\r\n");
        }
    });
    connect(data, &QTcpSocket::disconnected, this, [=, this] {
        *received += data->readAll();
        if (plan != TFtpAction::Transfer)
            return;
        Stored.insert(name, *received);
        if (control->state() == QAbstractSocket::ConnectedState)
            control->write("226 stored\r\n");
    });
    // bytes that came before the handlers did
    if (data->bytesAvailable() > 0)
        QMetaObject::invokeMethod(data, "readyRead", Qt::QueuedConnection);
}
