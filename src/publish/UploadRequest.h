#pragma once
// What an upload request hands to the session: the published file set of one
// audio entry in sending order, and where the account comes from.

#include <QString>
#include <QStringList>

// The hosting service's domain: in hosted mode the host is the user name
// followed by it.
inline constexpr char HostedDomainSuffix[] = ".zephosting.example";

// GenFolder + N + ".mp3", ".swf", ".htm", ".txt", "_email.htm", with N the
// entry's name with every blank made "_".
QStringList UploadFileSet(const QString& genFolder, const QString& entryName);

// The account the session uses, from the texts of the upload page's edits.
struct TUploadAccountEdits {
    QString Host, User, Pass, Folder;
};
struct TUploadAccount {
    QString Host, User, Pass, Folder;
};
TUploadAccount FtpAccountFor(bool ownServerMode, const TUploadAccountEdits& edits);
