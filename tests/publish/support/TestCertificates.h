#pragma once
// Server certificates for the FTP over TLS tests, made by the openssl
// command in a temporary folder: an authority of our own and the
// certificates it signs, one from an authority nobody adds, and
// self-signed ones.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TTestCertificates {
  public:
    // false with Error set when the openssl command is missing or fails
    bool Make();
    // NAME.pem and NAME.key: "ca" (the authority), "good" (localhost and
    // 127.0.0.1), "wronghost" (elsewhere.example), "expired", "unknown" (from
    // another authority); self-signed "self" and "self2" (localhost and
    // 127.0.0.1) and "selfexpired"
    QString P(const QString& name) const { return Dir.path() + "/" + name; }
    // as `openssl x509 -fingerprint -sha256` writes it
    QString Fingerprint(const QString& name);
    QString Error;

  private:
    bool Server(const QString& name, const QString& ca, const QString& alt, const QString& days);
    bool Run(const QStringList& args, QByteArray* out = nullptr);
    QTemporaryDir Dir;
};
