#include "publish/SftpClient.h"

#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include "publish/SocketOps.h"

#include <fcntl.h>
#include <mutex>

QString DefaultKnownHostsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/Vantrel Software/Murmelo.net.known_hosts");
}

// Everything libssh holds lives here and is touched only on the worker
// thread, but for the flags and the socket's shutdown, which Abort uses from
// the caller's thread to end a call that waits on the network.
class TSftpWorker {
  public:
    // A cancel covers the requests posted up to it and none posted later, so
    // it holds whether it lands before or after its job has started, and a
    // new request never revives the one still running before it.
    std::atomic<quint64> JobGeneration{0};  // of the job running now
    std::atomic<quint64> CancelledBelow{0}; // jobs of older generations stop
    bool Cancelled() const { return JobGeneration < CancelledBelow; }
    // Cancels the jobs of `generation` and before.
    void Cancel(quint64 generation) {
        quint64 seen = CancelledBelow;
        while (seen <= generation && !CancelledBelow.compare_exchange_weak(seen, generation + 1)) {
        }
    }
    std::atomic<bool> HasSession{false};
    std::atomic<bool> FileIsOpen{false};
    std::atomic<quint64> Serial{0}; // counts connections
    std::function<void(const QString&)> Show;
    std::function<void(qint64)> Sent;

    ~TSftpWorker() { Close(false); }

    // Ends a call that waits on the network at once.
    void Interrupt() {
        std::lock_guard<std::mutex> lock(FdLock);
        if (Fd != SocketOps::Invalid)
            SocketOps::Shutdown(Fd);
    }
    // The same, only while the connection `serial` is the current one.
    void Interrupt(quint64 serial) {
        std::lock_guard<std::mutex> lock(FdLock);
        if (Fd != SocketOps::Invalid && Serial == serial)
            SocketOps::Shutdown(Fd);
    }

    int Connect(const QString& host, quint16 port, const QString& user, const QString& knownHosts,
                const QString& sshDir, int timeoutMs, QStringList& args) {
        Close(false);
        ++Serial;
        Host = host;
        Port = port;
        Show(QStringLiteral("> connect %1").arg(TSftpClient::KnownHostsName(host, port)));
        // libssh starts itself when it is loaded and keeps the outcome; a
        // library that could not start (its cryptography built without
        // what it needs) would otherwise fail later, inside a connection.
        static const int started = ssh_init();
        if (started != SSH_OK) {
            args = {QStringLiteral("libssh could not start its cryptography")};
            return SshError::Failed;
        }
        SocketOps::Handle fd = SocketOps::Invalid;
        if (const int error = ConnectSocket(host, port, timeoutMs, fd))
            return error;
        Ssh = ssh_new();
        HasSession = true;
        const QByteArray h = host.toUtf8(), u = user.toUtf8(), kh = QFile::encodeName(knownHosts),
                         dir = QFile::encodeName(sshDir);
        unsigned int p = port;
        long seconds = std::max(1, timeoutMs / 1000);
        int no = 0;
        // libssh closes the descriptor it is given, also when its connect
        // fails; it gets a copy, so the number we shut down to interrupt a
        // wait stays ours until Close.
        socket_t s = SocketOps::Duplicate(fd);
        if (s == SocketOps::Invalid)
            return WsaError::HostUnreach;
        ssh_options_set(Ssh, SSH_OPTIONS_PROCESS_CONFIG, &no); // the user's ssh config is not ours
        ssh_options_set(Ssh, SSH_OPTIONS_HOST, h.constData());
        ssh_options_set(Ssh, SSH_OPTIONS_PORT, &p);
        ssh_options_set(Ssh, SSH_OPTIONS_USER, u.constData());
        ssh_options_set(Ssh, SSH_OPTIONS_SSH_DIR, dir.constData());
        ssh_options_set(Ssh, SSH_OPTIONS_KNOWNHOSTS, kh.constData());
        // only our own file decides which servers are known
        ssh_options_set(Ssh, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, kh.constData());
        ssh_options_set(Ssh, SSH_OPTIONS_TIMEOUT, &seconds);
        ssh_options_set(Ssh, SSH_OPTIONS_FD, &s);
        if (ssh_connect(Ssh) != SSH_OK)
            return Failure(args);
        if (const char* banner = ssh_get_serverbanner(Ssh))
            Show(QStringLiteral("< ") + QString::fromUtf8(banner));
        return CheckKey(knownHosts, args);
    }

