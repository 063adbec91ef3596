// A message published before is uploaded again: the files live on the
// server keep serving the page until each new one is whole there. ftpsend is
// killed in the middle of a file and run again, over FTP and FTP over TLS to
// vsftpd and over SFTP to OpenSSH; and a server that will not rename over a
// file still ends with the new one.

#include "FtpServers.h"
#include "SshServer.h"

#include "core/TextCatalogue.h"
#include "publish/UploadJob.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QStringList kExt = {".mp3", ".swf", ".htm", ".txt", "_email.htm"};

// Big enough that the kill lands while the first file is on its way.
QByteArray BigFile(qint64 size) {
    QByteArray block(1 << 16, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()),
                                          block.size() / 4);
    QByteArray out;
    out.reserve(size);
    for (quint32 i = 0; out.size() < size; ++i) {
        block[0] = char(i); // no two blocks alike
        block[1] = char(i >> 8);
        out += block;
    }
    out.truncate(size);
    return out;
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

class ReplaceTest : public ::testing::Test {
  protected:
    // The old set, live on the server in `folder`, and the new one here.
    void Arrange(const QString& folder) {
        Served = folder;
        Old.clear();
        New.clear();
        Local.clear();
        for (int i = 0; i < kExt.size(); ++i) {
            const QString name = "my_message" + kExt[i];
            Old << QByteArray("old take, ") + name.toUtf8() + QByteArray(1000 * i, 'o');
            New << (i == 0 ? BigFile(96 << 20) : "new take, " + name.toUtf8());
            ASSERT_TRUE(Write(folder + name, Old.last()));
            ASSERT_TRUE(Write(Files.path() + "/" + name, New.last()));
            Local << Files.path() + "/" + name;
        }
    }
    void ExpectServed(const QList<QByteArray>& set) {
        for (int i = 0; i < kExt.size(); ++i)
            EXPECT_TRUE(Read(Served + "my_message" + kExt[i]) == set[i])
                << "my_message" << kExt[i].toStdString() << " differs";
    }
    QStringList ServedEntries() const {
        return QDir(Served).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QString TempOfFirst() const { return Served + TUploadJob::TemporaryName("my_message.mp3"); }

    QTemporaryDir Files;
    QString Served;
    QList<QByteArray> Old, New;
    QStringList Local;
};

QString FtpsendPath() {
    return qEnvironmentVariable("MURMELO_BIN_DIR") + "/ftpsend";
}

TEST_F(ReplaceTest, AKilledUploadLeavesTheLiveFilesAndTheNextOneReplacesThem) {
    enum Kind { Ftp, Ftps, Sftp };
    for (const Kind kind : {Ftp, Ftps, Sftp}) {
        SCOPED_TRACE(kind == Ftp ? "FTP" : kind == Ftps ? "FTPS" : "SFTP");
        TVsftpd vsftpd;
        TSshServer sshd;
        QStringList args;
        if (kind == Sftp) {
            if (!sshd.Start())
                GTEST_SKIP() << sshd.Error.toStdString();
            const QString known = Files.path() + "/known_hosts";
            ASSERT_TRUE(Write(known, sshd.KnownHostsLine().toUtf8() + "\n"));
            args = {"--sftp",
                    "--host",
                    QString("127.0.0.1:%1").arg(sshd.Port()),
                    "--user",
                    TSshServer::User,
                    "--pass",
                    TSshServer::Password,
                    "--known-hosts",
                    known};
            Arrange(sshd.Home());
        } else {
            if (!vsftpd.Start(kind == Ftps))
                GTEST_SKIP() << vsftpd.Error.toStdString();
            args = {"--host",   QString("localhost:%1").arg(vsftpd.Port()),
                    "--user",   TVsftpd::User,
                    "--pass",   TVsftpd::Password,
                    "--folder", "up"};
            // plain FTP in active mode, TLS in passive: both data paths
            if (kind == Ftps)
                args << "--tls"
                     << "--ca-file" << vsftpd.Cert() << "--passive";
            Arrange(vsftpd.Upload());
        }
        if (HasFatalFailure())
            return;

        QProcess killed;
        killed.start(FtpsendPath(), args + Local);
        ASSERT_TRUE(killed.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        while (QFileInfo(TempOfFirst()).size() == 0 && t.elapsed() < 20000 &&
               killed.state() == QProcess::Running)
            QThread::msleep(1);
        const qint64 arrived = QFileInfo(TempOfFirst()).size();
        killed.kill(); // SIGKILL: no goodbye, no clean-up
        killed.waitForFinished(5000);
        ASSERT_GT(arrived, 0) << killed.readAllStandardOutput().toStdString();
        ASSERT_LT(arrived, New[0].size()) << "the kill came too late to show anything";
        // Whatever the server still takes in of the dead connection, the
        // live set is the old one, byte for byte.
        QThread::msleep(300);
        ExpectServed(Old);
        EXPECT_TRUE(QFileInfo::exists(TempOfFirst()));

        QProcess again;
        again.start(FtpsendPath(), args + Local);
        ASSERT_TRUE(again.waitForFinished(60000));
        const QString out = QString::fromUtf8(again.readAllStandardOutput());
        ASSERT_EQ(again.exitCode(), 0) << out.toStdString();
        ExpectServed(New);
        // the leftover is replaced and renamed away like the rest
        QStringList names;
        for (const QString& e : kExt)
            names << "my_message" + e;
        names.sort();
        EXPECT_EQ(ServedEntries(), names);
        // the log shows each file going into place
        if (kind == Sftp) {
            EXPECT_TRUE(out.contains("> rename .uploading my_message.mp3 my_message.mp3\n< ok\n"))
                << out.toStdString();
        } else {
            EXPECT_TRUE(out.contains("> RNFR .uploading my_message.mp3\n< 350"))
                << out.toStdString();
            EXPECT_TRUE(out.contains("> RNTO my_message.mp3\n< 250")) << out.toStdString();
        }
        EXPECT_EQ(out.count(kind == Sftp ? "> rename " : "> RNTO "), 5) << out.toStdString();
    }
}

TEST(ReplaceNames, TheTemporaryNameIsNoRecordingsAndFitsBesideItsFile) {
    EXPECT_EQ(TUploadJob::TemporaryName("my_message.mp3"), ".uploading my_message.mp3");
    // a published name has no blank; the temporary one always has
    const QString longest = QString(245, QChar(0x00e9)).left(122) + "_email.htm";
    const QString temp = TUploadJob::TemporaryName(longest);
    EXPECT_TRUE(temp.startsWith(".uploading ")) << temp.toStdString();
    EXPECT_LE(temp.toUtf8().size(), 255);
    EXPECT_NE(temp, TUploadJob::TemporaryName(longest.left(longest.size() - 5) + "x.htm"));
    EXPECT_EQ(temp, TUploadJob::TemporaryName(longest)) << "the same each time";
}

} // namespace
