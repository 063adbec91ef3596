// The developer tool as outside checks and the benchmark run it: the site
// name's forms on a real server, and a port that is no port.

#include "FtpServers.h"
#include "SshServer.h"
#include "TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Holds what one run of the tool gave back. Exit stays -1 when the run did not finish within the
// wait or did not end normally, so a check for 0 or 2 fails instead of passing on a default.
struct TRun {
    int Exit = -1;
    QString Out, Err;
};

// Runs the ftpsend binary from the directory named by MURMELO_BIN_DIR with the given arguments and
// waits up to 30 seconds. A run that is still going then comes back with Exit -1 and empty output,
// because nothing is read from the process.
TRun Ftpsend(const QStringList& args) {
    QProcess p;
    p.start(qEnvironmentVariable("MURMELO_BIN_DIR") + "/ftpsend", args);
    TRun r;
    if (!p.waitForFinished(30000))
        return r;
    // A crash has no meaningful exit code, so only a normal exit's code is kept. Any other ending
    // becomes -1, the same as a timeout.
    r.Exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(Ftpsend, TheHostTakesItsPortAsTheSiteNameBoxDoes) {
    QTemporaryDir files;
    const QString file = files.path() + "/voice.mp3";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100000, 'v'));
    f.close();
    for (bool ipv6 : {false, true}) {
        SCOPED_TRACE(ipv6 ? "IPv6" : "IPv4");
        TPyFtpServer server;
        if (ipv6)
            server.Options = {"--ipv6"};
        // Without a pyftpdlib server that can start, the test is skipped rather than failed.
        if (!server.Start())
            GTEST_SKIP() << server.Error.toStdString();
        const QString port = QString::number(server.Port());
        const QString host = ipv6 ? "[::1]:" + port : "127.0.0.1:" + port;
        TRun r = Ftpsend({"--host", host, "--user", "tester", "--pass", "s3cret!", "--folder",
                          "a/b", file});
        EXPECT_EQ(r.Exit, 0) << r.Out.toStdString() << r.Err.toStdString();
        // The tool's standard output ends with the outcome line, and "result: 0" means success.
        EXPECT_TRUE(r.Out.endsWith("result: 0\n"));
        EXPECT_TRUE(r.Out.contains("> MKD a\n") && r.Out.contains("> MKD a/b\n"));
        // Comparing the size with 100000 shows that the whole file arrived under the folder path,
        // not just its name.
        EXPECT_EQ(QFileInfo(server.Root() + "a/b/voice.mp3").size(), 100000);
        // The separate --port option is checked only once, on the IPv4 pass.
        if (ipv6)
            continue;
        // a plain host still takes --port
        r = Ftpsend({"--host", "127.0.0.1", "--port", port, "--user", "tester", "--pass",
                     "s3cret!", file});
        EXPECT_EQ(r.Exit, 0) << r.Out.toStdString() << r.Err.toStdString();
        // Without --folder the file lands at the server's root.
        EXPECT_TRUE(QFile::exists(server.Root() + "voice.mp3"));
    }
}

// A port outside 1 to 65535 is refused with exit status 2. The message goes to standard error and
// nothing goes to standard output. The file path need not exist, since the site name is refused
// first.
TEST(Ftpsend, APortThatIsNoPortIsRefused) {
    const TRun r = Ftpsend({"--host", "ftp.example.com:99999", "--user", "u", "--pass", "p",
                            "/nonexistent"});
    EXPECT_EQ(r.Exit, 2);
    EXPECT_TRUE(r.Err.contains("\"ftp.example.com:99999\" has a port that is not a number from 1 "
                               "to 65535"))
        << r.Err.toStdString();
    EXPECT_TRUE(r.Out.isEmpty());
}

// The last line carries the outcome's code, and the exit status agrees with it.
QString Result(const TRun& r) {
    // The output is trimmed so that its trailing newline does not leave an empty last section. For
    // example, "...\nresult: 530 Login incorrect\n" gives the last line "result: 530 Login
    // incorrect", the code 530, and so the exit must be nonzero.
    const QString last = r.Out.trimmed().section('\n', -1);
    EXPECT_TRUE(last.startsWith("result: ")) << r.Out.toStdString();
    // section(' ', 1, 1) is the second blank-separated field, the number. toInt gives 0 both for
    // "0" and for text that is not a number.
    const int code = last.section(' ', 1, 1).toInt();
    EXPECT_EQ(code != 0, r.Exit != 0) << last.toStdString();
    return last;
}

