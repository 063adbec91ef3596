#pragma once
// The upload window's message texts and the advice shown for a failed
// request's error code. A message of several pieces keeps them apart,
// because some messages put the error code between two pieces.

#include <QString>
#include <QStringList>

class TTextCatalogue;

struct TUploadMessages {
    QString UploadDoneDlg;
    QString CloseBtn;
    QString ErrorHostConnectDlg;
    QStringList ErrorAuthenticDlg;         // 0..3
    QString ErrorSftpAuthenticDlg;         // the same refusal over SSH
    QStringList ErrorDirNotExistsDlg;      // 0..4
    QStringList ErrorSteNameNotCorrectDlg; // 0..3
    QStringList ErrorCanNotOpenConnectDlg; // 0..2, the code goes after piece 0
    QStringList ErrorIncorLocationDlg;     // 0..3
    QStringList ErrorFTPLocNotCorrectDlg;  // 0..2
    QStringList ErrorUploadDlg;            // 0..2, the code goes after piece 0
    QStringList ErrorAccountDlg;           // 0..1
    QString ErrorNoTlsDlg;                 // the server offers no secure connection
    QString ErrorCertExpiredDlg;           // the certificates' refusals, by reason
    QString ErrorCertHostDlg;
    QString ErrorCertUntrustedDlg;
    QString ErrorTlsDlg;      // any other failure of the secure connection
    QString ErrorHostKeyChangedDlg; // %1 server, %2 recorded, %3 offered, %4 file
    QString ErrorHostKeyUnknownDlg; // %1 server, %2 key type, %3 fingerprint
    QString ErrorSshAlgorithmsDlg;
    QString ErrorSshClosedDlg;
    QString ErrorSshDlg;       // %1 the SSH library's words
    QString ErrorNoSftpDlg;    // %1 the SSH library's words
    QString HostKeyQuestionDlg; // %1 server, %2 key type, %3 fingerprint
    // A certificate no authority vouches for: the question's lines, why it
    // did not verify, and the refusals.
    QString CertQuestionDlg;    // %1 server, %2 reasons
    QString CertSubjectDlg;     // %1
    QString CertIssuerDlg;      // %1
    QString CertValidityDlg;    // %1 from, %2 to
    QString CertFingerprintDlg; // %1
    QString CertTrustDlg;       // %1 server
    QString CertSelfSignedDlg;
    QString CertUnknownIssuerDlg;
    QString CertOtherHostDlg;    // %1 the names it carries, %2 the host typed
    QString CertReasonsJoin;     // between two reasons
    QString ErrorCertChangedDlg; // %1 server, %2 trusted, %3 offered, %4 file
    QString ErrorCertUnknownDlg; // %1 server, %2 reasons, %3 fingerprint
    QStringList ProcessedLbl; // 0..1, around the sent count
    QString UploadFilesDlg;
    QString UploadedClickNextDlg;

    void Load(const TTextCatalogue& catalogue);
};

struct TServerCertificate;

struct TUploadErrorMessage {
    QString Text;
    int Offset = 240; // how far left of the window's centre the box goes
};

// `arguments` fill the message's %1, %2, ... where it has them; `sftp`
// picks the words for an upload over SSH where they differ.
TUploadErrorMessage UploadErrorMessage(const TUploadMessages& m, int code,
                                 const QStringList& arguments = {}, bool sftp = false);

// Why the certificate did not verify, in the catalogue's words.
QString CertificateReasons(const TUploadMessages& m, const TServerCertificate& c);
// The question that puts a certificate to the user, one line per detail.
QString CertificateQuestion(const TUploadMessages& m, const TServerCertificate& c);
// %1, %2, ... of `text` filled in one pass, so that a value that itself
// holds "%2" (a certificate's subject may) stays as it is.
QString FillArguments(const QString& text, const QStringList& arguments);
