/*
 * Fills the upload window's texts from the program's catalogue, then builds the texts shown when a
 * request fails or a certificate needs the user's word. UploadErrorMessage turns an error code
 * into advice and a box offset. Messages split into pieces are read from numbered keys, so the
 * error code can be put between two of them. FillArguments is the single-pass filler that the
 * error texts, the certificate question and its reasons all go through. CertificateQuestion builds
 * one line per certificate detail, and its reasons line comes from CertificateReasons.
 */
#include "publish/UploadMessages.h"

#include "publish/FtpClient.h"
#include "publish/SftpClient.h"
#include "core/TextCatalogue.h"

namespace {
// Every key below is looked up in this one section, and kWindow is passed as the third argument of
// each lookup.
const QString kSection = QStringLiteral("FTPUploadForm");
constexpr const char* kWindow = "TFTPSendForm";
} // namespace

void TUploadMessages::Load(const TTextCatalogue& cat) {
    const auto text = [&cat](const char* key) {
        return cat.Text(kSection, QLatin1String(key), kWindow);
    };
    // Reads the keys key0 to key(count-1) in order: pieces("ErrorUploadDlg", 3) reads
    // ErrorUploadDlg0, ErrorUploadDlg1 and ErrorUploadDlg2. The counts below match the index
    // ranges noted on the fields.
    const auto pieces = [&cat](const char* key, int count) {
        QStringList parts;
        for (int i = 0; i < count; ++i)
            parts << cat.Text(kSection, QLatin1String(key) + QString::number(i), kWindow);
        return parts;
    };
    UploadDoneDlg = text("UploadDoneDlg");
    CloseBtn = text("CloseBtn");
    ErrorHostConnectDlg = text("ErrorHostConnectDlg");
    // A list keeps its pieces apart even when no code goes between them; the callers that need
    // none just join them.
    ErrorAuthenticDlg = pieces("ErrorAuthenticDlg", 4);
    ErrorSftpAuthenticDlg = text("ErrorSftpAuthenticDlg");
    ErrorDirNotExistsDlg = pieces("ErrorDirNotExistsDlg", 5);
    ErrorSteNameNotCorrectDlg = pieces("ErrorSteNameNotCorrectDlg", 4);
    ErrorCanNotOpenConnectDlg = pieces("ErrorCanNotOpenConnectDlg", 3);
    ErrorIncorLocationDlg = pieces("ErrorIncorLocationDlg", 4);
    ErrorFTPLocNotCorrectDlg = pieces("ErrorFTPLocNotCorrectDlg", 3);
    ErrorUploadDlg = pieces("ErrorUploadDlg", 3);
    ErrorAccountDlg = pieces("ErrorAccountDlg", 2);
    ErrorNoTlsDlg = text("ErrorNoTlsDlg");
    ErrorCertExpiredDlg = text("ErrorCertExpiredDlg");
    ErrorCertHostDlg = text("ErrorCertHostDlg");
    ErrorCertUntrustedDlg = text("ErrorCertUntrustedDlg");
    ErrorTlsDlg = text("ErrorTlsDlg");
    ErrorHostKeyChangedDlg = text("ErrorHostKeyChangedDlg");
    ErrorHostKeyUnknownDlg = text("ErrorHostKeyUnknownDlg");
    ErrorSshAlgorithmsDlg = text("ErrorSshAlgorithmsDlg");
    ErrorSshClosedDlg = text("ErrorSshClosedDlg");
    ErrorSshDlg = text("ErrorSshDlg");
    ErrorNoSftpDlg = text("ErrorNoSftpDlg");
    HostKeyQuestionDlg = text("HostKeyQuestionDlg");
    CertQuestionDlg = text("CertQuestionDlg");
    CertSubjectDlg = text("CertSubjectDlg");
    CertIssuerDlg = text("CertIssuerDlg");
    CertValidityDlg = text("CertValidityDlg");
    CertFingerprintDlg = text("CertFingerprintDlg");
    CertTrustDlg = text("CertTrustDlg");
    CertSelfSignedDlg = text("CertSelfSignedDlg");
    CertUnknownIssuerDlg = text("CertUnknownIssuerDlg");
    CertOtherHostDlg = text("CertOtherHostDlg");
    CertReasonsJoin = text("CertReasonsJoin");
    ErrorCertChangedDlg = text("ErrorCertChangedDlg");
    ErrorCertUnknownDlg = text("ErrorCertUnknownDlg");
    ProcessedLbl = pieces("ProcessedLbl", 2);
    UploadFilesDlg = text("UploadFilesDlg");
    UploadedClickNextDlg = text("UploadedClickNextDlg");
}

