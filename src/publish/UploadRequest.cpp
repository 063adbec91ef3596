/*
 * Own-server mode takes the edits as typed; hosted mode derives both host and user from the user
 * name.
 */
#include "publish/UploadRequest.h"

TUploadAccount FtpAccountFor(bool ownServerMode, const TUploadAccountEdits& edits) {
    if (ownServerMode)
        return {edits.Host, edits.User, edits.Pass, edits.Folder};
    const QString hosted = edits.User + QLatin1String(HostedDomainSuffix);
    return {hosted, hosted, edits.Pass, edits.Folder};
}
