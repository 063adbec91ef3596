// Step 4 offscreen: the upload request's checks, and the upload window's
// session against a real pyftpdlib server and our scripted server.

#include "FtpServers.h"
#include "SshServer.h"
#include "TestCertificates.h"
#include "WindowTestSupport.h"

#include "publish/FTPSendUnit.h"
#include "publish/FtpClient.h"
#include "publish/SftpClient.h"
#include "publish/UploadJob.h"
#include "publish/KnownCertificates.h"
#include "publish/SystemSound.h"
#include "ui/AlertForms.h"
#include "shell/MainUnit1.h"
#include "shell/PeerWindows.h"
#include "core/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSslCertificate>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

namespace {

// Suffixes of the five generated files, in the order Open writes them. Contents and the server's
// copies are compared by the same index, and index 0, the MP3, is the large file.
const QStringList kExt = {".mp3", ".swf", ".htm", ".txt", "_email.htm"};

class UploadFlowTest : public WindowTest {
  protected:
    // Every system sound the program plays is recorded by name in Sounds, so a test can check
    // which sound a session ended with.
    void SetUp() override {
        WindowTest::SetUp();
        SystemSound::SetHook([this](const QString& name) { Sounds << name; });
    }
    void TearDown() override {
        // The main window is deleted while the sound hook and the base fixture are still set up.
        // Main may already be null if a test deleted it itself.
        delete Main;
        SystemSound::SetHook({});
        WindowTest::TearDown();
    }
    // The main window on Step 4 with "my message" chosen, its five files
    // generated and the account filled in.
    void Open(bool writeFiles = true) {
        // A recording named my message must exist for the source list to offer it. A file already
        // there is left as it is.
        if (!QFile::exists(Mp3Dir() + "my message.mp3"))
            Touch(Mp3Dir() + "my message.mp3", "not played");
        // The upload window and its job belong to the main window's peer windows, so these
        // pointers are valid only until Main is deleted.
        Main = new TMainForm1;
        MakePeerWindows(*Main);
        Form = Main->PeerWindows().FTPSendForm;
        Job = Main->PeerWindows().UploadJob;
        // JobOk keeps the job's own verdict, which can differ from Main->UploadOk() when the set
        // changed during the upload.
        QObject::connect(Job, &TUploadJob::Finished,
                         [this](const TUploadOutcome& o) { JobOk = o.Ok; });
        // client settings, applied to each client the job makes
        QObject::connect(Job, &TUploadJob::ClientReady, [this](TTransferClient* c) {
            if (auto* ftp = qobject_cast<TFtpClient*>(c)) {
                ftp->QuitTimeoutMs = 300;
                // An empty KnownCerts leaves the FTP client's own certificate file in place. The
                // SFTP fields, by contrast, are always overwritten, empty or not.
                if (!KnownCerts.isEmpty())
                    ftp->KnownCertsFile = KnownCerts;
            }
            if (auto* sftp = qobject_cast<TSftpClient*>(c)) {
                sftp->KnownHostsFile = KnownHosts;
                sftp->SshDir = SshDir;
            }
        });
        Main->move(100, 50);
        Main->show();
        // findItems gives an empty list when the recording is missing, and value(0) then gives a
        // null item.
        Main->SourcePage().FilesList->setCurrentItem(
            Main->SourcePage().FilesList->findItems("my message", Qt::MatchExactly).value(0));
        // Marks the set as generated without running the generator, so the upload checks see a
        // current set.
        Main->Session.PublishedSetGenerated();
        if (writeFiles)
            for (int i = 0; i < kExt.size(); ++i) {
                // The MP3 gets 200000 bytes and the others 500 each. Every file is filled with its
                // own letter ('a' + i) and ends with "end", so no two files match and a file
                // stored under the wrong name is caught.
                const QByteArray bytes = QByteArray(i == 0 ? 200000 : 500, char('a' + i)) + "end";
                Touch(GenDir() + "my_message" + kExt[i], bytes);
                Contents << bytes;
            }
        // Page index 4 is Step 4, the upload page.
        Main->PageControl()->setCurrentIndex(4);
        Main->UploadPage().FTPEdit->setText("127.0.0.1");
        Main->UploadPage().UserEdit->setText("tester");
        Main->UploadPage().PassEdit->setText("s3cret!");
        Main->UploadPage().FolderEdit->setText("");
    }
    bool Step4ButtonsEnabled() const {
        // True only when all four Step 4 buttons are enabled; tests use it to see that a session
        // has handed the page back.
        return Main->UploadPage().UploadBtn->isEnabled() &&
               Main->UploadPage().NextBtn->isEnabled() && Main->UploadPage().BackBtn->isEnabled() &&
               Main->UploadPage().HelpBtn->isEnabled();
    }
    // Clicks Upload and waits until the session is over.
    void Upload(quint16 port) {
        // the port as a user types it: in the site name
        Main->UploadPage().FTPEdit->setText(QString("127.0.0.1:%1").arg(port));
        Main->UploadPage().UploadBtn->click();
        // Waits up to 20 seconds for the job to stop, then up to 3 more for its connections to
        // close, since the job can stop before its sockets are released.
        ASSERT_TRUE(WaitFor([&] { return !Job->Running(); }, 20000));
        EXPECT_TRUE(WaitFor([&] { return Job->OpenConnections() == 0; }, 3000));
    }
    // The upload window's log, one entry per line. Commands sent appear with > and server replies
    // with <.
    QStringList LogLines() const { return Part<QPlainTextEdit>("LogMemo")->toPlainText().split('\n'); }
    // a control of the upload window, by its design name
    template <class T> T* Part(const char* name) const {
        // A missing control is recorded as a failure by EXPECT_NE, and null is returned.
        T* part = Form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(part, nullptr) << name;
        return part;
    }

