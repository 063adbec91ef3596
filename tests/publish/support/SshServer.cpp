/*
 * Runs sshd as a child process for the SFTP tests. It ensures a system account with a fixed
 * password and a home folder under the temporary folder owned by that account. It also makes a
 * fresh host key and an empty authorized_keys file. The sshd configuration confines every session
 * to internal-sftp in that home and listens on a probed loopback port, with up to five tries.
 * After Start, KnownHostsLine and Fingerprint describe the host key, and AuthorizeNewKey adds a
 * client key to the file the configuration names as AuthorizedKeysFile.
 */
#include "SshServer.h"
#include "PeerProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {
// Writes input to the child's stdin and closes it, then waits up to 30 s. Returns the exit code,
// or -1 when the program did not start or did not exit normally.
int Run(const QString& program, const QStringList& args, const QByteArray& input = {},
        QString* out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return -1;
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Binds port 0 and returns the number it got; the port is released when the probe is destroyed, so
// it may be taken again before sshd binds it.
quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
} // namespace

bool TSshServer::Start(const QString& keyType) {
    if (!QFileInfo::exists("/usr/sbin/sshd")) {
        Error = "no /usr/sbin/sshd (openssh-server)";
        return false;
    }
    if (::geteuid() != 0) {
        Error = "the SFTP tests make their own account and need root";
        return false;
    }
    // the account, made once; its password set every time
    if (!::getpwnam(User) &&
        Run("/usr/sbin/useradd", {"--system", "--no-create-home", "--home-dir", "/nonexistent",
                                  "--shell", "/usr/sbin/nologin", User}) != 0) {
        Error = "useradd failed";
        return false;
    }
    // chpasswd reads lines of the form "user:password" on stdin.
    if (Run("/usr/sbin/chpasswd", {}, QByteArray(User) + ":" + Password + "\n") != 0) {
        Error = "chpasswd failed";
        return false;
    }
    const struct passwd* pw = ::getpwnam(User);
    // The temporary folder gets mode 0755 so the account can pass through to its home below it.
    QFile::setPermissions(Dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther |
                                          QFile::ReadGroup | QFile::ExeGroup);
    QDir(Dir.path()).mkpath("home");
    if (::chown(QFile::encodeName(Home()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
        Error = "chown failed";
        return false;
    }
    // sshd's own empty folder for its unprivileged child
    QDir().mkpath("/run/sshd");
    const QString key = Dir.path() + "/host_key";
    // Empty passphrase; keyType goes straight to -t.
    if (Run("/usr/bin/ssh-keygen", {"-q", "-t", keyType, "-N", "", "-f", key}) != 0) {
        Error = "ssh-keygen failed";
        return false;
    }
    // Opening for writing creates the file empty, and the permissions make it 0604.
    QFile(Dir.path() + "/authorized_keys").open(QIODevice::WriteOnly);
    QFile::setPermissions(Dir.path() + "/authorized_keys",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    for (int attempt = 0; attempt < 5 && ServerPort == 0; ++attempt) {
        const quint16 port = FreePort();
        QFile config(Dir.path() + "/sshd_config");
        config.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // ForceCommand makes every session internal-sftp starting in Home(). StrictModes no stops
        // sshd from checking the ownership and modes of these files.
        config.write(QString("Port %1\n"
                             "ListenAddress 127.0.0.1\n"
                             "HostKey %2\n"
                             "PidFile %3/sshd.pid\n"
                             "AuthorizedKeysFile %3/authorized_keys\n"
                             "AllowUsers %4\n"
                             "PasswordAuthentication yes\n"
                             "KbdInteractiveAuthentication no\n"
                             "UsePAM no\n"
                             "StrictModes no\n"
                             "ForceCommand internal-sftp -d %5\n"
                             "Subsystem sftp internal-sftp -d %5\n")
                         .arg(port)
                         .arg(key, Dir.path(), User, Home())
                         .toUtf8());
        config.close();
        Process.setProgram("/usr/sbin/sshd");
        // -D keeps sshd in the foreground under QProcess, and -e sends its log to stderr, which is
        // merged for the error text.
        Process.setArguments({"-D", "-e", "-f", Dir.path() + "/sshd_config"});
        Process.setProcessChannelMode(QProcess::MergedChannels);
        Process.start();
        if (!Process.waitForStarted(5000))
            continue;
        if (WaitUntilListening(Process, port))
            ServerPort = port;
        if (ServerPort == 0) {
            Process.waitForFinished(500);
            Error = "sshd did not start: " + QString::fromLocal8Bit(Process.readAll());
            Stop();
        }
    }
    return ServerPort != 0;
}

void TSshServer::Stop() {
    StopPeer(Process);
}

QString TSshServer::KnownHostsLine() const {
    QFile pub(Dir.path() + "/host_key.pub");
    pub.open(QIODevice::ReadOnly);
    const QStringList parts = QString::fromUtf8(pub.readAll()).split(' ');
    return QString("[127.0.0.1]:%1 %2 %3").arg(ServerPort).arg(parts.value(0), parts.value(1).trimmed());
}

// ssh-keygen -l prints "bits SHA256:... comment (type)", and section 1 takes the "SHA256:..."
// field.
QString TSshServer::Fingerprint() const {
    QString out;
    Run("/usr/bin/ssh-keygen", {"-l", "-E", "sha256", "-f", Dir.path() + "/host_key.pub"}, {}, &out);
    return out.section(' ', 1, 1);
}

// Old key files are removed first so ssh-keygen writes a fresh pair instead of stopping at an
// existing file. The new public key is appended to authorized_keys, and earlier keys stay
// authorized.
bool TSshServer::AuthorizeNewKey(const QString& sshDir) {
    QDir().mkpath(sshDir);
    const QString key = sshDir + "/id_ed25519";
    QFile::remove(key);
    QFile::remove(key + ".pub");
    if (Run("/usr/bin/ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", key}) != 0)
        return false;
    QFile pub(key + ".pub"), auth(Dir.path() + "/authorized_keys");
    if (!pub.open(QIODevice::ReadOnly) || !auth.open(QIODevice::Append))
        return false;
    auth.write(pub.readAll());
    return true;
}