    // After a new key was trusted: records it, then logs in.
    int RecordKeyAndLogin(const QString& password, QStringList& args) {
        if (ssh_session_update_known_hosts(Ssh) != SSH_OK) {
            args = {QString::fromUtf8(ssh_get_error(Ssh))};
            return SshError::Failed;
        }
        Show(QStringLiteral("< the server's key is recorded"));
        return Login(password, args);
    }

    int Login(const QString& password, QStringList& args) {
        int rc;
        if (!password.isEmpty()) {
            Show(QStringLiteral("> login (password)"));
            rc = ssh_userauth_password(Ssh, nullptr, password.toUtf8().constData());
        } else {
            // the agent's keys, then id_ed25519, id_ecdsa, id_rsa without a passphrase
            Show(QStringLiteral("> login (key)"));
            rc = ssh_userauth_publickey_auto(Ssh, nullptr, nullptr);
        }
        if (rc == SSH_AUTH_ERROR)
            return Failure(args);
        if (rc != SSH_AUTH_SUCCESS) {
            Show(QStringLiteral("< 530 login refused"));
            return 530;
        }
        Show(QStringLiteral("< logged in"));
        Sftp = sftp_new(Ssh);
        if (!Sftp || sftp_init(Sftp) != SSH_OK) {
            args = {QString::fromUtf8(ssh_get_error(Ssh))};
            Show(QStringLiteral("< no SFTP: ") + args.value(0));
            return SshError::NoSftp;
        }
        Dir = QStringLiteral(".");
        return 0;
    }

    int Mkdir(const QString& path, QStringList& args) {
        Show(QStringLiteral("> mkdir ") + path);
        if (sftp_mkdir(Sftp, path.toUtf8().constData(), 0755) == 0) {
            Show(QStringLiteral("< ok"));
            return 0;
        }
        return Refused(args);
    }

    int Cd(const QString& path, QStringList& args) {
        Show(QStringLiteral("> cd ") + path);
        sftp_attributes a = sftp_stat(Sftp, path.toUtf8().constData());
        if (!a)
            return Refused(args);
        const bool folder = a->type == SSH_FILEXFER_TYPE_DIRECTORY;
        sftp_attributes_free(a);
        if (!folder) {
            Show(QStringLiteral("< 550 not a folder"));
            return 550;
        }
        Dir = path;
        Show(QStringLiteral("< ok"));
        return 0;
    }

    QString InDir(const QString& name) const {
        return Dir.endsWith(QLatin1Char('/')) ? Dir + name : Dir + '/' + name;
    }

    int Put(const QString& local, const QString& name, qint64 blockSize, QStringList& args) {
        QFile file(local);
        if (!file.open(QIODevice::ReadOnly))
            return 426;
        const QString remote = InDir(name);
        Show(QStringLiteral("> put ") + name);
        sftp_file out = sftp_open(Sftp, remote.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                  0644);
        if (!out) {
            const int code = Refused(args);
            return code == 550 ? 553 : code; // the folder is there: the file is not allowed
        }
        FileIsOpen = true;
        QByteArray block(int(blockSize), Qt::Uninitialized);
        qint64 sent = 0;
        int result = 0;
        for (;;) {
            if (Cancelled()) {
                result = 426;
                break;
            }
            const qint64 n = file.read(block.data(), block.size());
            if (n < 0) {
                result = 426;
                break;
            }
            if (n == 0)
                break;
            qint64 at = 0;
            while (at < n && !Cancelled()) {
                // servers refuse a message over 256 KiB, header included
                const size_t chunk = size_t(std::min<qint64>(n - at, 192 * 1024));
                const ssize_t w = sftp_write(out, block.constData() + at, chunk);
                if (w <= 0)
                    break;
                at += w;
            }
            if (at < n) {
                result = Refused(args);
                break;
            }
            sent += n;
            Sent(sent);
        }
        if (sftp_close(out) != 0 && result == 0)
            result = Refused(args);
        FileIsOpen = false;
        if (result == 0)
            Show(QStringLiteral("< stored %1 bytes").arg(sent));
        return result;
    }

