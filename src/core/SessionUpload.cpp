// The upload request the session hands to the upload job.

#include "core/WizardSession.h"

TUploadRequest TWizardSession::UploadRequestFor(const QStringList& files,
                                                const TUploadAccountEdits& edits) const {
    // The modes belong to the own server's account: the hosting service's
    // server always gets plain FTP.
    const TUploadProtocol protocol = State().UsesSftp()  ? TUploadProtocol::Sftp
                                     : State().UsesTls() ? TUploadProtocol::FtpTls
                                                       : TUploadProtocol::Ftp;
    return UploadRequestOf(UploadAccountFor(State().OwnServerMode, edits), protocol, State().FtpPassive,
                           files);
}
