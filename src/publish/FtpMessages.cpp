/*
 * Loads the upload window's texts from the catalogue and turns a request's error code into the
 * message and number shown for it. Load reads every text from the FTPUploadForm section under the
 * window's name; longer messages are stored as numbered pieces. FtpErrorMessage chooses a message
 * by code: FTP reply codes, Windows Sockets numbers, TlsError values and SshError values each have
 * their own text. Some messages have the code put between their pieces, and some take the client's
 * ErrorArguments in place markers. Any code without a case falls to the general upload message,
 * which carries the code.
 */
#include "publish/FtpMessages.h"

#include "publish/FtpClient.h"
#include "publish/SftpClient.h"
#include "core/TextCatalogue.h"

namespace {
const QString kSection = QStringLiteral("FTPUploadForm");
constexpr const char* kWindow = "TFTPSendForm";
} // namespace

void TFTPSendMessages::Load(const TTextCatalogue& cat) {
    const auto text = [&cat](const char* key) {
        return cat.Text(kSection, QLatin1String(key), kWindow);
    };
    // Reads the keys key0 to key(count-1) in order; pieces("ErrorUploadDlg", 3) reads
    // ErrorUploadDlg0, ErrorUploadDlg1 and ErrorUploadDlg2.
    const auto pieces = [&cat](const char* key, int count) {
        QStringList parts;
        for (int i = 0; i < count; ++i)
            parts << cat.Text(kSection, QLatin1String(key) + QString::number(i), kWindow);
        return parts;
    };
    UploadDoneDlg = text("UploadDoneDlg");
    CloseBtn = text("CloseBtn");
    ErrorHostConnectDlg = text("ErrorHostConnectDlg");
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
    ProcessedLbl = pieces("ProcessedLbl", 2);
    UploadFilesDlg = text("UploadFilesDlg");
    UploadedClickNextDlg = text("UploadedClickNextDlg");
}

TFtpErrorMessage FtpErrorMessage(const TFTPSendMessages& m, int code, const QStringList& arguments,
                                 bool sftp) {
    // Each argument in turn fills the lowest-numbered %n marker still left in the text, so the
    // arguments must come in the order the message numbers them.
    const auto with = [&arguments](QString text) {
        for (const QString& a : arguments)
            text = text.arg(a);
        return text;
    };
    // Puts the code after the first piece and joins the rest; pieces "A ", " B" and code 425 give
    // "A 425 B". An empty list yields just the code.
    const auto withCode = [code](const QStringList& p) {
        return p.value(0) + QString::number(code) + p.mid(1).join(QString());
    };
    switch (code) {
    case 530:
        // Login refused: SFTP has a single text, while FTP joins its four pieces.
        return {sftp ? m.ErrorSftpAuthenticDlg : m.ErrorAuthenticDlg.join(QString()), 240};
    case 550:
        return {m.ErrorDirNotExistsDlg.join(QString()), 240};
    // 11004 and the other five-digit numbers below are Windows Sockets failures of the lookup or
    // the connection, not server replies.
    case 11004:
        return {m.ErrorSteNameNotCorrectDlg.join(QString()), 240};
    case 10065:
        return {m.ErrorHostConnectDlg, 100};
    case 425:
    // An FTP data connection refusal and a broken connection share one message, and both show
    // their code.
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
    default:
        return {withCode(m.ErrorUploadDlg), 240};
    }
}
