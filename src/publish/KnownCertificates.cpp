/*
 * Keeps the certificates the user trusts, one line per server, in a text file beside the SSH
 * known-hosts file. ServerName and Fingerprint build a line's two fields, Read parses the file
 * into pairs, Lookup returns the first match, and Record rewrites the whole file with that
 * server's line replaced.
 */
#include "publish/KnownCertificates.h"

#include "core/SettingsStore.h"
#include "publish/SftpClient.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSaveFile>

QString DefaultKnownCertsFile() {
    return QFileInfo(DefaultKnownHostsFile()).absolutePath() +
           QLatin1String("/Murmelo.net.known_certs");
}

namespace KnownCertificates {

QString ServerName(const QString& host, quint16 port) {
    const QString h = host.trimmed().toLower();
    const QHostAddress address(h);
    // QHostAddress parses only literal addresses, so only an IPv6 literal is bracketed: "::1" on
    // port 21 gives "[::1]:21", keeping the port's colon apart from the address's own.
    const bool ipv6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    return (ipv6 ? QLatin1Char('[') + h + QLatin1Char(']') : h) + QLatin1Char(':') +
           QString::number(port);
}

QString Fingerprint(const QSslCertificate& certificate) {
    const QByteArray hex = certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper();
    return QString::fromLatin1(hex);
}

namespace {
// (server, fingerprint) of each line that names one; comments and blank
// lines are skipped.
QList<std::pair<QString, QString>> Read(const QString& file) {
    QList<std::pair<QString, QString>> entries;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        // simplified turns tabs and runs of spaces into single spaces; fields past the second are
        // ignored.
        const QList<QByteArray> fields = raw.simplified().split(' ');
        if (fields.size() < 2 || fields[0].startsWith('#'))
            continue;
        entries.append({QString::fromUtf8(fields[0]), QString::fromLatin1(fields[1]).toUpper()});
    }
    return entries;
}
} // namespace

QString Lookup(const QString& file, const QString& server) {
    // Record keeps at most one line per server, so the first match is the only one.
    for (const auto& [name, fingerprint] : Read(file))
        if (name == server)
            return fingerprint;
    return {};
}

bool Record(const QString& file, const QString& server, const QString& fingerprint) {
    if (!MakeOwnerOnlyFolder(QFileInfo(file).absolutePath()))
        return false;
    QByteArray text;
    // A missing or unreadable file reads as empty, leaving only the new line.
    for (const auto& [name, fp] : Read(file))
        if (name != server)
            text += name.toUtf8() + ' ' + fp.toLatin1() + '\n';
    text += server.toUtf8() + ' ' + fingerprint.toLatin1() + '\n';
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // only the owner may add a server to the trusted ones
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(text) != text.size()) {
        // The existing file stays untouched; only commit replaces it.
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace KnownCertificates
