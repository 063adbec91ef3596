/*
 * Builds the certificates for the TLS tests by running the openssl command in a temporary folder.
 * Make first creates two self-signed authorities, then calls Server once for each leaf
 * certificate. Server writes an extension file holding the subject alternative names, creates a
 * key and a request, and signs the request either with an authority or with the certificate's own
 * key. Every openssl call goes through Run, which on failure puts the command line and openssl's
 * standard error into Error. Because the steps are chained with &&, Make stops at the first one
 * that fails.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

bool TTestCertificates::Make() {
    // This is checked first so that a missing tool gives a short reason, rather than an empty
    // standard error from a process that never started.
    if (QStandardPaths::findExecutable("openssl").isEmpty()) {
        Error = "no openssl command";
        return false;
    }
    // "unknown" is signed by "other", an authority the tests never add. A validity of -1 days
    // makes "expired" and "selfexpired" fail as expired.
    return Run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", P("ca.key"), "-out",
                P("ca.pem"), "-subj", "/CN=Murmelo Test CA", "-days", "2"}) &&
           Run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", P("other.key"), "-out",
                P("other.pem"), "-subj", "/CN=Unknown CA", "-days", "2"}) &&
           Server("good", "ca", "DNS:localhost,IP:127.0.0.1", "2") &&
           Server("wronghost", "ca", "DNS:elsewhere.example", "2") &&
           Server("expired", "ca", "DNS:localhost", "-1") &&
           Server("unknown", "other", "DNS:localhost", "2") &&
           Server("self", {}, "DNS:localhost,IP:127.0.0.1", "2") &&
           Server("self2", {}, "DNS:localhost,IP:127.0.0.1", "2") &&
           Server("selfexpired", {}, "DNS:localhost,IP:127.0.0.1", "-1");
}

QString TTestCertificates::Fingerprint(const QString& name) {
    QByteArray out;
    if (!Run({"x509", "-in", P(name + ".pem"), "-noout", "-fingerprint", "-sha256"}, &out))
        return {};
    // "sha256 Fingerprint=AB:CD:..."
    return QString::fromLatin1(out.trimmed()).section('=', 1);
}

bool TTestCertificates::Server(const QString& name, const QString& ca, const QString& alt,
                               const QString& days) {
    QFile ext(P(name + ".ext"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write("subjectAltName=" + alt.toLatin1() + "\n");
    ext.close();
    // With an empty ca the certificate is signed with its own key, which makes it self-signed.
    // Otherwise -CAcreateserial lets openssl make the authority's serial file the first time it is
    // used.
    const QStringList signer = ca.isEmpty() ? QStringList{"-signkey", P(name + ".key")}
                                            : QStringList{"-CA", P(ca + ".pem"), "-CAkey",
                                                          P(ca + ".key"), "-CAcreateserial"};
    return Run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", P(name + ".key"), "-out",
                P(name + ".csr"), "-subj", "/CN=" + alt.section(':', 1).section(',', 0, 0)}) &&
           Run(QStringList{"x509", "-req", "-in", P(name + ".csr")} + signer +
               QStringList{"-out", P(name + ".pem"), "-days", days, "-extfile", P(name + ".ext")});
}

bool TTestCertificates::Run(const QStringList& args, QByteArray* out) {
    QProcess p;
    p.start("openssl", args);
    // The 30-second wait leaves room for RSA key generation. A timeout and a nonzero exit code are
    // both treated as failure.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        Error = "openssl " + args.join(' ') + ": " + p.readAllStandardError();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}
