#pragma once
// Certificates the user chose to trust for an FTP server although no
// authority vouches for them: one line per server, "host:port" and the
// certificate's SHA-256 fingerprint, kept beside the SSH known_hosts file.

#include <QSslCertificate>
#include <QString>

// <config>/Vantrel Software/Murmelo.net.known_certs
QString DefaultKnownCertsFile();

namespace KnownCertificates {
// The server as the file names it: "host:port", an IPv6 address in brackets;
// host names in lower case, since they match regardless of case.
QString ServerName(const QString& host, quint16 port);
// Upper-case hex pairs joined by colons, as `openssl x509 -fingerprint -sha256` shows it.
QString Fingerprint(const QSslCertificate& certificate);
// The fingerprint recorded for `server`; empty when there is none.
QString Lookup(const QString& file, const QString& server);
// Records `fingerprint` for `server` in place of any earlier line; the
// file is written whole in one step and readable by its owner only.
bool Record(const QString& file, const QString& server, const QString& fingerprint);
} // namespace KnownCertificates
