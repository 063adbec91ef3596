#pragma once
// One upload as a value: the account with its host and port resolved, the
// protocol and its modes, the files in sending order. The session builds it
// from what the upload page shows; the upload job takes it whole, and
// ftpsend builds one from its command line.

#include <QString>
#include <QStringList>

// The hosting service's domain: in hosted mode the host is the user name
// followed by it.
inline constexpr char HostedDomainSuffix[] = ".zephosting.example";

// The account the session uses, from the texts of the upload page's edits.
struct TUploadAccountEdits {
    QString Host, User, Pass, Folder;
};
struct TUploadAccount {
    QString Host, User, Pass, Folder;
    bool operator==(const TUploadAccount&) const = default;
};
TUploadAccount UploadAccountFor(bool ownServerMode, const TUploadAccountEdits& edits);

// The FTP site name as typed: "host", "host:port" or "[IPv6 address]:port"
// (an IPv6 address without brackets is a host of its own). Ok is false when a
// port is given that is not a number from 1 to 65535; Port is `defaultPort`
// when none is given.
struct TSiteName {
    QString Host;
    quint16 Port = 0;
    bool Ok = true;
};
TSiteName ParseSiteName(const QString& text, quint16 defaultPort);

enum class TUploadProtocol { Ftp, FtpTls, Sftp };
// 21, or 22 over SSH
quint16 DefaultPortOf(TUploadProtocol protocol);

struct TUploadRequest {
    QString Host; // without the port the site name may carry
    quint16 Port = 21;
    QString User, Password;
    QString Folder; // as typed: empty is the login folder
    TUploadProtocol Protocol = TUploadProtocol::Ftp;
    bool Passive = false; // FTP: we open the data connections
    QStringList Files;    // full local paths, in sending order
    // where the servers' keys and the trusted certificates are kept; empty,
    // the program's own files
    QString KnownHostsFile, KnownCertsFile;
    bool operator==(const TUploadRequest&) const = default;
};

// The request for `account` as the page shows it: its site name's port, or
// `defaultPort` when it names none (0: the protocol's own).
TUploadRequest UploadRequestOf(const TUploadAccount& account, TUploadProtocol protocol,
                               bool passive, const QStringList& files, quint16 defaultPort = 0);