TUploadErrorMessage UploadErrorMessage(const TUploadMessages& m, int code, const QStringList& arguments,
                                 bool sftp) {
    // The arguments fill only the messages wrapped in with(); the other messages leave any %n as
    // written.
    const auto with = [&arguments](const QString& text) { return FillArguments(text, arguments); };
    // Puts the code after piece 0 and then joins the rest: pieces {"A","B","C"} with code 425 give
    // "A425BC". An empty list yields just the number.
    const auto withCode = [code](const QStringList& p) {
        return p.value(0) + QString::number(code) + p.mid(1).join(QString());
    };
    switch (code) {
    case 530:
        // This is the only case where `sftp` changes the words: the SSH refusal is a single text,
        // while the FTP one is four joined pieces.
        return {sftp ? m.ErrorSftpAuthenticDlg : m.ErrorAuthenticDlg.join(QString()), 240};
    case 550:
        return {m.ErrorDirNotExistsDlg.join(QString()), 240};
    case 11004:
        return {m.ErrorSteNameNotCorrectDlg.join(QString()), 240};
    case 10065:
        return {m.ErrorHostConnectDlg, 100};
    case 425:
    // Both codes share the message that shows the code, so the user sees which of the two it was.
    case 10053:
        return {withCode(m.ErrorCanNotOpenConnectDlg), 220};
    case 426:
        return {m.ErrorIncorLocationDlg.join(QString()), 240};
    case 10061:
        return {m.ErrorFTPLocNotCorrectDlg.join(QString()), 240};
    case 332:
        // The login needs an account we cannot give; say so plainly.
        return {m.ErrorAccountDlg.join(QString()), 240};
    case TlsError::NotOffered:
        return {m.ErrorNoTlsDlg, 240};
    case TlsError::Expired:
        return {m.ErrorCertExpiredDlg, 240};
    case TlsError::WrongHost:
        return {m.ErrorCertHostDlg, 240};
    case TlsError::NotTrusted:
        return {m.ErrorCertUntrustedDlg, 240};
    case TlsError::HandshakeFailed:
        return {m.ErrorTlsDlg, 240};
    case TlsError::CertificateChanged:
        return {with(m.ErrorCertChangedDlg), 240};
    case TlsError::CertificateUnknown:
        return {with(m.ErrorCertUnknownDlg), 240};
    case SshError::HostKeyChanged:
        return {with(m.ErrorHostKeyChangedDlg), 240};
    case SshError::HostKeyUnknown:
        return {with(m.ErrorHostKeyUnknownDlg), 240};
    case SshError::NoCommonAlgorithm:
        return {m.ErrorSshAlgorithmsDlg, 240};
    case SshError::ServerClosed:
        return {m.ErrorSshClosedDlg, 240};
    case SshError::Failed:
        return {with(m.ErrorSshDlg), 240};
    case SshError::NoSftp:
        return {with(m.ErrorNoSftpDlg), 240};
    // Any code not listed, including 0, gets the general upload error with the code in it and the
    // usual 240 offset.
    default:
        return {withCode(m.ErrorUploadDlg), 240};
    }
}

// Scans once from left to right, so text inserted from an argument is never scanned again. Only
// one digit is read: "%12" with arguments {"a","b"} gives "a2".
QString FillArguments(const QString& text, const QStringList& arguments) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "%0", a '%' at the end and '%' followed by anything but a digit are copied as they are.
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1] >= QLatin1Char('1') &&
            text[i + 1] <= QLatin1Char('9')) {
            const int n = text[i + 1].digitValue() - 1;
            // A number beyond the arguments is left as written: "%3" with two arguments stays
            // "%3".
            if (n < arguments.size()) {
                out += arguments[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString CertificateReasons(const TUploadMessages& m, const TServerCertificate& c) {
    QStringList reasons;
    // A self-signed certificate is never also reported as having an unknown issuer; only one of
    // the two reasons is given.
    if (c.SelfSigned)
        reasons << m.CertSelfSignedDlg;
    else if (c.UnknownIssuer)
        reasons << m.CertUnknownIssuerDlg;
    // The host reason is added on top of either issuer reason, naming every name the certificate
    // carries, separated by commas.
    if (c.OtherHost)
        reasons << FillArguments(m.CertOtherHostDlg, {c.Names.join(QStringLiteral(", ")), c.Host});
    // This gives an empty string when no flag is set, and a lone reason has no joiner.
    return reasons.join(m.CertReasonsJoin);
}

QString CertificateQuestion(const TUploadMessages& m, const TServerCertificate& c) {
    // Only the date part of the validity bounds is shown, e.g. 2024-03-01.
    const auto date = [](const QDateTime& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    // There are eight lines in all: the question, a blank line, four detail lines, a blank line,
    // then the trust line.
    return QStringList{FillArguments(m.CertQuestionDlg, {c.Server, CertificateReasons(m, c)}),
                       QString(),
                       FillArguments(m.CertSubjectDlg, {c.Subject}),
                       FillArguments(m.CertIssuerDlg, {c.Issuer}),
                       FillArguments(m.CertValidityDlg, {date(c.ValidFrom), date(c.ValidTo)}),
                       FillArguments(m.CertFingerprintDlg, {c.Fingerprint}),
                       QString(),
                       FillArguments(m.CertTrustDlg, {c.Server})}
        .join(QLatin1Char('\n'));
}