    // `from` over `to`, both in the folder. OpenSSH's posix-rename replaces
    // the file in one step; a server without it gets the plain rename, and
    // when that will not go over an existing file, the file is removed first.
    int Rename(const QString& from, const QString& to, int timeoutMs, QStringList& args) {
        const QByteArray a = InDir(from).toUtf8(), b = InDir(to).toUtf8();
        Show(QStringLiteral("> rename %1 %2").arg(from, to));
        if (sftp_extension_supported(Sftp, "posix-rename@openssh.com", "1")) {
            QString why;
            const int status = PosixRename(a, b, timeoutMs, why);
            if (status == 0) {
                Show(QStringLiteral("< ok"));
                return 0;
            }
            if (status < 0)
                return Failure(args);
            Show(QStringLiteral("< 550 ") + why);
            return 550;
        }
        if (sftp_rename(Sftp, a.constData(), b.constData()) == 0) {
            Show(QStringLiteral("< ok"));
            return 0;
        }
        if (!ssh_is_connected(Ssh))
            return Failure(args);
        sftp_attributes there = sftp_stat(Sftp, b.constData());
        if (!there)
            return Refused(args);
        sftp_attributes_free(there);
        Show(QStringLiteral("< the server will not rename over %1: removing the old one, then "
                            "renaming again")
                 .arg(to));
        Show(QStringLiteral("> remove ") + to);
        if (sftp_unlink(Sftp, b.constData()) != 0)
            return Refused(args);
        Show(QStringLiteral("> rename %1 %2").arg(from, to));
        if (sftp_rename(Sftp, a.constData(), b.constData()) != 0)
            return Refused(args);
        Show(QStringLiteral("< ok"));
        return 0;
    }

    void Close(bool politely) {
        if (Sftp) {
            sftp_free(Sftp);
            Sftp = nullptr;
        }
        if (Ssh) {
            if (politely)
                ssh_disconnect(Ssh); // closes its copy of the socket
            ssh_free(Ssh);
            Ssh = nullptr;
        }
        {
            std::lock_guard<std::mutex> lock(FdLock);
            if (Fd != SocketOps::Invalid)
                SocketOps::Close(Fd);
            Fd = SocketOps::Invalid;
        }
        HasSession = false;
    }

