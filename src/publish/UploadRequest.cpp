#include "publish/UploadRequest.h"

QStringList UploadFileSet(const QString& genFolder, const QString& entryName) {
    const QString base = genFolder + QString(entryName).replace(QLatin1Char(' '), QLatin1Char('_'));
    return {base + ".mp3", base + ".swf", base + ".htm", base + ".txt", base + "_email.htm"};
}

TUploadAccount FtpAccountFor(bool ownServerMode, const TUploadAccountEdits& edits) {
    if (ownServerMode)
        return {edits.Host, edits.User, edits.Pass, edits.Folder};
    const QString hosted = edits.User + QLatin1String(HostedDomainSuffix);
    return {hosted, hosted, edits.Pass, edits.Folder};
}
