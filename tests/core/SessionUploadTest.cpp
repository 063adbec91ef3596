// The upload request the session builds from the upload page's boxes and
// the options' modes.

#include "core/WizardSession.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: Own, Tls, Sftp and Passive go into the accounts' modes, Edits are the
// boxes as typed, and the remaining fields are what the built request must hold.
struct RequestCase {
    const char* Name;
    bool Own, Tls, Sftp, Passive;
    TUploadAccountEdits Edits;
    // what the request carries
    QString Host;
    quint16 Port;
    QString User, Password, Folder;
    TUploadProtocol Protocol;
};

TEST(SessionUpload, TheRequestCarriesTheAccountItsPortAndTheModes) {
    // In hosted mode the expected host and user are both this name, the typed user followed by
    // HostedDomainSuffix, whatever the site-name box says.
    const QString hosted = QString("anna") + HostedDomainSuffix;
    // clang-format off
    const RequestCase cases[] = {
        {"plain FTP",
         true, false, false, false,
         {"ftp.example.com", "anna", "pw", "voice"},
         "ftp.example.com", 21, "anna", "pw", "voice", TUploadProtocol::Ftp},
        {"TLS, passive, the port in the site name",
         true, true, false, true,
         {" ftp.example.com:2121 ", "anna", "pw", ""},
         "ftp.example.com", 2121, "anna", "pw", "", TUploadProtocol::FtpTls},
        {"SFTP wins over a ticked TLS and has its own port",
         true, true, true, false,
         {"[2001:db8::1]", "anna", "", "/srv/www"},
         "2001:db8::1", 22, "anna", "", "/srv/www", TUploadProtocol::Sftp},
        {"SFTP with a port",
         true, false, true, false,
         {"example.com:2222", "anna", "pw", ""},
         "example.com", 2222, "anna", "pw", "", TUploadProtocol::Sftp},
        {"a port that is no port leaves the default",
         true, false, false, false,
         {"host:99999", "anna", "pw", ""},
         "host", 21, "anna", "pw", "", TUploadProtocol::Ftp},
        // the hosting service's server is not the user's to configure
        {"hosted: the user makes the host, TLS and SFTP stay off",
         false, true, true, true,
         {"ignored.example", "anna", "pw", "/"},
         hosted, 21, hosted, "pw", "/", TUploadProtocol::Ftp},
    };
    // clang-format on
    const QStringList files = {"/gen/a_b.mp3", "/gen/a_b.swf"};
    // Each row gets a fresh session, and the modes go in through SetAccounts before
    // UploadRequestFor reads them together with the typed boxes.
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWizardSession session;
        TUploadAccounts modes;
        modes.OwnServerMode = c.Own;
        modes.FtpTls = c.Tls;
        modes.FtpSftp = c.Sftp;
        modes.FtpPassive = c.Passive;
        session.SetAccounts(modes);
        TUploadRequest expected;
        expected.Host = c.Host;
        expected.Port = c.Port;
        expected.User = c.User;
        expected.Password = c.Password;
        expected.Folder = c.Folder;
        expected.Protocol = c.Protocol;
        expected.Passive = c.Passive;
        expected.Files = files;
        // Traced through the rows: " ftp.example.com:2121 " is trimmed and split into host and
        // port 2121; "[2001:db8::1]" loses its brackets and gets 22 because SFTP is on, even with
        // TLS ticked; "host:99999" does not fit a 16-bit port, so the FTP default 21 is kept.
        const TUploadRequest got = session.UploadRequestFor(files, c.Edits);
        // The request is compared as a whole; the streamed host, port, user and protocol show
        // which part differs when the comparison fails.
        EXPECT_EQ(got, expected) << got.Host.toStdString() << ":" << got.Port << " "
                                 << got.User.toStdString() << " " << int(got.Protocol);
    }
}

} // namespace
