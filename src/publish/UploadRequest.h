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