  private:
    // A socket of our own, so a refused or unreachable server gets its own
    // message and Abort can end the wait; 0 with the connected socket in `out`,
    // or the error.
    int ConnectSocket(const QString& host, quint16 port, int timeoutMs, SocketOps::Handle& out) {
        addrinfo hints{};
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int gai = ::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(),
                                      &hints, &found);
        if (gai != 0) {
            Show(QStringLiteral("< ") + SocketOps::LookupErrorText(gai));
            return gai == EAI_NONAME
#ifdef EAI_NODATA
                           || gai == EAI_NODATA
#endif
                       ? WsaError::NoData
                       : WsaError::TryAgain;
        }
        int error = WsaError::HostUnreach;
        for (addrinfo* ai = found; ai; ai = ai->ai_next) {
            const SocketOps::Handle fd = SocketOps::Open(ai->ai_family);
            if (fd == SocketOps::Invalid)
                continue;
            {
                std::lock_guard<std::mutex> lock(FdLock);
                Fd = fd;
            }
            int e = ::connect(fd, ai->ai_addr, int(ai->ai_addrlen)) == 0 ? 0 : SocketOps::LastError();
            if (e == SocketOps::InProgress) {
                e = SocketOps::TimedOut;
                for (int waited = 0; waited < timeoutMs && !Cancelled(); waited += 100) {
                    if (SocketOps::WaitWritable(fd, 100)) {
                        e = SocketOps::ConnectResult(fd);
                        break;
                    }
                }
            }
            if (e == 0 && !Cancelled()) {
                SocketOps::SetBlocking(fd);
                ::freeaddrinfo(found);
                out = fd;
                return 0;
            }
            {
                std::lock_guard<std::mutex> lock(FdLock);
                SocketOps::Close(fd);
                Fd = SocketOps::Invalid;
            }
            error = e == SocketOps::Refused    ? WsaError::ConnRefused
                    : e == SocketOps::TimedOut ? WsaError::TimedOut
                                               : WsaError::HostUnreach;
            Show(QStringLiteral("< ") + SocketOps::ErrorText(e));
        }
        ::freeaddrinfo(found);
        return error;
    }

    int CheckKey(const QString& knownHosts, QStringList& args) {
        ssh_key key = nullptr;
        if (ssh_get_server_publickey(Ssh, &key) != SSH_OK)
            return Failure(args);
        const QString type = QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(key)));
        const QString offered = Fingerprint(key);
        ssh_key_free(key);
        const QString server = TSftpClient::KnownHostsName(Host, Port);
        // the file's folder must exist for the key to be recorded later
        MakeOwnerOnlyFolder(QFileInfo(knownHosts).absolutePath());
        const ssh_known_hosts_e state = ssh_session_is_known_server(Ssh);
        switch (state) {
        case SSH_KNOWN_HOSTS_OK:
            Show(QStringLiteral("< known %1 key %2").arg(type, offered));
            return 0;
        case SSH_KNOWN_HOSTS_CHANGED:
        case SSH_KNOWN_HOSTS_OTHER:
            Show(QStringLiteral("< the server's key has changed: %1").arg(offered));
            args = {server, RecordedFingerprints(knownHosts, server), offered,
                    QDir::toNativeSeparators(knownHosts)};
            return SshError::HostKeyChanged;
        case SSH_KNOWN_HOSTS_UNKNOWN:
        case SSH_KNOWN_HOSTS_NOT_FOUND:
            Show(QStringLiteral("< unknown %1 key %2").arg(type, offered));
            args = {server, type, offered};
            return SshError::HostKeyUnknown;
        case SSH_KNOWN_HOSTS_ERROR:
        default:
            return Failure(args);
        }
    }

    // The fingerprints the file records for the server (its plain lines;
    // a hashed line cannot be told apart without its key).
    static QString RecordedFingerprints(const QString& knownHosts, const QString& server) {
        QFile f(knownHosts);
        QStringList found;
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray& raw : f.readAll().split('\n')) {
                const QList<QByteArray> fields = raw.simplified().split(' ');
                if (fields.size() < 3 || fields[0].startsWith('#') || fields[0].startsWith('@'))
                    continue;
                if (!QString::fromUtf8(fields[0]).split(QLatin1Char(',')).contains(server))
                    continue;
                ssh_key key = nullptr;
                if (ssh_pki_import_pubkey_base64(fields[2].constData(),
                                                 ssh_key_type_from_name(fields[1].constData()),
                                                 &key) == SSH_OK) {
                    found << Fingerprint(key);
                    ssh_key_free(key);
                }
            }
        }
        return found.isEmpty() ? QStringLiteral("?") : found.join(QStringLiteral(", "));
    }

    static QString Fingerprint(ssh_key key) {
        unsigned char* hash = nullptr;
        size_t length = 0;
        if (!key || ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != 0)
            return {};
        char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
        const QString fp = QString::fromLatin1(text);
        ssh_string_free_char(text);
        ssh_clean_pubkey_hash(&hash);
        return fp;
    }

    // What went wrong with the connection, in our codes.
    int Failure(QStringList& args) {
        const QString why = QString::fromUtf8(ssh_get_error(Ssh));
        Show(QStringLiteral("< ") + why);
        if (why.contains(QLatin1String("no match for method"), Qt::CaseInsensitive) ||
            why.contains(QLatin1String("no common"), Qt::CaseInsensitive))
            return SshError::NoCommonAlgorithm;
        if (why.contains(QLatin1String("disconnect"), Qt::CaseInsensitive) ||
            why.contains(QLatin1String("closed"), Qt::CaseInsensitive) ||
            why.contains(QLatin1String("reset"), Qt::CaseInsensitive))
            return SshError::ServerClosed;
        if (why.contains(QLatin1String("timeout"), Qt::CaseInsensitive))
            return WsaError::TimedOut;
        args = {why};
        return SshError::Failed;
    }

    // libssh has no call for the extension, so its request goes out on the
    // SFTP channel by hand; nothing else is outstanding then, so the next
    // packet is its answer. 0 done, > 0 the server's refusal (with its
    // words), < 0 the connection failed.
    int PosixRename(const QByteArray& from, const QByteArray& to, int timeoutMs, QString& why) {
        const auto u32 = [](QByteArray& out, quint32 v) {
            const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
            out.append(b, 4);
        };
        const auto text = [&u32](QByteArray& out, const QByteArray& s) {
            u32(out, quint32(s.size()));
            out += s;
        };
        const quint32 id = ++Sftp->id_counter;
        QByteArray body;
        body.append(char(SSH_FXP_EXTENDED));
        u32(body, id);
        text(body, "posix-rename@openssh.com");
        text(body, from);
        text(body, to);
        QByteArray packet;
        u32(packet, quint32(body.size()));
        packet += body;
        if (ssh_channel_write(Sftp->channel, packet.constData(), uint32_t(packet.size())) !=
            int(packet.size()))
            return -1;
        const auto readExactly = [&](char* into, quint32 n) {
            for (quint32 got = 0; got < n;) {
                const int r =
                    ssh_channel_read_timeout(Sftp->channel, into + got, n - got, 0, timeoutMs);
                if (r <= 0)
                    return false;
                got += quint32(r);
            }
            return true;
        };
        const auto be32 = [](const char* p) {
            return quint32(uchar(p[0])) << 24 | quint32(uchar(p[1])) << 16 |
                   quint32(uchar(p[2])) << 8 | quint32(uchar(p[3]));
        };
        char head[4];
        if (!readExactly(head, 4))
            return -1;
        const quint32 length = be32(head);
        if (length < 9 || length > 256 * 1024)
            return -1;
        QByteArray reply(int(length), Qt::Uninitialized);
        if (!readExactly(reply.data(), length))
            return -1;
        if (uchar(reply[0]) != SSH_FXP_STATUS || be32(reply.constData() + 1) != id)
            return -1;
        const quint32 status = be32(reply.constData() + 5);
        if (status == SSH_FX_OK)
            return 0;
        if (length >= 13) {
            const quint32 n = be32(reply.constData() + 9);
            if (n <= length - 13)
                why = QString::fromUtf8(reply.constData() + 13, int(n));
        }
        if (why.isEmpty())
            why = QStringLiteral("rename refused (%1)").arg(status);
        return int(status);
    }

    // A refusal of the file system on the server, in FTP's words.
    int Refused(QStringList& args) {
        if (!ssh_is_connected(Ssh))
            return Failure(args);
        Show(QStringLiteral("< 550 ") + QString::fromUtf8(ssh_get_error(Ssh)));
        return 550;
    }

    ssh_session Ssh = nullptr;
    sftp_session Sftp = nullptr;
    std::mutex FdLock;
    SocketOps::Handle Fd = SocketOps::Invalid;
    QString Host;
    quint16 Port = 22;
    QString Dir = QStringLiteral(".");
};