    // Main is rebuilt by tests that loop over cases. Form and Job point into it and are set again
    // by each Open.
    TMainForm1* Main = nullptr;
    TFTPSendForm* Form = nullptr;
    TUploadJob* Job = nullptr;
    bool JobOk = false; // the last job's own outcome
    QString KnownHosts, SshDir, KnownCerts; // the SSH and TLS files the job's clients use
    QStringList Sounds;
    // The bytes each file should have on the server, in kExt order. Open appends to the list, so
    // calling Open again adds to the earlier entries.
    QList<QByteArray> Contents;
};

// Each case starts from a fresh main window and arranges one fault. The click must give exactly
// one error box, placed by StandardMessagePos against the main window, without showing the upload
// window or starting the job.
TEST_F(UploadFlowTest, RequestChecksInOrderWithTheirMessages) {
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
        QString Message; // "%1" stands for the generated-files folder
    };
    const std::vector<Case> cases = {
        {"nothing chosen", [this] { Main->SourcePage().FilesList->clearSelection(); },
         "You have to select a sound before you can upload the audio flash"},
        // an edit that outdates the set
        {"not generated", [this] { Main->Session.TranscriptEdited(); },
         "You must generate the player before you can go to the next step"},
        {"two files missing: the first is named",
         [this] {
             // Two files are missing and the user is cleared too. The expected message shows that
             // the file check comes before the user check, and that the .swf is named rather than
             // the .txt.
             QFile::remove(GenDir() + "my_message.swf");
             QFile::remove(GenDir() + "my_message.txt");
             Main->UploadPage().UserEdit->clear();
         },
         "File %1my_message.swf doesn't exists. Can't upload!"},
        {"empty user", [this] { Main->UploadPage().UserEdit->clear(); },
         "User name can't be empty!"},
        {"blank user passes, empty password",
         [this] {
             // A user of only spaces is not treated as empty, so the check goes on to the
             // password.
             Main->UploadPage().UserEdit->setText("  ");
             Main->UploadPage().PassEdit->clear();
         },
         "Password can't be empty!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Deleting Main and calling Open again gives each case a fresh session and freshly written
        // files.
        delete Main;
        Main = nullptr;
        Responder.Messages.clear();
        Open();
        c.Arrange();
        Main->UploadBtnClick();
        ASSERT_EQ(Responder.Messages.size(), 1u);
        const TMessageCall& m = Responder.Messages[0];
        // %1 becomes GenDir(), which ends in a separator because the file name follows it
        // directly.
        EXPECT_EQ(m.Text, QString(c.Message).arg(GenDir()));
        EXPECT_EQ(m.Kind, TMsgDlgType::mtError);
        EXPECT_EQ(m.Buttons, unsigned(mbOK));
        EXPECT_EQ(QPoint(m.X, m.Y), StandardMessagePos(Main, 130));
        EXPECT_FALSE(Form->isVisible());
        EXPECT_FALSE(Job->Running());
    }
}

TEST_F(UploadFlowTest, GenerateThenUploadSendsTheFiveFilesAndCompletes) {
    // A real pyftpdlib server; when it cannot be started, the test is skipped rather than failed.
    TPyFtpServer server;
    if (!server.Start())
        GTEST_SKIP() << server.Error.toStdString();
    // a player to generate with; Open's own files are not written
    Touch(ProgramDir() + "SWF/Blue.swf", "FWS movie");
    // A minimal player named Blue, a movie and a page, is what the generator copies from.
    // Open(false) writes no files of its own, so everything uploaded comes from Generate.
    Touch(ProgramDir() + "SWF/Blue.htm",
          "<html><head><title>Blue</title></head><body><object data=\"Blue.swf\"></object>"
          "</body></html>\r\n");
    Touch(Mp3Dir() + "my message.mp3", QByteArray(150000, 'm'));
    Open(false);
    // TranscriptEdited marks the set outdated, so the Generate click below really generates.
    Main->Session.TranscriptEdited(); // an edit that outdates the set Open made
    ASSERT_FALSE(Main->Session.State().Generated);
    Main->GeneratePage().GenerateBtn->click();
    ASSERT_TRUE(Main->Session.State().Generated);
    // Generate shows one alert. It is cleared so that the checks after the upload count only the
    // upload's alert.
    ASSERT_EQ(Responder.Alerts.size(), 1u); // "Files Generated!"
    Responder.Alerts.clear();
    // The generated files are read back as the contents the server must end up with.
    for (const QString& ext : kExt) {
        QFile f(GenDir() + "my_message" + ext);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ext.toStdString();
        Contents << f.readAll();
    }
    Main->PageControl()->setCurrentIndex(4);
    Main->UploadPage().FolderEdit->setText("voice");
    // there already: its MKD is refused, which is no failure and no message
    ASSERT_TRUE(QDir().mkpath(server.Root() + "voice"));
    bool disabledWhileSending = false;
    QString labelWhileSending;
    QObject::connect(Job, &TUploadJob::LogLine, [&](const QString& l) {
        // Each STOR is logged while its file is being sent, so the buttons and the label read here
        // show the window's state during the transfer.
        if (l.startsWith("> STOR")) {
            disabledWhileSending = !Main->UploadPage().NextBtn->isEnabled() &&
                                   !Main->UploadPage().UploadBtn->isEnabled() && Form->isVisible();
            labelWhileSending = Part<QLabel>("Label1")->text();
        }
    });
    Upload(server.Port());

    EXPECT_TRUE(Responder.Messages.empty());
    EXPECT_TRUE(disabledWhileSending);
    EXPECT_EQ(labelWhileSending, "Uploading Files.");
    // Each file in the server's voice folder must match byte for byte what was generated.
    for (int i = 0; i < kExt.size(); ++i) {
        QFile f(server.Root() + "voice/my_message" + kExt[i]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << kExt[i].toStdString();
        EXPECT_TRUE(f.readAll() == Contents[i]);
    }
    // completion: Close caption, done text, sound, alert, window closed
    EXPECT_EQ(Part<QPushButton>("CancelBtn")->text(), "Close");
    EXPECT_EQ(Part<QLabel>("MessageLabel")->text(), "Upload Done! Please click on next to continue.");
    EXPECT_EQ(Sounds, QStringList({"SYSTEMEXCLAMATION"}));
    ASSERT_EQ(Responder.Alerts.size(), 1u);
    EXPECT_EQ(Responder.Alerts[0].ClassName, "TMessageForm");
    EXPECT_EQ(Responder.Alerts[0].Text, "Files Uploaded! click on Next to continue.");
    EXPECT_EQ(Responder.Alerts[0].Owner, Form) << "shown above the upload window";
    // The completion alert is parented to the upload window while shown and handed back to the
    // main window afterwards.
    EXPECT_EQ(Main->PeerWindows().MessageForm->parentWidget(), Main) << "and back home afterwards";
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Main->UploadOk());
    EXPECT_TRUE(Step4ButtonsEnabled());
    // one connection: the folder is made after the login; the log never
    // shows the password
    const QStringList log = LogLines();
    // The log starts with the server greeting. The password command appears as a bare > PASS, and
    // the secret appears nowhere in the log.
    EXPECT_TRUE(log.first().startsWith("< 220")) << log.first().toStdString();
    EXPECT_EQ(log.filter("> USER").size(), 1);
    EXPECT_TRUE(log.contains("> PASS"));
    EXPECT_TRUE(log.contains("> MKD voice"));
    EXPECT_TRUE(log.contains("> CWD voice"));
    EXPECT_FALSE(log.join('\n').contains("s3cret!"));
    // One STOR per file, five in all, over a single login.
    EXPECT_EQ(log.filter("> STOR").size(), 5);
    // The bar and the status text describe the last file sent, the email page, so both end at that
    // file's size.
    EXPECT_EQ(Part<QProgressBar>("ProgressBar")->value(), Contents[4].size());
    EXPECT_EQ(Part<QLabel>("StatusText")->text(), QString("Processed %1 of %1").arg(Contents[4].size()));

    // Next now goes on without the reminder
    Main->UploadPage().NextBtn->click();
    // With the upload credited, Next moves to page 5 and shows no reminder; the alert count stays
    // at the upload's one.
    EXPECT_EQ(Main->PageControl()->currentIndex(), 5);
    EXPECT_EQ(Responder.Alerts.size(), 1u);
}

TEST_F(UploadFlowTest, StoredPassiveSettingMakesTheUploadPassive) {
    TPyFtpServer server;
    if (!server.Start())
        GTEST_SKIP() << server.Error.toStdString();
    // The setting is written before the main window is built, so Open reads it at start.
    TSettingsStore(SettingsFile()).WriteBool("Settings", "Passive", true);
    Open();
    EXPECT_TRUE(Main->Session.State().FtpPassive);
    Upload(server.Port());
    EXPECT_TRUE(Responder.Messages.empty());
    // Passive mode opens each file's data connection with EPSV, five times for five files, and
    // never sends PORT.
    EXPECT_EQ(LogLines().filter("> EPSV").size(), 5);
    EXPECT_TRUE(LogLines().filter("> PORT").isEmpty());
    EXPECT_TRUE(QFile::exists(server.Root() + "my_message_email.htm"));
    // saved back as it was read; a store without it reads as active mode
    ChangeAccounts(Main->Session, [](TUploadAccounts& a) { a.FtpPassive = false; });
    // close() must be accepted; the store is read only after the window is gone.
    ASSERT_TRUE(Main->close());
    delete Main;
    Main = nullptr;
    EXPECT_EQ(TSettingsStore(SettingsFile()).ReadString("Settings", "Passive", "?"), "0");
}

TEST_F(UploadFlowTest, StoredTlsSettingNeverFallsBackToClearText) {
    TPyFtpServer server; // offers no TLS
    if (!server.Start())
        GTEST_SKIP() << server.Error.toStdString();
    TSettingsStore(SettingsFile()).WriteBool("Settings", "TLS", true);
    Open();
    EXPECT_TRUE(Main->Session.State().FtpTls);
    // The server offers no TLS and refuses AUTH TLS, and the job stops there. No USER is sent,
    // nothing is stored, and one box names the missing secure connection.
    Upload(server.Port());
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_TRUE(Responder.Messages[0].Text.contains("does not offer a secure connection"))
        << Responder.Messages[0].Text.toStdString();
    EXPECT_TRUE(LogLines().contains("> AUTH TLS"));
    EXPECT_TRUE(LogLines().filter("> USER").isEmpty());
    EXPECT_TRUE(QDir(server.Root()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(Main->UploadOk());
}

TEST_F(UploadFlowTest, WrongPasswordShowsTheAuthenticationAdviceAndCloses) {
    TPyFtpServer server;
    if (!server.Start())
        GTEST_SKIP() << server.Error.toStdString();
    Open();
    Main->UploadPage().PassEdit->setText("wrong");
    QRect frameAtError;
    // The frame is captured when the 530 reply is logged, because the error box is placed against
    // the upload window as it stood then, and the window is hidden afterwards.
    QObject::connect(Job, &TUploadJob::LogLine, [&](const QString& l) {
        if (l.startsWith("< 530"))
            frameAtError = Form->frameGeometry();
    });
    Upload(server.Port());
    ASSERT_EQ(Responder.Messages.size(), 1u);
    const TMessageCall& m = Responder.Messages[0];
    EXPECT_TRUE(m.Text.startsWith("530 - Error: Authentication error")) << m.Text.toStdString();
    EXPECT_EQ(m.Kind, TMsgDlgType::mtError);
    EXPECT_EQ(QPoint(m.X, m.Y), StandardMessagePos(frameAtError, 240));
    EXPECT_EQ(m.Owner, Form) << "the upload window's box is the upload window's";
    // The window's message label keeps the server's reply line.
    EXPECT_TRUE(Part<QLabel>("MessageLabel")->text().startsWith("< 530"));
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Main->UploadOk());
    EXPECT_TRUE(Step4ButtonsEnabled());
    // A failed session plays no sound and shows no completion alert.
    EXPECT_TRUE(Sounds.isEmpty());
    EXPECT_TRUE(Responder.Alerts.empty());
}

TEST_F(UploadFlowTest, ASecondRequestWhileTheFolderIsMadeOnlyShowsTheWindow) {
    Open();
    // A folder of two levels gives the server two MKD commands, which leaves room for a second
    // click during the first.
    Main->UploadPage().FolderEdit->setText("site/voice");
    TScriptedFtpServer server;
    bool uploadEnabledDuringMkd = true;
    // The script runs for each command the server receives; returning nullopt leaves the server's
    // default reply. During MKD it records the Upload button's state and clicks Upload again.
    server.Script = [&](const QString& verb, int) -> std::optional<TFtpAction> {
        if (verb == "MKD") {
            uploadEnabledDuringMkd = Main->UploadPage().UploadBtn->isEnabled();
            Main->UploadBtnClick(); // a second request while the folder is made
        }
        return std::nullopt;
    };
    Upload(server.Port());
    EXPECT_FALSE(uploadEnabledDuringMkd);
    // The second request only shows the window: there is still one login, and the folder commands
    // run once.
    EXPECT_EQ(server.Commands.filter("USER").size(), 1) << "one session, one login";
    // The three commands from index 2 on are the two MKDs, parent first, then a CWD to the full
    // path.
    EXPECT_EQ(server.Commands.mid(2, 3), QStringList({"MKD site", "MKD site/voice", "CWD site/voice"}));
    EXPECT_EQ(server.Stored.size(), 5);
    EXPECT_TRUE(Main->UploadOk());
}

TEST_F(UploadFlowTest, AnIpv6SiteNameWithItsPort) {
    TPyFtpServer server;
    // --ipv6 makes the server listen on the IPv6 loopback, reached through the bracketed site
    // [::1] with the port after it.
    server.Options = {"--ipv6"};
    if (!server.Start())
        GTEST_SKIP() << server.Error.toStdString();
    Open();
    Main->UploadPage().FTPEdit->setText(QString("[::1]:%1").arg(server.Port()));
    Main->UploadPage().UploadBtn->click();
    ASSERT_TRUE(WaitFor([&] { return !Job->Running(); }, 20000));
    EXPECT_TRUE(Responder.Messages.empty()) << LogLines().join('\n').toStdString();
    EXPECT_TRUE(Main->UploadOk());
    for (int i = 0; i < kExt.size(); ++i)
        EXPECT_TRUE(QFile::exists(server.Root() + "my_message" + kExt[i]));
}

TEST_F(UploadFlowTest, OverSftpAnUnknownServerIsPutToTheUserFirst) {
    TSshServer server;
    if (!server.Start())
        GTEST_SKIP() << server.Error.toStdString();
    QTemporaryDir keys;
    Open();
    ChangeAccounts(Main->Session, [](TUploadAccounts& a) { a.FtpSftp = true; });
    // The temporary folder starts without a known_hosts file. The ClientReady hook reads these
    // fields when the client is made, so setting them after Open still applies.
    KnownHosts = keys.path() + "/known_hosts";
    SshDir = keys.path();
    Main->UploadPage().FTPEdit->setText(QString("127.0.0.1:%1").arg(server.Port()));
    Main->UploadPage().UserEdit->setText(TSshServer::User);
    Main->UploadPage().PassEdit->setText(TSshServer::Password);
    const QString question =
        QString("The server [127.0.0.1]:%1 is not known yet. Its ssh-ed25519 key has the "
                "fingerprint %2. Compare it with the fingerprint your hosting provider gives. "
                "Trust this server and upload?")
            .arg(server.Port())
            .arg(server.Fingerprint());
    // No is answered first, then Yes, and each run asks exactly once with No as the default. No
    // leaves nothing uploaded and no known_hosts written. Yes uploads and records the key.
    for (int answer : {int(mrNo), int(mrYes)}) {
        SCOPED_TRACE(answer == mrYes ? "Yes" : "No");
        Responder.Messages.clear();
        Responder.MessageAnswers = {answer};
        Main->UploadPage().UploadBtn->click();
        ASSERT_TRUE(WaitFor([&] { return !Job->Running(); }, 20000));
        ASSERT_EQ(Responder.Messages.size(), 1u) << LogLines().join('\n').toStdString();
        // The question names the server as [host]:port and gives the key type and its fingerprint.
        EXPECT_EQ(Responder.Messages[0].Text, question) << LogLines().join(QChar(10)).toStdString();
        EXPECT_EQ(Responder.Messages[0].Kind, TMsgDlgType::mtConfirmation);
        EXPECT_EQ(Responder.Messages[0].Default, unsigned(mbNo));
        EXPECT_EQ(Responder.Messages[0].Owner, Form);
        EXPECT_EQ(Main->UploadOk(), answer == mrYes);
        EXPECT_EQ(QFile::exists(server.Home() + "my_message_email.htm"), answer == mrYes);
        EXPECT_EQ(QFile::exists(keys.path() + "/known_hosts"), answer == mrYes);
        EXPECT_TRUE(WaitFor([&] { return Job->OpenConnections() == 0; }, 5000));
    }
    // known from now on; an empty password is no refusal over SSH
    Responder.Messages.clear();
    // With the key now known there is no question, and an empty password is not refused locally as
    // it is for FTP. The server's rejection comes back as the 530 authentication error.
    Main->UploadPage().PassEdit->clear();
    Main->UploadBtnClick();
    ASSERT_TRUE(WaitFor([&] { return !Job->Running(); }, 20000));
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_TRUE(Responder.Messages[0].Text.startsWith("530 - Error: Authentication error"))
        << Responder.Messages[0].Text.toStdString();
}

TEST_F(UploadFlowTest, EnterOnTheUnknownKeyQuestionTrustsNothing) {
    TSshServer server;
    if (!server.Start())
        GTEST_SKIP() << server.Error.toStdString();
    QTemporaryDir keys;
    Open();
    ChangeAccounts(Main->Session, [](TUploadAccounts& a) { a.FtpSftp = true; });
    KnownHosts = keys.path() + "/known_hosts";
    SshDir = keys.path();
    Main->UploadPage().UserEdit->setText(TSshServer::User);
    Main->UploadPage().PassEdit->setText(TSshServer::Password);
    // TRealDialogs shows real message boxes. DriveModal runs the upload while the handler acts on
    // the box that opens.
    TRealDialogs real;
    QString asked;
    DriveModal(
        [&] {
            Upload(server.Port());
            return 0;
        },
        {[&](QWidget* box) {
            asked = static_cast<QMessageBox*>(box)->text();
            // Return presses the default button, No, so the key is neither trusted nor recorded
            // and no file is sent.
            PressKey(box, Qt::Key_Return);
        }});
    EXPECT_TRUE(asked.contains(server.Fingerprint())) << asked.toStdString();
    EXPECT_FALSE(QFile::exists(keys.path() + "/known_hosts"));
    EXPECT_FALSE(QFile::exists(server.Home() + "my_message.mp3"));
    EXPECT_FALSE(Main->UploadOk());
    EXPECT_TRUE(WaitFor([&] { return Job->OpenConnections() == 0; }, 5000));
}

TEST_F(UploadFlowTest, OverTlsACertificateNoAuthorityVouchesForIsPutToTheUserFirst) {
    TTestCertificates certs;
    // The test certificates are made first; when that fails, the test is skipped.
    if (!certs.Make())
        GTEST_SKIP() << certs.Error.toStdString();
    TPyFtpServer server;
    // The server presents the self-signed certificate self.pem with its key.
    server.Options = {"--tls", certs.P("self.pem"), certs.P("self.key")};
    if (!server.Start())
        GTEST_SKIP() << server.Error.toStdString();
    Open();
    ChangeAccounts(Main->Session, [](TUploadAccounts& a) { a.FtpTls = true; });
    // beside the SSH servers' keys, in the user's own config folder
    const QString known = DefaultKnownCertsFile();
    // The known certificates file lies in the same folder as the SSH known hosts file and the
    // settings file.
    EXPECT_EQ(QFileInfo(known).absolutePath(), QFileInfo(DefaultKnownHostsFile()).absolutePath());
    EXPECT_EQ(QFileInfo(known).absolutePath(), QFileInfo(SettingsFile()).absolutePath());
    const QString site = QString("127.0.0.1:%1").arg(server.Port());
    const QString fingerprint = certs.Fingerprint("self");
    // Answered No, the login is never sent and nothing is recorded. Answered Yes, the upload goes
    // through and the fingerprint is recorded for the site, written as host:port.
    for (int answer : {int(mrNo), int(mrYes)}) {
        SCOPED_TRACE(answer == mrYes ? "Yes" : "No");
        Responder.Messages.clear();
        Responder.MessageAnswers = {answer};
        Upload(server.Port());
        ASSERT_EQ(Responder.Messages.size(), 1u) << LogLines().join('\n').toStdString();
        const TMessageCall& m = Responder.Messages[0];
        EXPECT_TRUE(m.Text.startsWith("The FTP server " + site +
                                      " shows a certificate that this computer cannot verify: it "
                                      "is self-signed, so no authority vouches for it.\n"))
            << m.Text.toStdString();
        EXPECT_TRUE(m.Text.contains("\nSHA-256 fingerprint: " + fingerprint + "\n"));
        EXPECT_TRUE(m.Text.contains("\nIssued to: CN=localhost\nIssued by: CN=localhost\nValid "
                                    "from "));
        EXPECT_EQ(m.Kind, TMsgDlgType::mtConfirmation);
        EXPECT_EQ(m.Buttons, unsigned(mbYes | mbNo));
        EXPECT_EQ(m.Default, unsigned(mbNo));
        EXPECT_EQ(m.Owner, Form);
        EXPECT_EQ(QPoint(m.X, m.Y), StandardMessagePos(Form, 240));
        EXPECT_EQ(Main->UploadOk(), answer == mrYes);
        EXPECT_EQ(QFile::exists(server.Root() + "my_message_email.htm"), answer == mrYes);
        EXPECT_EQ(KnownCertificates::Lookup(known, site),
                  answer == mrYes ? fingerprint : QString());
        // the password waits for the user's word
        EXPECT_EQ(LogLines().filter("> USER").isEmpty(), answer == mrNo);
    }

    // trusted from now on: not a word
    Responder.Messages.clear();
    // The MP3 is removed, so its return proves that this upload, with no question asked, stored
    // it.
    QFile::remove(server.Root() + "my_message.mp3");
    Upload(server.Port());
    EXPECT_TRUE(Responder.Messages.empty()) << LogLines().join('\n').toStdString();
    EXPECT_TRUE(Main->UploadOk());
    EXPECT_TRUE(QFile::exists(server.Root() + "my_message.mp3"));

    // another certificate for the server: a warning with both, never a question
    ASSERT_TRUE(KnownCertificates::Record(known, site, certs.Fingerprint("self2")));
    Responder.Messages.clear();
    Responder.MessageAnswers = {int(mrYes)};
    Upload(server.Port());
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_EQ(Responder.Messages[0].Kind, TMsgDlgType::mtError);
    EXPECT_TRUE(Responder.Messages[0].Text.startsWith(
        "WARNING: the certificate of the FTP server " + site + " has changed."));
    EXPECT_TRUE(Responder.Messages[0].Text.contains(certs.Fingerprint("self2") +
                                                    ", but the server now shows " + fingerprint));
    EXPECT_FALSE(Main->UploadOk());
    EXPECT_EQ(KnownCertificates::Lookup(known, site), certs.Fingerprint("self2"));

    // out of its dates: refused even on record
    TPyFtpServer expired;
    // A self-signed certificate past its dates, recorded as trusted for its own port, is still
    // refused, and nothing is stored.
    expired.Options = {"--tls", certs.P("selfexpired.pem"), certs.P("selfexpired.key")};
    ASSERT_TRUE(expired.Start()) << expired.Error.toStdString();
    ASSERT_TRUE(KnownCertificates::Record(known, QString("127.0.0.1:%1").arg(expired.Port()),
                                          certs.Fingerprint("selfexpired")));
    Responder.Messages.clear();
    Upload(expired.Port());
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_TRUE(Responder.Messages[0].Text.startsWith("The FTP server's certificate has expired"))
        << Responder.Messages[0].Text.toStdString();
    EXPECT_TRUE(QDir(expired.Root()).entryList(QDir::Files).isEmpty());

    // issued for another name by an authority we know: the name is the reason
    TPyFtpServer other;
    other.Options = {"--tls", certs.P("wronghost.pem"), certs.P("wronghost.key")};
    ASSERT_TRUE(other.Start()) << other.Error.toStdString();
    // Trusting the test authority leaves the host name as the only reason the certificate fails.
    // The certificate names elsewhere.example, while the site is 127.0.0.1.
    Job->ExtraAuthorities = QSslCertificate::fromPath(certs.P("ca.pem"));
    Responder.Messages.clear();
    // No is answered, so nothing reaches the server.
    Responder.MessageAnswers = {int(mrNo)};
    Upload(other.Port());
    ASSERT_EQ(Responder.Messages.size(), 1u);
    EXPECT_TRUE(Responder.Messages[0].Text.contains(
        "cannot verify: it was issued for elsewhere.example, not for 127.0.0.1.\n"))
        << Responder.Messages[0].Text.toStdString();
    EXPECT_TRUE(QDir(other.Root()).entryList(QDir::Files).isEmpty());
}

TEST_F(UploadFlowTest, APortThatIsNoPortIsRefusedBeforeAnythingIsSent) {
    Open();
    // Port 0 and 70000 lie outside 1 to 65535, ftp is not a number, and [::1]: has an empty port.
    // Each is refused in a box owned by the main window, since the upload window never opens, and
    // no job starts.
    for (const char* site : {"ftp.example.com:0", "ftp.example.com:70000", "ftp.example.com:ftp",
                             "[::1]:"}) {
        SCOPED_TRACE(site);
        Responder.Messages.clear();
        Main->UploadPage().FTPEdit->setText(site);
        Main->UploadBtnClick();
        ASSERT_EQ(Responder.Messages.size(), 1u);
        EXPECT_EQ(Responder.Messages[0].Text,
                  QString("The FTP site name \"%1\" has a port that is not a number from 1 to "
                          "65535. Write the site as host or host:port, for example "
                          "ftp.example.com:2121.")
                      .arg(site));
        EXPECT_EQ(Responder.Messages[0].Owner, Main);
        EXPECT_FALSE(Job->Running());
    }
}

TEST_F(UploadFlowTest, TheErrorBoxIsOwnedByTheUploadWindowAndStaysAboveIt) {
    TScriptedFtpServer server;
    server.Script = [](const QString& verb, int) -> std::optional<TFtpAction> {
        // CWD is answered with 550, so the session fails and shows the error box that the handler
        // below inspects.
        if (verb == "CWD")
            return TFtpAction{TFtpAction::Reply, "550 No such directory"};
        return std::nullopt;
    };
    Open();
    TRealDialogs real;
    bool checked = false;
    DriveModal(
        [&] {
            Upload(server.Port());
            return 0;
        },
        {[&](QWidget* box) {
            EXPECT_TRUE(box->inherits("QMessageBox"));
            EXPECT_EQ(box->parentWidget(), Form);
            ASSERT_TRUE(box->windowHandle());
            // The box's native window must be transient for the upload window's own, which keeps
            // it above that window.
            EXPECT_EQ(box->windowHandle()->transientParent(), Form->windowHandle());
            // the upload window stays on top of other windows; its box too
            EXPECT_TRUE(Form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            checked = true;
            // Accepting the box lets the modal call return, so DriveModal can finish.
            static_cast<QDialog*>(box)->accept();
        }});
    EXPECT_TRUE(checked);
    EXPECT_FALSE(Main->UploadOk());
}

TEST_F(UploadFlowTest, CancelDuringTheThirdStoreClosesQuietlyAndNextStillReminds) {
    Open();
    TScriptedFtpServer server;
    // The third STOR is answered with 150, but no data connection is ever made. The upload stalls
    // on the third file until it is cancelled.
    server.Script = [](const QString& verb, int n) -> std::optional<TFtpAction> {
        if (verb == "STOR" && n == 3) {
            TFtpAction stall{TFtpAction::Reply, "150 go ahead"};
            stall.DataPlan = TFtpAction::NoConnect;
            return stall;
        }
        return std::nullopt;
    };
    Main->UploadPage().FTPEdit->setText(QString("127.0.0.1:%1").arg(server.Port()));
    Main->UploadPage().UploadBtn->click();
    // Waiting until three STORs have arrived makes sure Cancel hits the stalled transfer.
    ASSERT_TRUE(WaitFor([&] { return server.Commands.filter("STOR").size() == 3; }));
    EXPECT_FALSE(Step4ButtonsEnabled());
    Part<QPushButton>("CancelBtn")->click();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Step4ButtonsEnabled());
    EXPECT_TRUE(Responder.Messages.empty());
    EXPECT_FALSE(Main->UploadOk()); // two of five files is no upload
    // After the cancel, the client still ends the session with QUIT and closes all its
    // connections.
    EXPECT_TRUE(WaitFor([&] { return server.Commands.last() == "QUIT"; }));
    EXPECT_TRUE(WaitFor([&] { return Job->OpenConnections() == 0; }, 3000));
    // Next reminds the user that the upload is not complete
    Responder.AlertActions.push_back([](QDialog* d) {
        static_cast<TAlertUploadForm*>(d)->FtpInfoButton->click();
        return d->result();
    });
    Main->UploadPage().NextBtn->click();
    ASSERT_EQ(Responder.Alerts.size(), 1u);
    EXPECT_EQ(Responder.Alerts[0].ClassName, "TAlertUploadForm");
    EXPECT_EQ(Main->PageControl()->currentIndex(), 4);
}

// A take published before is uploaded again and cancelled halfway through
// its first file: the page on the server keeps playing the old take.
TEST_F(UploadFlowTest, CancelMidFileLeavesTheLiveFilesAsTheyWere) {
    enum Kind { Ftp, Ftps, Sftp };
    // 96 MiB of b, with the first byte of every 4 KiB block set to the low byte of its block
    // number. The blocks therefore differ, and the file is too big to finish before the cancel.
    QByteArray big(96 << 20, 'b');
    for (qsizetype i = 0; i < big.size(); i += 4096)
        big[i] = char(i >> 12);
    // Each protocol gets a fresh main window and server. GTEST_SKIP ends the whole test, so the
    // kinds after an unavailable server are not run.
    for (const Kind kind : {Ftp, Ftps, Sftp}) {
        SCOPED_TRACE(kind == Ftp ? "FTP" : kind == Ftps ? "FTPS" : "SFTP");
        delete Main;
        Main = nullptr;
        Responder.Messages.clear();
        Open();
        Touch(GenDir() + "my_message.mp3", big);
        TVsftpd vsftpd;
        TSshServer sshd;
        QTemporaryDir keys;
        QString served;
        if (kind == Sftp) {
            if (!sshd.Start())
                GTEST_SKIP() << sshd.Error.toStdString();
            ChangeAccounts(Main->Session, [](TUploadAccounts& a) { a.FtpSftp = true; });
            // The server's key is written to known_hosts beforehand, so no trust question
            // interrupts the transfer.
            Touch(keys.path() + "/known_hosts", sshd.KnownHostsLine().toUtf8() + "\n");
            KnownHosts = keys.path() + "/known_hosts";
            SshDir = keys.path();
            Main->UploadPage().FTPEdit->setText(QString("127.0.0.1:%1").arg(sshd.Port()));
            Main->UploadPage().UserEdit->setText(TSshServer::User);
            Main->UploadPage().PassEdit->setText(TSshServer::Password);
            served = sshd.Home();
        } else {
            if (!vsftpd.Start(kind == Ftps))
                GTEST_SKIP() << vsftpd.Error.toStdString();
            ChangeAccounts(Main->Session,
                           [&](TUploadAccounts& a) { a.FtpTls = a.FtpPassive = kind == Ftps; });
            Job->ExtraAuthorities = QSslCertificate::fromPath(vsftpd.Cert());
            Main->UploadPage().FTPEdit->setText(QString("localhost:%1").arg(vsftpd.Port()));
            Main->UploadPage().UserEdit->setText(TVsftpd::User);
            Main->UploadPage().PassEdit->setText(TVsftpd::Password);
            Main->UploadPage().FolderEdit->setText("up");
            served = vsftpd.Upload();
        }
        // Files of an earlier publication are put on the server, each with its own text, to
        // compare with after the cancel.
        QList<QByteArray> old;
        for (const QString& ext : kExt) {
            old << "published before: my_message" + ext.toUtf8();
            Touch(served + "my_message" + ext, old.last());
        }
        // The upload writes the MP3 under this temporary name first, so waiting until it holds
        // data puts the cancel in the middle of the file.
        const QString temp = served + ".uploading my_message.mp3";
        Main->UploadPage().UploadBtn->click();
        ASSERT_TRUE(WaitFor([&] { return QFileInfo(temp).size() > 0; }, 20000))
            << LogLines().join('\n').toStdString();
        Part<QPushButton>("CancelBtn")->click();
        // The temporary file must still be smaller than the data; otherwise the transfer finished
        // before the cancel and the test proves nothing.
        EXPECT_LT(QFileInfo(temp).size(), big.size()) << "cancelled too late to show anything";
        EXPECT_FALSE(Form->isVisible());
        EXPECT_FALSE(Main->UploadOk());
        EXPECT_TRUE(Responder.Messages.empty());
        EXPECT_TRUE(WaitFor(
            [&] {
                return Job->OpenConnections() == 0 &&
                       Job->OpenConnections() == 0;
            },
            5000));
        // A short pause lets the server finish handling the dropped connection before the files
        // are read.
        QThread::msleep(300); // whatever the server still makes of the dropped connection
        // Every live file must still hold the earlier publication's text.
        for (int i = 0; i < kExt.size(); ++i) {
            QFile f(served + "my_message" + kExt[i]);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << kExt[i].toStdString();
            EXPECT_TRUE(f.readAll() == old[i]) << kExt[i].toStdString();
        }
    }
}

// Closed while its session goes on, the window hands back Help, Close and
// Upload (which brings it back); leaving the page, copying the set and
// generating it anew wait for the session's end.
TEST_F(UploadFlowTest, CloseBoxHidesTheWindowWhileTheSessionGoesOn) {
    Open();
    TScriptedFtpServer server;
    bool closedOnce = false;
    // Lists the object names of whichever of the seven buttons are enabled, in the order given;
    // all seven are enabled before the upload.
    const auto enabled = [this] {
        QStringList on;
        for (QPushButton* b :
             {Main->UploadPage().HelpBtn, Main->UploadPage().BackBtn, Main->UploadPage().NextBtn,
              Main->UploadPage().FinishBtn, Main->UploadPage().UploadBtn,
              Main->UploadPage().LMDButton1, Main->GeneratePage().GenerateBtn})
            if (b->isEnabled())
                on << b->objectName();
        return on;
    };
    const QStringList all = enabled();
    ASSERT_EQ(all.size(), 7);
    server.Script = [&](const QString& verb, int) -> std::optional<TFtpAction> {
        // At the first TYPE, with the session under way, all seven buttons are disabled. Closing
        // the window then enables only Help, Finish and Upload.
        if (verb == "TYPE" && !closedOnce) {
            closedOnce = true;
            EXPECT_TRUE(enabled().isEmpty());
            Form->close();
            EXPECT_EQ(enabled(), QStringList({Main->UploadPage().HelpBtn->objectName(),
                                              Main->UploadPage().FinishBtn->objectName(),
                                              Main->UploadPage().UploadBtn->objectName()}));
            // Back and Next stay where they are
            Main->UploadPage().BackBtn->click();
            // Back stays disabled, so clicking it leaves the page at Step 4.
            EXPECT_EQ(Main->PageControl()->currentIndex(), 4);
        }
        return std::nullopt;
    };
    Upload(server.Port());
    // The session still finishes: five files stored, the upload credited, all seven buttons
    // enabled again and one completion alert.
    EXPECT_TRUE(closedOnce);
    EXPECT_EQ(server.Stored.size(), 5);
    EXPECT_TRUE(Main->UploadOk());
    EXPECT_EQ(enabled(), all);
    EXPECT_EQ(Responder.Alerts.size(), 1u);
    // a later session starts with Cancel on its button again
    Main->UploadPage().UploadBtn->click();
    // The Close caption of the finished session is reset to Cancel when a new session starts.
    EXPECT_EQ(Part<QPushButton>("CancelBtn")->text(), "Cancel");
    ASSERT_TRUE(WaitFor([&] { return !Job->Running(); }, 20000));
}

// A set outdated or generated anew while an upload runs behind its closed
// window is not the set that upload sent: its end does not count as an
// upload of the new one, and Next reminds.
TEST_F(UploadFlowTest, AnUploadEndingAfterTheSetChangedIsNotCreditedToTheNewSet) {
    Touch(ProgramDir() + "SWF/Blue.swf", "FWS movie");
    Touch(ProgramDir() + "SWF/Blue.htm", "<html><body><object data=\"Blue.swf\"></object></body>"
                                         "</html>\r\n");
    // the other recording is one the player opens: sox makes a tone, lame its MP3
    QTemporaryDir tone;
    // sox makes a 0.3 second 440 Hz tone, and lame encodes it as the other recording. Their exit
    // codes are not checked, but the MP3 must exist.
    QProcess::execute("sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", tone.path() + "/tone.wav",
                              "synth", "0.3", "sine", "440"});
    QProcess::execute("lame",
                      {"--quiet", tone.path() + "/tone.wav", Mp3Dir() + "other message.mp3"});
    ASSERT_TRUE(QFile::exists(Mp3Dir() + "other message.mp3"));
    // Each case changes the set in a different way while the upload is under way.
    const struct {
        const char* What;
        std::function<void()> Change;
    } cases[] = {
        {"another recording chosen",
         [this] {
             Main->SourcePage().FilesList->setCurrentItem(
                 Main->SourcePage()
                     .FilesList->findItems("other message", Qt::MatchExactly)
                     .value(0));
             Main->FilesListClick();
             EXPECT_EQ(Main->SelectedRecording(), "other message");
         }},
        {"a player option changed", [this] { Main->PlayerPage().StopBtnCheck->click(); }},
        {"the set generated anew", [this] { Main->GenerateBtnClick(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        delete Main;
        Main = nullptr;
        Responder.Alerts.clear();
        Open();
        TScriptedFtpServer server;
        bool changed = false;
        server.Script = [&](const QString& verb, int) -> std::optional<TFtpAction> {
            // At the first TYPE the window is closed, which frees the main window's controls, and
            // the set is changed while the job goes on.
            if (verb == "TYPE" && !changed) {
                changed = true;
                Form->close();
                c.Change();
            }
            return std::nullopt;
        };
        Upload(server.Port());
        ASSERT_TRUE(changed);
        EXPECT_EQ(server.Stored.size(), 5);
        // All five files are stored and the job reports success. Yet the upload is not credited to
        // the changed set: Next shows the reminder and stays on Step 4.
        EXPECT_TRUE(JobOk) << "the job itself went well";
        EXPECT_FALSE(Main->UploadOk());
        Responder.AlertActions.push_back([](QDialog* d) {
            static_cast<TAlertUploadForm*>(d)->FtpInfoButton->click();
            return d->result();
        });
        Responder.Alerts.clear();
        Main->UploadPage().NextBtn->click();
        ASSERT_EQ(Responder.Alerts.size(), 1u);
        EXPECT_EQ(Responder.Alerts[0].ClassName, "TAlertUploadForm");
        EXPECT_EQ(Main->PageControl()->currentIndex(), 4);
    }
}

// With no main window behind it, the window runs its job on the request it
// is given and reports through its signals: shown, closed, and the
// completion alert switched off by its ticked box.
TEST_F(UploadFlowTest, AWindowOnItsOwnRunsTheRequestItWasGiven) {
    // The one file the request sends.
    Touch(GenDir() + "alone.mp3", "alone");
    TScriptedFtpServer server;
    // The job, the window and the completion alert are built directly, with no main window, and
    // the window is told which form shows its completion alert.
    TUploadJob job;
    TFTPSendForm form(job);
    TMessageForm alert;
    form.SetCompletionForm(&alert);
    // Every client is cast to TFtpClient, which holds only because the request is plain FTP.
    QObject::connect(&job, &TUploadJob::ClientReady, [](TTransferClient* c) {
        static_cast<TFtpClient*>(c)->QuitTimeoutMs = 300;
    });
    int shown = 0, closed = 0;
    std::vector<bool> switched, outcomes;
    QObject::connect(&form, &TFTPSendForm::SessionShown, [&] { ++shown; });
    QObject::connect(&form, &TFTPSendForm::WindowClosed, [&] { ++closed; });
    QObject::connect(&form, &TFTPSendForm::CompletionAlertSwitched,
                     [&](bool show) { switched.push_back(show); });
    QObject::connect(&job, &TUploadJob::Finished,
                     [&](const TUploadOutcome& o) { outcomes.push_back(o.Ok); });
    // The completion alert is answered with its box ticked, which the window reports once, with
    // false.
    Responder.AlertActions.push_back([](QDialog* d) {
        static_cast<TMessageForm*>(d)->NotShowCheckBox->setChecked(true);
        return int(mrOk);
    });
    // The request gives host with port, user, password and folder, plain FTP, passive set and one
    // file. The server's commands then show each of these in use.
    form.Upload(UploadRequestOf({QString("127.0.0.1:%1").arg(server.Port()), "given", "pw", "box"},
                                TUploadProtocol::Ftp, true, {GenDir() + "alone.mp3"}),
                true);
    ASSERT_TRUE(WaitFor([&] { return !job.Running(); }, 20000));

    EXPECT_TRUE(Responder.Messages.empty());
    EXPECT_TRUE(server.Commands.contains("USER given"));
    EXPECT_TRUE(server.Commands.contains("CWD box"));
    EXPECT_TRUE(server.Commands.contains("EPSV")) << "passive, as given";
    EXPECT_EQ(server.Stored.value("alone.mp3"), "alone");
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(shown, 1);
    EXPECT_GE(closed, 1);
    ASSERT_EQ(Responder.Alerts.size(), 1u);
    EXPECT_EQ(switched, std::vector<bool>{false});
}

TEST_F(UploadFlowTest, HostedModeEditsFollowTheirOwnRules) {
    Open(false);
    // In hosted mode, the edits feed the hosted account instead of the own-server one.
    ChangeAccounts(Main->Session, [](TUploadAccounts& a) { a.OwnServerMode = false; });
    const QString ownHost = Main->Session.State().FtpHost, ownUser = Main->Session.State().FtpUser;
    // Typing a user sets the hosted user, sets the hosted folder to / (shown in the folder edit)
    // and sets the URL edit to the derived host.
    Main->UploadPage().UserEdit->setText("anna");
    EXPECT_EQ(Main->Session.State().HostedUser, "anna");
    EXPECT_EQ(Main->Session.State().HostedFolder, "/");
    EXPECT_EQ(Main->UploadPage().FolderEdit->text(), "/");
    EXPECT_EQ(Main->UploadPage().URLEdit->text(), Main->GetFtpHost());
    Main->UploadPage().PassEdit->setText("pw");
    EXPECT_EQ(Main->Session.State().HostedPass, "pw");
    // Site and folder edits in hosted mode change neither the hosted folder nor the own-server
    // host and user.
    Main->UploadPage().FTPEdit->setText("elsewhere");
    Main->UploadPage().FolderEdit->setText("sub");
    EXPECT_EQ(Main->Session.State().HostedFolder, "/");
    EXPECT_EQ(Main->Session.State().FtpHost, ownHost);
    EXPECT_EQ(Main->Session.State().FtpUser, ownUser);
}

TEST_F(UploadFlowTest, AccountComesFromTheEditsOfTheCurrentMode) {
    Open(false);
    Main->UploadPage().FTPEdit->setText("ftp.own.test");
    // The site edit wins over a site name set directly in the session.
    Main->Session.SetSiteName("stale");
    EXPECT_EQ(Main->GetFtpHost(), "ftp.own.test");
    EXPECT_EQ(Main->GetFtpUser(), "tester");
    EXPECT_EQ(Main->GetFtpPass(), "s3cret!");
    EXPECT_EQ(Main->GetFtpFolder(), "");
    // In hosted mode the host is derived from the user and starts with tester., and the user name
    // equals that host. The password still comes from the edit.
    ChangeAccounts(Main->Session, [](TUploadAccounts& a) { a.OwnServerMode = false; });
    EXPECT_TRUE(Main->GetFtpHost().startsWith("tester."));
    EXPECT_EQ(Main->GetFtpUser(), Main->GetFtpHost());
    EXPECT_EQ(Main->GetFtpPass(), "s3cret!");
}

} // namespace
