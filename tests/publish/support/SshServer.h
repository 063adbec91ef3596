#pragma once
// A real OpenSSH server for the SFTP tests: sshd on a free 127.0.0.1 port
// with a configuration, host key and folders of its own, serving only
// internal-sftp. Its account is a test user made once on the machine (the
// tests run as root); its login folder is Home(), fresh for each server.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TSshServer {
  public:
    static constexpr const char* User = "murmelosftp";
    static constexpr const char* Password = "s3cret-sftp!";

    ~TSshServer() { Stop(); }
    // Starts sshd with a new host key of `keyType` (ssh-keygen -t); false
    // with Error set when it cannot run here.
    bool Start(const QString& keyType = "ed25519");
    void Stop();
    quint16 Port() const { return ServerPort; }
    QString Home() const { return Dir.path() + "/home/"; }
    // "[127.0.0.1]:port ssh-ed25519 AAAA..." as known_hosts holds it
    QString KnownHostsLine() const;
    // Its host key's SHA256 fingerprint as ssh-keygen -l prints it.
    QString Fingerprint() const;
    // Makes a key pair in `sshDir` (id_ed25519) and lets it log in.
    bool AuthorizeNewKey(const QString& sshDir);
    QString Error;

  private:
    QTemporaryDir Dir;
    QProcess Process;
    quint16 ServerPort = 0;
};