// --- the caller's side -------------------------------------------------------

TSftpClient::TSftpClient(QObject* parent)
    : TTransferClient(parent), KnownHostsFile(DefaultKnownHostsFile()),
      SshDir(QDir::homePath() + QLatin1String("/.ssh")), Worker(std::make_shared<TSftpWorker>()) {
    Port = 22;
    Context = new QObject;
    Context->moveToThread(&Thread);
    Thread.setObjectName(QStringLiteral("sftp"));
    Thread.start();
    // What the worker reports reaches us as queued calls, and only for the
    // requests still wanted. The worker never outlives us: the destructor
    // waits for its thread.
    Worker->Show = [this](const QString& line) {
        const quint64 g = PostedGeneration;
        QMetaObject::invokeMethod(
            this,
            [this, line, g] {
                if (g == Generation)
                    emit Display(line);
            },
            Qt::QueuedConnection);
    };
    Worker->Sent = [this](qint64 n) {
        const quint64 g = PostedGeneration;
        QMetaObject::invokeMethod(
            this,
            [this, n, g] {
                if (g == Generation)
                    emit Progress(n);
            },
            Qt::QueuedConnection);
    };
}

TSftpClient::~TSftpClient() {
    Worker->Cancel(Generation);
    ++Generation;
    Worker->Interrupt();
    Thread.quit();
    Thread.wait();
    delete Context;
    Worker->Close(false);
}

