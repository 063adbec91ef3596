#pragma once
// What an upload request hands to the session besides the published files:
// where the account comes from.

#include <QString>

// The hosting service's domain: in hosted mode the host is the user name
// followed by it.
inline constexpr char HostedDomainSuffix[] = ".zephosting.example";

// The account the session uses, from the texts of the upload page's edits.
struct TUploadAccountEdits {
    QString Host, User, Pass, Folder;
};
struct TUploadAccount {
    QString Host, User, Pass, Folder;
};
TUploadAccount FtpAccountFor(bool ownServerMode, const TUploadAccountEdits& edits);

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