// Three runs against one OpenSSH server. Without acceptance the unknown key ends the run with
// 20102 and exit 1: no known_hosts file is written and nothing is sent. With --accept-new-host-key
// the file goes up and the record is created. A wrong password then gives 530 instead of 20102,
// because the key is now on record.
TEST(Ftpsend, OverSftpAnUnknownKeyIsRecordedOnlyWhenAccepted) {
    TSshServer server;
    if (!server.Start())
        GTEST_SKIP() << server.Error.toStdString();
    QTemporaryDir files;
    const QString file = files.path() + "/voice.mp3", known = files.path() + "/known_hosts";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(70000, 's'));
    f.close();
    const auto result = Result;
    const QStringList base = {"--sftp", "--host", QString("127.0.0.1:%1").arg(server.Port()),
                              "--user", TSshServer::User, "--known-hosts", known};
    TRun r = Ftpsend(base + QStringList{"--pass", TSshServer::Password, file});
    // Exit 1, not 2: the arguments were accepted, and it was the transfer that did not succeed.
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(result(r), QString("result: 20102 The server [127.0.0.1]:%1 is not known yet, so "
                                 "nothing was sent. Its ssh-ed25519 key has the fingerprint %2.")
                             .arg(server.Port())
                             .arg(server.Fingerprint()));
    EXPECT_FALSE(QFile::exists(known));
    EXPECT_FALSE(QFile::exists(server.Home() + "voice.mp3"));

    r = Ftpsend(base + QStringList{"--pass", TSshServer::Password, "--accept-new-host-key", file});
    EXPECT_EQ(r.Exit, 0) << r.Out.toStdString();
    EXPECT_EQ(result(r), "result: 0");
    EXPECT_EQ(QFileInfo(server.Home() + "voice.mp3").size(), 70000);
    EXPECT_TRUE(QFile::exists(known));

    r = Ftpsend(base + QStringList{"--pass", "wrong", file});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_TRUE(result(r).startsWith("result: 530 ")) << r.Out.toStdString();
}

// The same flow for FTP over TLS with self-signed certificates: refused at first, recorded on
// acceptance, used silently once recorded, and refused for good when the record names another
// certificate or the certificate is out of its dates.
TEST(Ftpsend, OverTlsAnUnverifiedCertificateIsRecordedOnlyWhenAccepted) {
    TTestCertificates certs;
    if (!certs.Make())
        GTEST_SKIP() << certs.Error.toStdString();
    TPyFtpServer server;
    server.Options = {"--tls", certs.P("self.pem"), certs.P("self.key")};
    if (!server.Start())
        GTEST_SKIP() << server.Error.toStdString();
    QTemporaryDir files;
    const QString file = files.path() + "/voice.mp3", known = files.path() + "/known_certs";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(70000, 't'));
    f.close();
    const QString site = QString("127.0.0.1:%1").arg(server.Port());
    const QString fingerprint = certs.Fingerprint("self");
    const QStringList base = {"--tls",   "--host",        site, "--user", "tester", "--pass",
                              "s3cret!", "--known-certs", known};

    TRun r = Ftpsend(base + QStringList{file});
    EXPECT_EQ(Result(r), QString("result: 20007 The FTP server %1 shows a certificate that this "
                                 "computer cannot verify (it is self-signed, so no authority "
                                 "vouches for it), so nothing was sent. Its SHA-256 fingerprint "
                                 "is %2.")
                             .arg(site, fingerprint));
    // No USER line appears, so the certificate is refused before the login and the password is
    // never sent.
    EXPECT_FALSE(r.Out.contains("> USER"));
    EXPECT_FALSE(QFile::exists(known));
    EXPECT_FALSE(QFile::exists(server.Root() + "voice.mp3"));

    r = Ftpsend(base + QStringList{"--accept-new-cert", file});
    EXPECT_EQ(Result(r), "result: 0");
    EXPECT_EQ(QFileInfo(server.Root() + "voice.mp3").size(), 70000);
    QFile record(known);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // The record is exactly the site as typed, one blank, the fingerprint and a newline.
    EXPECT_EQ(record.readAll(), (site + " " + fingerprint + "\n").toLatin1());
    record.close();

    // recorded: no word needed any more
    QFile::remove(server.Root() + "voice.mp3");
    // This run has no --accept-new-cert. It succeeds because the recorded fingerprint matches the
    // certificate shown.
    r = Ftpsend(base + QStringList{file});
    EXPECT_EQ(Result(r), "result: 0");
    EXPECT_TRUE(QFile::exists(server.Root() + "voice.mp3"));

    // another certificate on record for the server: refused, accepted or not
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    // The record is overwritten with the fingerprint of another certificate, self2, for the same
    // site. The run must end with 20006 and name both fingerprints, even though acceptance is
    // given.
    record.write((site + " " + certs.Fingerprint("self2") + "\n").toLatin1());
    record.close();
    r = Ftpsend(base + QStringList{"--accept-new-cert", file});
    const QString changed = Result(r);
    EXPECT_TRUE(changed.startsWith("result: 20006 WARNING: the certificate of the FTP server " +
                                   site + " has changed."))
        << changed.toStdString();
    EXPECT_TRUE(changed.contains(certs.Fingerprint("self2")) && changed.contains(fingerprint));

    // out of its dates: refused, accepted or not
    TPyFtpServer expired;
    expired.Options = {"--tls", certs.P("selfexpired.pem"), certs.P("selfexpired.key")};
    // ASSERT rather than skip, because the first TLS server has already shown that servers can
    // start here.
    ASSERT_TRUE(expired.Start()) << expired.Error.toStdString();
    // This server runs on another port, so the site is not in the record, and the expired
    // certificate is still refused with 20002 despite --accept-new-cert.
    r = Ftpsend({"--tls", "--host", QString("127.0.0.1:%1").arg(expired.Port()), "--user", "tester",
                 "--pass", "s3cret!", "--known-certs", known, "--accept-new-cert", file});
    EXPECT_TRUE(Result(r).startsWith("result: 20002 The FTP server's certificate has expired"))
        << r.Out.toStdString();
    EXPECT_FALSE(QFile::exists(expired.Root() + "voice.mp3"));
}

} // namespace