QString TSftpClient::KnownHostsName(const QString& host, quint16 port) {
    return port == 22 ? host : QStringLiteral("[%1]:%2").arg(host).arg(port);
}

int TSftpClient::OpenConnections() const {
    return Worker->HasSession ? 1 : 0;
}

bool TSftpClient::FileOpen() const {
    return Worker->FileIsOpen;
}

bool TSftpClient::Begin(TTransferRequest kind) {
    if (Request != TTransferRequest::None)
        return false;
    Request = kind;
    ErrorArguments.clear();
    return true;
}

void TSftpClient::Post(Job job) {
    const quint64 g = Generation;
    auto worker = Worker;
    QMetaObject::invokeMethod(
        Context,
        [this, worker, job, g] {
            // a job for a dropped request is not started at all
            QStringList arguments;
            int error = 0;
            if (g == Generation.load() || !job.Droppable) {
                PostedGeneration = g;
                worker->JobGeneration = g;
                error = job.Run(*worker, arguments);
            }
            QMetaObject::invokeMethod(
                this, [this, g, error, arguments] { Done(g, error, arguments); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TSftpClient::Complete(int error) {
    // completions arrive later, never inside the call that started them
    const quint64 g = Generation;
    QMetaObject::invokeMethod(
        this, [this, g, error] { Done(g, error, {}); }, Qt::QueuedConnection);
}

void TSftpClient::Done(quint64 generation, int error, const QStringList& arguments) {
    if (generation != Generation || Request == TTransferRequest::None)
        return;
    const TTransferRequest kind = Request;
    if (kind == TTransferRequest::Connect && error == SshError::HostKeyUnknown && TrustNewKey) {
        // the worker stays connected while the user decides
        const bool trust = TrustNewKey(arguments.value(0), arguments.value(1), arguments.value(2));
        if (generation != Generation)
            return; // cancelled meanwhile
        if (trust) {
            const QString password = Password;
            Post({[password](TSftpWorker& w, QStringList& args) {
                return w.RecordKeyAndLogin(password, args);
            }});
            return;
        }
        error = SshError::HostKeyRejected;
    }
    Request = TTransferRequest::None;
    ErrorArguments = arguments;
    if (kind == TTransferRequest::Connect)
        IsConnected = error == 0;
    if (kind == TTransferRequest::Quit || (kind == TTransferRequest::Connect && error != 0))
        Drop(kind == TTransferRequest::Quit);
    emit RequestDone(kind, error);
}

void TSftpClient::Drop(bool politely) {
    Request = TTransferRequest::None;
    IsConnected = false;
    // the running job stops at its next block, and so does one posted but
    // not yet begun; a server that does not answer the goodbye is cut off
    // after a while
    Worker->Cancel(Generation);
    if (!politely)
        Worker->Interrupt();
    else
        QTimer::singleShot(QuitTimeoutMs, this, [worker = Worker, serial = Worker->Serial.load()] {
            worker->Interrupt(serial);
        });
    Post({[politely](TSftpWorker& w, QStringList&) {
              w.Close(politely);
              return 0;
          },
          false});
    // Later reports of the worker belong to nothing, the close's own
    // included: it runs under the generation that ends here.
    ++Generation;
}

bool TSftpClient::OpenAsync() {
    if (!Begin(TTransferRequest::Connect))
        return false;
    const QString host = HostName.trimmed(), user = UserName, password = Password,
                  known = KnownHostsFile, dir = SshDir;
    const quint16 port = Port;
    const int timeout = TimeoutMs;
    if (host.isEmpty()) {
        Complete(WsaError::NoData);
        return true;
    }
    Post({[=](TSftpWorker& w, QStringList& args) {
        const int error = w.Connect(host, port, user, known, dir, timeout, args);
        return error != 0 ? error : w.Login(password, args);
    }});
    return true;
}

bool TSftpClient::MkdAsync() {
    if (!Begin(TTransferRequest::MakeFolder))
        return false;
    if (!IsConnected) {
        Complete(WsaError::NotConn);
        return true;
    }
    const QString path = HostDirName;
    Post({[path](TSftpWorker& w, QStringList& args) { return w.Mkdir(path, args); }});
    return true;
}

bool TSftpClient::CwdAsync() {
    if (!Begin(TTransferRequest::ChangeFolder))
        return false;
    if (!IsConnected) {
        Complete(WsaError::NotConn);
        return true;
    }
    const QString path = HostDirName;
    Post({[path](TSftpWorker& w, QStringList& args) { return w.Cd(path, args); }});
    return true;
}

bool TSftpClient::TypeBinaryAsync() {
    // SFTP moves bytes as they are
    if (!Begin(TTransferRequest::Binary))
        return false;
    Complete(IsConnected ? 0 : WsaError::NotConn);
    return true;
}

bool TSftpClient::PutAsync() {
    if (!Begin(TTransferRequest::Store))
        return false;
    if (!IsConnected) {
        Complete(WsaError::NotConn);
        return true;
    }
    if (HostFileName.isEmpty() || HostFileName.contains(QLatin1Char('/'))) {
        Complete(501);
        return true;
    }
    const QString local = LocalFileName, name = HostFileName;
    const qint64 block = BlockSize;
    Post({[=](TSftpWorker& w, QStringList& args) { return w.Put(local, name, block, args); }});
    return true;
}

bool TSftpClient::RenameAsync() {
    if (!Begin(TTransferRequest::Rename))
        return false;
    if (!IsConnected) {
        Complete(WsaError::NotConn);
        return true;
    }
    const QString from = RenameFrom, to = HostFileName;
    if (from.isEmpty() || to.isEmpty() || from.contains(QLatin1Char('/')) ||
        to.contains(QLatin1Char('/'))) {
        Complete(501);
        return true;
    }
    const int timeout = TimeoutMs;
    Post({[=](TSftpWorker& w, QStringList& args) { return w.Rename(from, to, timeout, args); }});
    return true;
}

bool TSftpClient::QuitAsync() {
    if (!Begin(TTransferRequest::Quit))
        return false;
    Post({[](TSftpWorker& w, QStringList&) {
        w.Show(QStringLiteral("> quit"));
        return 0;
    }});
    return true;
}

void TSftpClient::QuitAndClose() {
    Drop(true);
}

void TSftpClient::Abort() {
    Drop(false);
}
