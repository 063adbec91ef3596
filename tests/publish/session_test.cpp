// The upload session with our client against a scripted FTP server that
// stages each fault, and against a real pyftpdlib server.

#include "FtpServers.h"
#include "JobRecorder.h"
#include "SshServer.h"

#include "core/SettingsStore.h"
#include "core/TextCatalogue.h"
#include "publish/UploadJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Random content makes a file that was shifted, cut short or mixed up with another compare unequal
// to what was sent.
QByteArray RandomBytes(int size) {
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// Each test starts from a new TUploadJob with the recorder View and the client tuning attached to
// it. Tests that loop over cases call SetUp again and replace View, so each pass has a new job and
// empty records.
class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Assigning the new job destroys the previous one, together with anything it still owned.
        Session = std::make_unique<TUploadJob>();
        View.Attach(*Session);
        // Tuning is reset before it is attached, so settings added by TuneFtp or TuneSftp in an
        // earlier pass do not carry over to the new job.
        Tuning = TClientTuning();
        Tuning.Attach(*Session);
        // Every FTP client waits only 300 ms at QUIT. This lets a server that never answers the
        // goodbye still end the test quickly.
        Tuning.Ftp.push_back([](TFtpClient& c) { c.QuitTimeoutMs = 300; });
    }
    // Writes the five files of a message "my message" and lists them.
    void MakeFiles(int bigSize = 300000) {
        // Index 0, the .mp3, is the big file. The order is also the order of the View.Files list.
        const QStringList ext = {".mp3", ".swf", ".htm", ".txt", "_email.htm"};
        for (int i = 0; i < ext.size(); ++i) {
            const QString path = Dir.path() + "/my_message" + ext[i];
            // The .mp3 gets bigSize bytes. The others get 100 + i * 37 bytes, which is 137, 174,
            // 211 and 248 bytes for i = 1 to 4.
            const QByteArray bytes = i == 0 ? RandomBytes(bigSize) : RandomBytes(100 + i * 37);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            // Contents is keyed by the bare file name, so it can be compared with the server's
            // Stored map or its files on disk.
            Contents.insert("my_message" + ext[i], bytes);
            View.Files << path;
        }
    }
    // Runs a job until it has finished and every connection is gone.
    void Run(quint16 port) {
        // Starts a job that must be accepted, then waits up to 20 s for the recorder to see it
        // close. It then allows 3 s for the job's connections to go, and checks that no local file
        // is left open and the job no longer runs.
        ASSERT_TRUE(Session->Start(View.Request(port)));
        ASSERT_TRUE(WaitFor([&] { return View.Closed > 0; }, 20000)) << Log();
        EXPECT_TRUE(WaitFor([&] { return Session->OpenConnections() == 0; }, 3000));
        EXPECT_FALSE(Session->Client()->FileOpen());
        EXPECT_FALSE(Session->Running());
    }
    // client settings for the next job
    void TuneFtp(std::function<void(TFtpClient&)> f) { Tuning.Ftp.push_back(std::move(f)); }
    void TuneSftp(std::function<void(TSftpClient&)> f) { Tuning.Sftp.push_back(std::move(f)); }
    std::string Log() const { return View.Log.join("\n").toStdString(); }
    // Turns each logged "> VERB args" line into VERB. For example, "> STOR .uploading
    // my_message.mp3" gives "STOR", and a bare "> PASS" still gives "PASS".
    QStringList Sent() const {
        QStringList out;
        for (const QString& l : View.Log)
            if (l.startsWith("> "))
                out << l.mid(2).section(' ', 0, 0);
        return out;
    }

    QTemporaryDir Dir;
    TJobRecorder View;
    TClientTuning Tuning;
    std::unique_ptr<TUploadJob> Session;
    QHash<QString, QByteArray> Contents;
};

// --- the job's own rules -------------------------------------------------------------

TEST_F(SessionTest, EachJobMakesOnlyTheClientItsProtocolNeedsAndEndsWithItsOutcome) {
    // Session->Client() is null until a job has run.
    EXPECT_EQ(Session->Client(), nullptr) << "no client before the first job";
    // With an empty host, every job ends at once with 11004, whether it uses FTP or SFTP.
    View.Host = ""; // a name with no address: each job fails at once, on loopback or nowhere
    View.KnownHostsFile = Dir.path() + "/known_hosts";
    // Going FTP, SFTP, FTP checks that a client of one protocol is replaced by the other in both
    // directions.
    for (const bool sftp : {false, true, false}) {
        SCOPED_TRACE(sftp ? "SFTP" : "FTP");
        View.Sftp = sftp;
        View.ClearRecord();
        Run(21);
        EXPECT_EQ(qobject_cast<TSftpClient*>(Session->Client()) != nullptr, sftp);
        EXPECT_EQ(qobject_cast<TFtpClient*>(Session->Client()) != nullptr, !sftp);
        // the last job's client goes once the next one has its own
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Session->findChildren<TTransferClient*>().size(), 1);
        EXPECT_EQ(View.Started, 1);
        ASSERT_EQ(View.Outcomes.size(), 1u);
        EXPECT_FALSE(View.Outcomes[0].Ok);
        EXPECT_EQ(View.Outcomes[0].Code, 11004);
        // The recorded error text is the same message that the outcome carries.
        EXPECT_EQ(View.Outcomes[0].Message.Text, View.ErrorTexts.value(0));
        EXPECT_FALSE(View.Outcomes[0].Message.Text.isEmpty());
    }
}

// --- scripted faults --------------------------------------------------------------

TFtpAction Say(const char* text) {
    // A reply action with fixed text and no data plan.
    return TFtpAction{TFtpAction::Reply, text};
}

// One scripted fault. Script receives the verb and how many times that verb has arrived, counting
// from 1, and returns nullopt to let the server answer as usual.
struct FaultCase {
    const char* Name;
    std::function<std::optional<TFtpAction>(const QString&, int)> Script;
    int Error;            // shown error code, 0 for none
    const char* LastSent; // the last command the session sent
};

TEST_F(SessionTest, FaultMatrixEndsEachSessionClosedWithItsCode) {
    // Builds a script that answers verb with a, every time when n is 0, or only the nth time
    // otherwise.
    const auto on = [](const char* verb, int n, TFtpAction a) {
        return [verb = QString(verb), n, a](const QString& v, int k) -> std::optional<TFtpAction> {
            if (v == verb && (n == 0 || k == n))
                return a;
            return std::nullopt;
        };
    };
    // 150 replies with a data plan: the data connection never comes, or the control or the data
    // connection is dropped while the file is on its way.
    TFtpAction noData = Say("150 go ahead");
    noData.DataPlan = TFtpAction::NoConnect;
    TFtpAction dropControl = Say("150 go ahead");
    dropControl.DataPlan = TFtpAction::DropControlMidFile;
    TFtpAction dropData = Say("150 go ahead");
    dropData.DataPlan = TFtpAction::DropDataMidFile;

    // Most cases end with QUIT. Where the control connection is gone or unusable (dropped
    // mid-file, garbage, disconnect at USER), the failing command is the last one sent. STOR
    // refused on its 2nd time means the first file went through, and the final three cases make
    // the rename into place fail in different ways.
    const std::vector<FaultCase> cases = {
        {"wrong password", on("PASS", 0, Say("530 Login incorrect.")), 530, "QUIT"},
        {"missing folder", on("CWD", 0, Say("550 No such directory.")), 550, "QUIT"},
        {"binary refused", on("TYPE", 0, Say("504 no")), 504, "QUIT"},
        {"PORT refused", on("PORT", 0, Say("501 PORT not allowed")), 501, "QUIT"},
        {"STOR refused 550", on("STOR", 2, Say("550 Permission denied.")), 550, "QUIT"},
        {"STOR refused 553", on("STOR", 1, Say("553 Bad file name.")), 553, "QUIT"},
        {"data connection never comes", on("STOR", 1, noData), 425, "QUIT"},
        {"control dropped in the middle of a file", on("STOR", 1, dropControl), 10053, "STOR"},
        {"data dropped in the middle of a file", on("STOR", 1, dropData), 426, "QUIT"},
        {"server busy", on("CWD", 0, Say("421 Too many users, try later.")), 421, "QUIT"},
        {"account asked for", on("PASS", 0, Say("332 Need account for login.")), 332, "QUIT"},
        {"garbage", on("TYPE", 0, TFtpAction{TFtpAction::Garbage, {}}), 500, "TYPE"},
        {"disconnect at login", on("USER", 0, TFtpAction{TFtpAction::Disconnect, {}}), 10053,
         "USER"},
        {"store without opening reply", on("STOR", 1, Say("226 what?")), 426, "QUIT"},
        {"QUIT refused", on("QUIT", 0, Say("500 no")), 500, "QUIT"},
        {"rename refused and the old file kept",
         [](const QString& v, int) -> std::optional<TFtpAction> {
             // RNTO is always refused and so is DELE of the old file. The job ends with the
             // rename's 553, not with the delete's 550.
             if (v == "RNTO")
                 return Say("553 Not allowed.");
             if (v == "DELE")
                 return Say("550 Permission denied.");
             return std::nullopt;
         },
         553, "QUIT"},
        {"rename refused again after the delete", on("RNTO", 0, Say("553 Not allowed.")), 553,
         "QUIT"},
        {"rename source lost", on("RNFR", 2, Say("550 No such file.")), 550, "QUIT"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The fixture is set up once for the whole loop, so each case rebuilds the job and clears
        // the previous case's records.
        SetUp();
        View = TJobRecorder();
        // A 500 ms data wait lets the never-connecting data case end quickly with 425.
        TuneFtp([](TFtpClient& c) { c.DataTimeoutMs = 500; });
        // A 2,000,000-byte .mp3 keeps data flowing long enough for the mid-file drops to land.
        MakeFiles(2'000'000);
        TScriptedFtpServer server;
        server.Script = c.Script;
        Run(server.Port());
        // Each failing job shows exactly one error code.
        ASSERT_EQ(View.Errors, std::vector<int>({c.Error})) << Log();
        EXPECT_FALSE(View.Ok);
        EXPECT_EQ(View.Completed, 0);
        // value() on an empty list gives an empty string instead of failing when nothing was sent.
        EXPECT_EQ(Sent().value(Sent().size() - 1), c.LastSent) << Log();
        // The scripted server's side must close too, not only the client's.
        EXPECT_TRUE(WaitFor([&] { return server.OpenConnections() == 0; }, 3000));
    }
}

// The same kinds of faults with passive mode on. In every case no PORT command may be sent.
TEST_F(SessionTest, PassiveModeFaultsOnTheDataConnection) {
    const auto on = [](const char* verb, int n, TFtpAction a) {
        return [verb = QString(verb), n, a](const QString& v, int k) -> std::optional<TFtpAction> {
            if (v == verb && (n == 0 || k == n))
                return a;
            return std::nullopt;
        };
    };
    TFtpAction dropControl = Say("150 go ahead");
    dropControl.DataPlan = TFtpAction::DropControlMidFile;
    TFtpAction dropData = Say("150 go ahead");
    dropData.DataPlan = TFtpAction::DropDataMidFile;
    // With EPSV and PASV both refused, the job ends with PASV's 502, the second refusal.
    const auto bothRefused = [](const QString& v, int) -> std::optional<TFtpAction> {
        if (v == "EPSV")
            return Say("500 EPSV not understood");
        if (v == "PASV")
            return Say("502 no passive mode here");
        return std::nullopt;
    };
    // The 229 reply names port 1, where nothing listens, so opening the data connection fails with
    // 425.
    const std::vector<FaultCase> cases = {
        {"STOR refused", on("STOR", 2, Say("550 Permission denied.")), 550, "QUIT"},
        {"passive port that nobody serves",
         on("EPSV", 1, Say("229 Entering Extended Passive Mode (|||1|)")), 425, "QUIT"},
        {"control dropped in the middle of a file", on("STOR", 1, dropControl), 10053, "STOR"},
        {"data dropped in the middle of a file", on("STOR", 1, dropData), 426, "QUIT"},
        {"no passive mode at all", bothRefused, 502, "QUIT"},
        {"PASV reply without an address",
         [](const QString& v, int) -> std::optional<TFtpAction> {
             // A 227 reply with no address numbers in it ends the job with 500.
             if (v == "EPSV")
                 return Say("500 no");
             if (v == "PASV")
                 return Say("227 passive, guess where");
             return std::nullopt;
         },
         500, "QUIT"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        View = TJobRecorder();
        View.Passive = true;
        MakeFiles(2'000'000);
        TScriptedFtpServer server;
        server.Script = c.Script;
        Run(server.Port());
        ASSERT_EQ(View.Errors, std::vector<int>({c.Error})) << Log();
        EXPECT_FALSE(View.Ok);
        EXPECT_EQ(Sent().value(Sent().size() - 1), c.LastSent) << Log();
        EXPECT_TRUE(View.Log.filter("> PORT").isEmpty());
        EXPECT_TRUE(WaitFor([&] { return server.OpenConnections() == 0; }, 3000));
    }
}

// EPSV is refused once, and PASV is then used for all five files: one EPSV and five PASV commands.
// The 227 replies name addresses other than the server's, yet all five files arrive intact at the
// scripted server.
TEST_F(SessionTest, PassiveFallsBackToPasvOnceAndAlwaysConnectsToTheServer) {
    // whatever address PASV names, the data goes to the server we talk to
    for (const char* named : {"10,1,2,3",      // the server's own address behind its router
                              "203,0,113,9"}) { // someone else's: a bounce
        SCOPED_TRACE(named);
        SetUp();
        View = TJobRecorder();
        MakeFiles();
        View.Passive = true;
        // A 3 s data wait gives the five transfers time to finish.
        TuneFtp([](TFtpClient& c) { c.DataTimeoutMs = 3000; });
        TScriptedFtpServer server;
        server.PasvHost = named;
        server.Script = [](const QString& v, int) -> std::optional<TFtpAction> {
            if (v == "EPSV")
                return Say("502 EPSV not implemented");
            return std::nullopt;
        };
        Run(server.Port());
        EXPECT_TRUE(View.Errors.empty()) << Log();
        EXPECT_EQ(server.Commands.filter("EPSV").size(), 1);
        EXPECT_EQ(server.Commands.filter("PASV").size(), 5);
        EXPECT_EQ(server.Stored.size(), 5);
        for (auto it = Contents.begin(); it != Contents.end(); ++it)
            EXPECT_TRUE(server.Stored.value(it.key()) == it.value()) << it.key().toStdString();
    }
}

// A 4xx reply is shown on the message line exactly as logged, with its "< " prefix.
TEST_F(SessionTest, ErrorRepliesOfClassFourAndFiveReachTheMessageLine) {
    MakeFiles();
    TScriptedFtpServer server;
    server.Script = [](const QString& v, int) -> std::optional<TFtpAction> {
        if (v == "CWD")
            return Say("450 folder busy");
        return std::nullopt;
    };
    Run(server.Port());
    EXPECT_EQ(View.ServerMessages, QStringList({"< 450 folder busy"}));
}

TEST_F(SessionTest, HostsThatCannotBeReachedGiveTheirSocketNumbers) {
    // a port nobody listens on: bound, then released
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 closedPort = probe.serverPort();
    probe.close();
    struct Case {
        QString Host;
        int Error;
    } cases[] = {{"127.0.0.1", 10061}, {"no-such-host.invalid", 11004}, {"", 11004}};
    for (const Case& c : cases) {
        SetUp();
        View = TJobRecorder();
        View.Host = c.Host;
        MakeFiles();
        Run(closedPort);
        EXPECT_EQ(View.Errors, std::vector<int>({c.Error})) << c.Host.toStdString();
        EXPECT_TRUE(View.Log.isEmpty());
    }
}

// A greeting line that never ends must trip the parser's line limit and end the job with 500.
TEST_F(SessionTest, EndlessReplyLineIsAControlFailure) {
    MakeFiles();
    TScriptedFtpServer server;
    server.Greeting = TFtpAction{TFtpAction::Endless, {}};
    Run(server.Port());
    EXPECT_EQ(View.Errors, std::vector<int>({500}));
}

// The .htm, third in the list, is deleted after the files were written. The first two are stored,
// no STOR is sent for the missing one, and the job ends with 426.
TEST_F(SessionTest, LocalFileRemovedAfterValidationFailsWith426AndSendsNothingForIt) {
    MakeFiles();
    QFile::remove(View.Files[2]);
    TScriptedFtpServer server;
    Run(server.Port());
    EXPECT_EQ(View.Errors, std::vector<int>({426}));
    // The last file start is the missing file's, with the size shown as 0.
    EXPECT_EQ(View.FileStarts.back().second, 0); // its size shows as 0
    EXPECT_EQ(server.Stored.keys().size(), 2);
    EXPECT_EQ(server.Commands.filter("STOR").size(), 2);
}

// The server never answers PASS or QUIT. The job has no time limit of its own: after 300 ms it is
// still open. Cancel closes it right away with no error. QUIT is still sent, and the unanswered
// connection is closed on both sides.
TEST_F(SessionTest, SilentServerWaitsUntilCancel) {
    MakeFiles();
    TScriptedFtpServer server;
    server.Script = [](const QString& v, int) -> std::optional<TFtpAction> {
        if (v == "PASS" || v == "QUIT")
            return TFtpAction{TFtpAction::Silence, {}};
        return std::nullopt;
    };
    ASSERT_TRUE(Session->Start(View.Request(server.Port())));
    ASSERT_TRUE(WaitFor([&] { return server.Commands.contains("PASS s3cret!"); }));
    // no time limit of the session's own
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(View.Closed, 0);
    Session->Cancel();
    EXPECT_EQ(View.Closed, 1);
    EXPECT_TRUE(View.Errors.empty());
    EXPECT_TRUE(WaitFor([&] { return server.Commands.contains("QUIT"); }));
    // the goodbye never comes: the connection is closed anyway
    EXPECT_TRUE(WaitFor([&] { return Session->OpenConnections() == 0; }, 3000));
    EXPECT_TRUE(WaitFor([&] { return server.OpenConnections() == 0; }, 3000));
}

// The third STOR gets 150, but its data connection never comes. Cancelling then ends the job
// without an error and without success, since two of five files stored is not an upload. QUIT is
// the last command, and no local file stays open.
TEST_F(SessionTest, CancelDuringTheThirdStoreLeavesTheUploadUnfinished) {
    MakeFiles();
    TScriptedFtpServer server;
    server.Script = [](const QString& v, int n) -> std::optional<TFtpAction> {
        if (v == "STOR" && n == 3) {
            TFtpAction stall = Say("150 go ahead");
            stall.DataPlan = TFtpAction::NoConnect;
            return stall;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(Session->Start(View.Request(server.Port())));
    ASSERT_TRUE(WaitFor([&] { return server.Commands.filter("STOR").size() == 3; }));
    WaitFor([] { return false; }, 100);
    Session->Cancel();
    EXPECT_EQ(View.Closed, 1);
    EXPECT_TRUE(View.Errors.empty());
    EXPECT_FALSE(View.Ok); // two of five stored is no upload
    EXPECT_TRUE(WaitFor([&] { return server.Commands.last() == "QUIT"; }));
    EXPECT_TRUE(WaitFor([&] { return Session->OpenConnections() == 0; }, 3000));
    EXPECT_FALSE(Session->Client()->FileOpen());
    // late replies of the dropped store drive nothing
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(View.Completed, 0);
}

// Multi-line replies use bare LF. USER is answered 230, so the login needs no PASS and none is
// sent. All five files are still stored.
TEST_F(SessionTest, MultiLineRepliesBareLineFeedsAndALoginWithoutPassword) {
    MakeFiles();
    TScriptedFtpServer server;
    TFtpAction greeting = Say("220-Welcome\n220-to the test\n220 ready");
    greeting.BareLF = true;
    server.Greeting = greeting;
    server.Script = [](const QString& v, int) -> std::optional<TFtpAction> {
        if (v == "USER") {
            TFtpAction a = Say("230-no password needed\n230 in");
            a.BareLF = true;
            return a;
        }
        return std::nullopt;
    };
    Run(server.Port());
    EXPECT_TRUE(View.Errors.empty()) << Log();
    EXPECT_EQ(View.Completed, 1);
    EXPECT_TRUE(server.Commands.filter("PASS").isEmpty());
    EXPECT_EQ(server.Stored.size(), 5);
}

// A folder name carrying CR LF ends the job with 501, and the DELE hidden in it never reaches the
// server as a command.
TEST_F(SessionTest, LineEndsInNamesNeverReachTheServerAsCommands) {
    MakeFiles();
    View.Folder = "voice\r\nDELE index.htm";
    TScriptedFtpServer server;
    Run(server.Port());
    EXPECT_EQ(View.Errors, std::vector<int>({501}));
    EXPECT_TRUE(server.Commands.filter("DELE").isEmpty());
}

// With no files the job still logs in, enters the folder, sets the type and quits, and it counts
// as completed.
TEST_F(SessionTest, EmptyListLogsInAndQuits) {
    TScriptedFtpServer server;
    Run(server.Port());
    EXPECT_EQ(View.Completed, 1);
    EXPECT_EQ(Sent(), QStringList({"USER", "PASS", "CWD", "TYPE", "QUIT"}));
}

// Each level of the folder gets its own MKD, from the shortest prefix up, and then one CWD to the
// folder as typed. A leading slash stays in each MKD and a trailing one only in the CWD. "/" and
// "" both become a lone "CWD /".
TEST_F(SessionTest, TheFolderIsMadeLevelByLevelOnTheOneConnection) {
    const struct {
        const char* Folder;
        QStringList Exchange; // after the login, up to TYPE I
    } cases[] = {
        {"voice", {"MKD voice", "CWD voice", "TYPE I"}},
        {"site/voice/2026",
         {"MKD site", "MKD site/voice", "MKD site/voice/2026", "CWD site/voice/2026", "TYPE I"}},
        {"/voice/2026/", {"MKD /voice", "MKD /voice/2026", "CWD /voice/2026/", "TYPE I"}},
        {"/", {"CWD /", "TYPE I"}},
        {"", {"CWD /", "TYPE I"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folder);
        SetUp();
        View = TJobRecorder();
        MakeFiles();
        View.Folder = c.Folder;
        TScriptedFtpServer server;
        // existing levels: their MKD fails, which is no failure
        server.Script = [](const QString& v, int n) -> std::optional<TFtpAction> {
            if (v == "MKD" && n == 1)
                return Say("550 File exists");
            return std::nullopt;
        };
        Run(server.Port());
        EXPECT_TRUE(View.Errors.empty()) << Log();
        EXPECT_EQ(View.Completed, 1);
        EXPECT_TRUE(View.Ok);
        // the ignored refusal stays in the log; the message line is the upload's
        EXPECT_TRUE(View.ServerMessages.isEmpty()) << View.ServerMessages.join('\n').toStdString();
        // Only where an MKD was sent does the refusal appear in the log.
        if (c.Exchange.first().startsWith("MKD")) {
            EXPECT_TRUE(View.Log.contains("< 550 File exists"));
        }
        // The slice skips USER and PASS, so it must match the exchange from the first MKD or CWD
        // up to TYPE I.
        EXPECT_EQ(server.Commands.mid(2, c.Exchange.size()), c.Exchange);
        EXPECT_EQ(server.Commands.filter("USER").size(), 1) << "one login per upload";
        for (const QString& command : c.Exchange)
            EXPECT_TRUE(View.Log.contains("> " + command)) << "the log shows " << command.toStdString();
    }
}

// Every MKD and the CWD are refused. The MKD refusals are passed over, and the CWD's 550 ends the
// job, with its text on the message line and nothing stored.
TEST_F(SessionTest, AFolderThatCannotBeEnteredEndsWithTheFolderMessage) {
    MakeFiles();
    View.Folder = "a/b";
    TScriptedFtpServer server;
    server.Script = [](const QString& v, int) -> std::optional<TFtpAction> {
        if (v == "MKD")
            return Say("550 Permission denied");
        if (v == "CWD")
            return Say("550 No such directory");
        return std::nullopt;
    };
    Run(server.Port());
    EXPECT_EQ(View.Errors, std::vector<int>({550}));
    EXPECT_EQ(View.ServerMessages, QStringList({"< 550 No such directory"}));
    EXPECT_FALSE(View.Ok);
    EXPECT_TRUE(server.Stored.isEmpty());
    // Two MKDs, for a and for a/b, then the CWD and straight to QUIT, with no TYPE.
    EXPECT_EQ(Sent(), QStringList({"USER", "PASS", "MKD", "MKD", "CWD", "QUIT"}));
}

// --- the real server --------------------------------------------------------------

class RealServerTest : public SessionTest {
  protected:
    // A pyftpdlib server that cannot start skips the test body.
    void SetUp() override {
        SessionTest::SetUp();
        if (!Server.Start())
            GTEST_SKIP() << Server.Error.toStdString();
    }
    TPyFtpServer Server;
};

// Five files, the .mp3 being 3,000,000 bytes, go to a real server in active mode. Each is stored
// under a temporary name and then renamed into place.
TEST_F(RealServerTest, FiveFilesArriveByteIdenticalInOrder) {
    MakeFiles(3'000'000);
    Run(Server.Port());
    ASSERT_TRUE(View.Errors.empty()) << Log();
    EXPECT_EQ(View.Completed, 1);
    EXPECT_TRUE(View.Ok);
    for (auto it = Contents.begin(); it != Contents.end(); ++it) {
        QFile f(Server.Root() + it.key());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << it.key().toStdString();
        EXPECT_TRUE(f.readAll() == it.value()) << it.key().toStdString();
    }
    // the exchange: log in, CWD, TYPE I, per file in order PORT, STOR under
    // a temporary name and its rename into place, QUIT
    QStringList expected = {"USER", "PASS", "CWD", "TYPE"};
    for (int i = 0; i < 5; ++i)
        expected << "PORT"
                 << "STOR"
                 << "RNFR"
                 << "RNTO";
    expected << "QUIT";
    EXPECT_EQ(Sent(), expected);
    QStringList stores, renames;
    for (const char* ext : {".mp3", ".swf", ".htm", ".txt", "_email.htm"}) {
        stores << QString("> STOR .uploading my_message") + ext;
        renames << QString("> RNFR .uploading my_message") + ext
                << QString("> RNTO my_message") + ext;
    }
    EXPECT_EQ(View.Log.filter("> STOR "), stores);
    EXPECT_EQ(View.Log.filter(QRegularExpression("^> RN")), renames);
    // nothing is left under a temporary name
    EXPECT_EQ(QDir(Server.Root()).entryList(QDir::Files | QDir::Hidden).size(), 5);
    EXPECT_TRUE(View.Log.contains("> USER tester"));
    EXPECT_TRUE(View.Log.contains("> PASS"));
    // The password never appears in the log; PASS shows without its argument.
    EXPECT_FALSE(View.Log.join("\n").contains("s3cret!"));
    EXPECT_TRUE(View.Log.filter("> PORT 127,0,0,1,").size() == 5);
    // With no folder given, the only CWD is to "/".
    EXPECT_EQ(View.Log.filter("> CWD"), QStringList({"> CWD /"}));
    EXPECT_EQ(View.Statuses, QStringList({"Uploading Files."}));
    // progress restarts at 0 for each file and ends at its size
    ASSERT_EQ(View.FileStarts.size(), 5u);
    EXPECT_EQ(View.FileStarts[0].second, 3'000'000);
    EXPECT_TRUE(View.ProgressTexts.contains("Processed 3000000 of 3000000"));
    // Progress shows 0 exactly five times, once at the start of each file.
    EXPECT_EQ(std::count(View.Progress.begin(), View.Progress.end(), 0), 5);
}

// The server is told to refuse a rename onto an existing file, and old files are put in place
// first. On the 550 the client deletes the old file and renames again. Every file ends with its
// new content, no temporary file is left, and nothing reaches the message line.
TEST_F(SessionTest, AServerThatWillNotRenameOverAFileStillEndsWithTheNewOne) {
    TPyFtpServer server;
    server.Options = {"--no-rename-over"};
    if (!server.Start())
        GTEST_SKIP() << server.Error.toStdString();
    MakeFiles();
    for (auto it = Contents.begin(); it != Contents.end(); ++it) {
        QFile old(server.Root() + it.key());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the take published before");
    }
    Run(server.Port());
    ASSERT_TRUE(View.Errors.empty()) << Log();
    EXPECT_TRUE(View.Ok);
    for (auto it = Contents.begin(); it != Contents.end(); ++it) {
        QFile f(server.Root() + it.key());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << it.key().toStdString();
        EXPECT_TRUE(f.readAll() == it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(QDir(server.Root()).entryList(QDir::Files | QDir::Hidden).size(), 5);
    // the log says why the old file was deleted; the refusal is no failure
    const QString said = "< the server will not rename over my_message.mp3: deleting the old "
                         "one, then renaming again";
    const qsizetype at = View.Log.indexOf(said);
    // The match must be at index 1 or later, because the window checked below starts one line
    // before it, at the 550.
    ASSERT_GE(at, 1) << Log();
    EXPECT_EQ(
        View.Log.mid(at - 1, 6),
        QStringList({"< 550 File exists.", said, "> DELE my_message.mp3", "< 250 File removed.",
                     "> RNFR .uploading my_message.mp3", "< 350 Ready for destination name."}));
    // One DELE per file, since all five old files were there.
    EXPECT_EQ(View.Log.filter("> DELE").size(), 5);
    EXPECT_TRUE(View.ServerMessages.isEmpty()) << View.ServerMessages.join('\n').toStdString();
}

// The first RNTO is refused, and the job is cancelled as the DELE arrives. After the DELE the job
// still sends RNFR and RNTO before QUIT, so the new .mp3 goes live instead of leaving nothing
// under its name. It still counts neither as done nor as a success.
TEST_F(SessionTest, CancelAfterTheOldFileWasDeletedStillPutsTheNewOneInPlace) {
    MakeFiles();
    TScriptedFtpServer server;
    // Captures by reference so that the script can reach Session and cancel from the server's
    // handling of DELE.
    server.Script = [&](const QString& v, int n) -> std::optional<TFtpAction> {
        if (v == "RNTO" && n == 1)
            return Say("550 File exists.");
        if (v == "DELE")
            Session->Cancel(); // before the server has answered the delete
        return std::nullopt;
    };
    ASSERT_TRUE(Session->Start(View.Request(server.Port())));
    ASSERT_TRUE(WaitFor([&] { return server.Commands.contains("QUIT"); })) << Log();
    EXPECT_EQ(View.Closed, 1);
    EXPECT_TRUE(View.Errors.empty());
    EXPECT_FALSE(View.Ok);
    EXPECT_EQ(server.Commands.mid(server.Commands.indexOf("DELE my_message.mp3")),
              QStringList({"DELE my_message.mp3", "RNFR .uploading my_message.mp3",
                           "RNTO my_message.mp3", "QUIT"}));
    EXPECT_TRUE(server.Stored.value("my_message.mp3") == Contents.value("my_message.mp3"));
    EXPECT_TRUE(WaitFor([&] { return Session->OpenConnections() == 0; }, 3000));
    EXPECT_EQ(View.Completed, 0);
}

// Passive mode against the real server uses EPSV for each of the five files and never PORT.
TEST_F(RealServerTest, PassiveModeSendsTheFiveFilesByteIdentical) {
    View.Passive = true;
    MakeFiles(3'000'000);
    Run(Server.Port());
    ASSERT_TRUE(View.Errors.empty()) << Log();
    EXPECT_EQ(View.Completed, 1);
    for (auto it = Contents.begin(); it != Contents.end(); ++it) {
        QFile f(Server.Root() + it.key());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << it.key().toStdString();
        EXPECT_TRUE(f.readAll() == it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(View.Log.filter("> EPSV").size(), 5);
    EXPECT_TRUE(View.Log.filter("> PORT").isEmpty());
    EXPECT_FALSE(View.Log.join("\n").contains("s3cret!"));
}

// A server shared with shell users: the account logs into a home folder
// below the server's root and may write only there.
TEST_F(SessionTest, FoldersAreMadeWhereTheLoginFolderIsOnAServerThatIsNotChrooted) {
    // The account logs into home/tester below the server's root. A relative folder is made under
    // that login folder, and an absolute one is taken from the root as written. "/voice" would lie
    // outside the account, so it fails with 550 and nothing is made at the root.
    TPyFtpServer server;
    server.Options = {"--home", "home/tester"};
    if (!server.Start())
        GTEST_SKIP() << server.Error.toStdString();
    const QString home = server.Root() + "home/tester/";
    const struct {
        QString Folder;
        // An empty Arrives marks a case where the upload must fail.
        QString Arrives; // where the files land, "" when the upload must fail
    } cases[] = {
        {"site/voice/2026", home + "site/voice/2026/"},
        {"site/voice/2026", home + "site/voice/2026/"}, // again: every level exists
        {"voice", home + "voice/"},
        {"/home/tester/abs/olute", home + "abs/olute/"}, // from the root, as written
        {"/voice", ""},                                 // the root is not the account's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folder.toStdString());
        SetUp();
        View = TJobRecorder();
        View.Folder = c.Folder;
        MakeFiles();
        Run(server.Port());
        EXPECT_EQ(View.Log.filter("> USER").size(), 1) << "one login per upload";
        if (c.Arrives.isEmpty()) {
            EXPECT_EQ(View.Errors, std::vector<int>({550})) << Log();
            EXPECT_FALSE(View.Ok);
            EXPECT_FALSE(QFileInfo::exists(server.Root() + "voice"));
            continue;
        }
        ASSERT_TRUE(View.Errors.empty()) << Log();
        EXPECT_TRUE(View.Ok);
        for (auto it = Contents.begin(); it != Contents.end(); ++it) {
            QFile f(c.Arrives + it.key());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << (c.Arrives + it.key()).toStdString();
            EXPECT_TRUE(f.readAll() == it.value()) << it.key().toStdString();
        }
    }
}

TEST_F(SessionTest, AnIpv6ServerWithItsPortInTheSiteName) {
    for (bool passive : {false, true}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        TPyFtpServer server;
        server.Options = {"--ipv6"};
        // A skip inside the loop ends the whole test.
        if (!server.Start())
            GTEST_SKIP() << server.Error.toStdString();
        SetUp();
        View = TJobRecorder();
        View.Passive = passive;
        // The site name carries the port, and the 21 passed to Run must lose to it.
        View.Host = QString("[::1]:%1").arg(server.Port());
        MakeFiles();
        Run(21); // the site name's port wins over the default
        ASSERT_TRUE(View.Errors.empty()) << Log();
        for (auto it = Contents.begin(); it != Contents.end(); ++it) {
            QFile f(server.Root() + it.key());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << it.key().toStdString();
            EXPECT_TRUE(f.readAll() == it.value());
        }
        // Over IPv6, active mode uses EPRT and passive mode uses EPSV, once per file.
        EXPECT_EQ(View.Log.filter(passive ? "> EPSV" : "> EPRT").size(), 5);
    }
}

// A wrong password against the real server gives 530 and a single server message, and no file is
// stored.
TEST_F(RealServerTest, WrongPasswordIsRefusedWithTheAuthenticationCode) {
    View.Pass = "wrong";
    MakeFiles();
    Run(Server.Port());
    EXPECT_EQ(View.Errors, std::vector<int>({530}));
    EXPECT_FALSE(View.Ok);
    EXPECT_EQ(View.ServerMessages.size(), 1);
    EXPECT_TRUE(QDir(Server.Root()).entryList(QDir::Files).isEmpty());
}

// --- SFTP against a real OpenSSH server ---------------------------------------------

class SftpTest : public SessionTest {
  protected:
    // Starts OpenSSH, or skips the test, then prepares a job with the server already known.
    void SetUp() override {
        SessionTest::SetUp();
        if (!Server.Start())
            GTEST_SKIP() << Server.Error.toStdString();
        Prepare();
    }
    // a fresh session, with the server already known
    void Prepare(bool known = true) {
        // Prepare rebuilds the job, the recorder and the tuning. It removes any known_hosts file
        // and, when known is true, writes the server's line into it. SshDir points at a folder the
        // fixture never fills, so the login is by password.
        SessionTest::SetUp();
        View = TJobRecorder();
        View.Sftp = true;
        View.User = TSshServer::User;
        View.Pass = TSshServer::Password;
        KnownHosts = Files.path() + "/known_hosts";
        QFile::remove(KnownHosts);
        if (known)
            WriteKnownHosts(Server.KnownHostsLine() + "\n");
        View.KnownHostsFile = KnownHosts;
        TuneSftp([this](TSftpClient& c) { c.SshDir = Files.path() + "/no-keys"; });
    }
    void WriteKnownHosts(const QString& text) {
        QFile f(KnownHosts);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    QByteArray ReadKnownHosts() const {
        QFile f(KnownHosts);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void ExpectArrivedIn(const QString& folder) {
        for (auto it = Contents.begin(); it != Contents.end(); ++it) {
            QFile f(folder + it.key());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << (folder + it.key()).toStdString();
            EXPECT_TRUE(f.readAll() == it.value()) << it.key().toStdString();
        }
    }
    // Anything at all in the home folder, files or folders, counts as something that was sent.
    QStringList HomeEntries() const {
        return QDir(Server.Home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    TSshServer Server;
    QTemporaryDir Files;
    QString KnownHosts;
};

// A three-level folder is made level by level and entered. Each file is put under its temporary
// name and renamed into place, and the password stays out of the log.
TEST_F(SftpTest, FiveFilesArriveWholeInANestedNewFolder) {
    View.Folder = "site/voice/2026";
    MakeFiles(3'000'000);
    Run(Server.Port());
    ASSERT_TRUE(View.Errors.empty()) << Log();
    EXPECT_EQ(View.Completed, 1);
    EXPECT_TRUE(View.Ok);
    ExpectArrivedIn(Server.Home() + "site/voice/2026/");
    for (const char* line :
         {"> mkdir site", "> mkdir site/voice", "> mkdir site/voice/2026", "> cd site/voice/2026",
          "> put .uploading my_message.mp3", "> rename .uploading my_message.mp3 my_message.mp3",
          "> put .uploading my_message_email.htm"})
        EXPECT_TRUE(View.Log.contains(line)) << line << "\n" << Log();
    EXPECT_FALSE(View.Log.join("\n").contains(TSshServer::Password));
    // progress per block of the big file, up to its size
    EXPECT_GT(View.Progress.size(), 5u);
    EXPECT_EQ(View.FileStarts[0].second, 3'000'000);
    EXPECT_TRUE(std::find(View.Progress.begin(), View.Progress.end(), 3'000'000) !=
                View.Progress.end());
}

TEST_F(SftpTest, AKeyLogsInWhenThePasswordIsEmptyAndAWrongPasswordIsRefused) {
    // A new key is authorised, and SshDir is pointed at it. With an empty password the job logs in
    // by key.
    ASSERT_TRUE(Server.AuthorizeNewKey(Files.path() + "/keys"));
    TuneSftp([this](TSftpClient& c) { c.SshDir = Files.path() + "/keys"; });
    View.Pass.clear();
    MakeFiles();
    Run(Server.Port());
    ASSERT_TRUE(View.Errors.empty()) << Log();
    ExpectArrivedIn(Server.Home());
    EXPECT_TRUE(View.Log.contains("> login (key)"));

    // Prepare points SshDir back at the empty folder, so the wrong password is tried without the
    // key.
    Prepare();
    View.Pass = "wrong";
    MakeFiles();
    Run(Server.Port());
    EXPECT_EQ(View.Errors, std::vector<int>({530}));
    // in SFTP's own words, not FTP's
    const QString text = View.ErrorTexts.value(0);
    EXPECT_TRUE(text.startsWith("530 - Error: Authentication error - The SFTP server refused"))
        << text.toStdString();
    // The 530 text speaks of the SFTP server and does not use the FTP login wording.
    EXPECT_FALSE(text.contains("exact FTP login")) << text.toStdString();
    EXPECT_FALSE(View.Ok);
}

// The question joins "[host]:port", the key type and the fingerprint with "|". Answering no sends
// nothing: no login and no error, and nothing is recorded. Answering yes records the key in
// OpenSSH's "[host]:port type base64" form, and the upload goes on. Once the key is known, no
// question is asked.
TEST_F(SftpTest, AnUnknownServerIsAskedAboutAndRecordedOnlyOnYes) {
    const QString question = QString("[127.0.0.1]:%1|ssh-ed25519|%2")
                                 .arg(Server.Port())
                                 .arg(Server.Fingerprint());
    ASSERT_TRUE(Server.Fingerprint().startsWith("SHA256:"));
    // No: nothing sent, nothing recorded, nothing to apologise for
    Prepare(false);
    MakeFiles();
    Run(Server.Port());
    EXPECT_EQ(View.KeyQuestions, QStringList{question});
    EXPECT_TRUE(View.Errors.empty());
    EXPECT_EQ(View.Completed, 0);
    EXPECT_FALSE(View.Ok);
    EXPECT_TRUE(HomeEntries().isEmpty());
    EXPECT_TRUE(ReadKnownHosts().isEmpty());
    EXPECT_TRUE(View.Log.filter("> login").isEmpty()) << "no password went out";

    // Yes: recorded as OpenSSH writes it, and the upload goes on
    Prepare(false);
    View.TrustKeys = true;
    MakeFiles();
    Run(Server.Port());
    EXPECT_EQ(View.KeyQuestions, QStringList{question});
    ASSERT_TRUE(View.Errors.empty()) << Log();
    ExpectArrivedIn(Server.Home());
    EXPECT_TRUE(ReadKnownHosts().startsWith(QString("[127.0.0.1]:%1 ssh-ed25519 AAAA")
                                                .arg(Server.Port())
                                                .toUtf8()))
        << ReadKnownHosts().toStdString();

    // known now: no question
    Prepare(false);
    // The record is written by hand here, which matches what Prepare(true) would write.
    WriteKnownHosts(Server.KnownHostsLine() + "\n");
    MakeFiles();
    Run(Server.Port());
    EXPECT_TRUE(View.KeyQuestions.isEmpty());
    EXPECT_TRUE(View.Errors.empty()) << Log();
}

// The known_hosts file lies in a folder that does not exist yet. The upload makes that folder with
// no group or other permissions, and with owner execute so the folder can be entered. A settings
// store writing there afterwards must leave it so.
TEST_F(SftpTest, TheFolderOfANewKnownHostsFileIsTheOwnersAlone) {
    // the first-ever upload makes the configuration folder, before the store does
    Prepare(false);
    const QString config = Files.path() + "/config/Vantrel Software";
    KnownHosts = config + "/Murmelo.net.known_hosts";
    View.KnownHostsFile = KnownHosts;
    View.TrustKeys = true;
    MakeFiles();
    Run(Server.Port());
    ASSERT_TRUE(View.Errors.empty()) << Log();
    ASSERT_TRUE(QFile::exists(KnownHosts));
    const auto ownerOnly = [&] {
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        const QFileDevice::Permissions p = QFileInfo(config).permissions();
        return (p & others) == 0 && (p & QFileDevice::ExeOwner);
    };
    EXPECT_TRUE(ownerOnly());
    // the store then writes into the same folder and leaves it so
    TSettingsStore store(config + "/Murmelo.net.reg");
    store.WriteString("Settings", "FTP", "127.0.0.1");
    EXPECT_EQ(store.ReadString("Settings", "FTP", {}), "127.0.0.1");
    EXPECT_TRUE(ownerOnly());
}

TEST_F(SftpTest, AChangedKeyEndsTheUploadWithBothFingerprintsAndIsNeverReplaced) {
    // A second server with another key. Its known_hosts line, moved to the real server's port, is
    // a recorded key that does not match.
    TSshServer impostor; // the same address, another key
    ASSERT_TRUE(impostor.Start());
    Prepare(false);
    const QString recorded = QString(impostor.KnownHostsLine())
                                 .replace(QString(":%1 ").arg(impostor.Port()),
                                          QString(":%1 ").arg(Server.Port())) +
                             "\n";
    WriteKnownHosts(recorded);
    // Acceptance is on, yet a changed key must end the job without being asked about.
    View.TrustKeys = true; // never asked: a changed key is no question
    MakeFiles();
    Run(Server.Port());
    ASSERT_EQ(View.Errors, std::vector<int>({SshError::HostKeyChanged}));
    const QString text = View.ErrorTexts.value(0);
    EXPECT_TRUE(text.startsWith("WARNING: the identity of the server")) << text.toStdString();
    EXPECT_TRUE(text.contains(impostor.Fingerprint())) << text.toStdString();
    EXPECT_TRUE(text.contains(Server.Fingerprint())) << text.toStdString();
    EXPECT_TRUE(text.contains(KnownHosts)) << text.toStdString();
    EXPECT_TRUE(View.KeyQuestions.isEmpty());
    // The record is left byte for byte as it was.
    EXPECT_EQ(ReadKnownHosts(), recorded.toUtf8());
    EXPECT_TRUE(HomeEntries().isEmpty());
    EXPECT_FALSE(View.Ok);
}

// A 40 MB file sent in 32 KiB blocks is cancelled once some progress shows. Cancel closes the job
// at once, with no error and no success. The temporary file holds less than the whole, and nothing
// appears under the live name.
TEST_F(SftpTest, CancelMidFileClosesTheSessionAndTheUploadDoesNotCount) {
    MakeFiles(40'000'000);
    TuneSftp([](TSftpClient& c) { c.BlockSize = 32 * 1024; });
    ASSERT_TRUE(Session->Start(View.Request(Server.Port())));
    ASSERT_TRUE(WaitFor([&] { return !View.Progress.empty() && View.Progress.back() > 0; }, 20000))
        << Log();
    Session->Cancel();
    EXPECT_EQ(View.Closed, 1);
    EXPECT_FALSE(View.Ok);
    EXPECT_FALSE(Session->Running());
    EXPECT_TRUE(WaitFor([&] { return Session->OpenConnections() == 0; }, 3000));
    EXPECT_FALSE(Session->Client()->FileOpen());
    const qint64 arrived = QFileInfo(Server.Home() + ".uploading my_message.mp3").size();
    EXPECT_LT(arrived, 40'000'000);
    EXPECT_FALSE(QFileInfo::exists(Server.Home() + "my_message.mp3")) << "nothing went live";
    EXPECT_TRUE(View.Errors.empty());
}

// Port 1 on loopback gives 10061 and an empty host gives 11004. The 22 passed to Run loses to a
// port given in the site name.
TEST_F(SftpTest, UnreachableAndUnknownHostsGetTheConnectionMessages) {
    const struct {
        QString Host;
        int Error;
    } cases[] = {
        {"127.0.0.1:1", 10061},
        {"", 11004},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Host.toStdString());
        Prepare();
        View.Host = c.Host;
        MakeFiles();
        Run(22);
        EXPECT_EQ(View.Errors, std::vector<int>({c.Error})) << Log();
    }
}

// --- the SFTP client on its own ------------------------------------------------------

int OpenDescriptors() {
    // Counts the entries of /proc/self/fd. Both counts in a test are taken the same way, so they
    // can be compared directly.
    return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
}

// A peer on loopback that takes every connection and, as told, hangs up at
// once or never says a word.
class TMutePeer {
  public:
    // Listens on a free loopback port. With hangUp, each accepted connection is aborted at once;
    // otherwise it is kept open and never sent a byte. A socket that disconnects is deleted later.
    explicit TMutePeer(bool hangUp) {
        Server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&Server, &QTcpServer::newConnection, [this, hangUp] {
            while (QTcpSocket* s = Server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                if (hangUp) {
                    s->abort();
                    s->deleteLater();
                }
            }
        });
    }
    quint16 Port() const { return Server.serverPort(); }

  private:
    QTcpServer Server;
};

TEST(SftpClient, AFailedConnectNeverShutsADescriptorThatIsNoLongerOurs) {
    // The peer hangs up at once, so the connect fails.
    TMutePeer peer(true);
    QTemporaryDir dir;
    const int before = OpenDescriptors();
    std::vector<std::array<int, 2>> pairs;
    {
        TSftpClient client;
        client.KnownHostsFile = dir.path() + "/known_hosts";
        client.SshDir = dir.path();
        client.HostName = "127.0.0.1";
        client.Port = peer.Port();
        client.UserName = "someone";
        client.Password = "secret";
        // libssh closes its socket when its connect fails; the failure's log
        // line comes just before the completion, so descriptors opened then
        // take the numbers that close set free
        QObject::connect(&client, &TTransferClient::Display, [&](const QString& line) {
            // Only the first "< " line makes the eight socket pairs, taking whatever descriptor
            // numbers are free at that moment.
            if (!line.startsWith("< ") || !pairs.empty())
                return;
            for (int i = 0; i < 8; ++i) {
                int sv[2];
                ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
                pairs.push_back({sv[0], sv[1]});
            }
        });
        int error = -1;
        QObject::connect(&client, &TTransferClient::RequestDone,
                         [&](TTransferRequest, int e) { error = e; });
        ASSERT_TRUE(client.OpenAsync());
        ASSERT_TRUE(WaitFor([&] { return error >= 0; }));
        EXPECT_NE(error, 0);
        WaitFor([] { return false; }, 100); // the client's own close of the connection
        ASSERT_FALSE(pairs.empty());
        // Every pair must still carry a byte both ways. A pair one of whose ends had been closed
        // by the client would fail here.
        for (const auto& p : pairs) {
            char c = 0;
            EXPECT_EQ(::send(p[0], "a", 1, MSG_NOSIGNAL), 1) << "descriptor " << p[0];
            EXPECT_EQ(::recv(p[1], &c, 1, MSG_DONTWAIT), 1) << "descriptor " << p[1];
            EXPECT_EQ(::send(p[1], "b", 1, MSG_NOSIGNAL), 1) << "descriptor " << p[1];
            EXPECT_EQ(::recv(p[0], &c, 1, MSG_DONTWAIT), 1) << "descriptor " << p[0];
        }
    }
    // The pairs are this test's own, so they are closed before the count.
    for (const auto& p : pairs) {
        ::close(p[0]);
        ::close(p[1]);
    }
    // After the client is destroyed and the pairs closed, the count must match the one taken
    // before the client existed.
    EXPECT_EQ(OpenDescriptors(), before) << "the connection's descriptors are all closed";
}

TEST(SftpClient, ACancelJustAfterTheConnectIsPostedIsNeverLost) {
    // A connect that goes on against this peer waits the whole timeout for
    // a banner. The cancel comes at steps of half a microsecond after the
    // request, so that some land while the worker takes the job up.
    TMutePeer peer(false);
    QTemporaryDir dir;
    TSftpClient client;
    client.KnownHostsFile = dir.path() + "/known_hosts";
    client.SshDir = dir.path();
    client.HostName = "127.0.0.1";
    client.Port = peer.Port();
    client.UserName = "someone";
    client.Password = "secret";
    // A 3000 ms timeout, so a lost cancel would show as a wait much longer than the 1500 ms
    // allowed below.
    client.TimeoutMs = 3000;
    bool quit = false;
    QObject::connect(&client, &TTransferClient::RequestDone, [&](TTransferRequest kind, int) {
        if (kind == TTransferRequest::Quit)
            quit = true;
    });
    QElapsedTimer total;
    total.start();
    // Up to 1200 rounds, or until 6 s have passed.
    for (int i = 0; i < 1200 && total.elapsed() < 6000; ++i) {
        ASSERT_TRUE(client.OpenAsync());
        QElapsedTimer spin;
        spin.start();
        // A busy wait, because a sleep cannot give steps this small. The delay is (i % 400) * 500
        // ns, from 0 to 199500 ns; for example, i = 3 and i = 403 both wait 1500 ns.
        while (spin.nsecsElapsed() < (i % 400) * 500) {
        }
        client.Abort();
        // the worker takes requests in order: the quit is answered once the
        // cancelled connect has given up
        quit = false;
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(client.QuitAsync());
        ASSERT_TRUE(WaitFor([&] { return quit; }, 10000));
        // The quit must be answered within 1500 ms, well under the 3000 ms timeout, so the cancel
        // has to have stopped the connect.
        ASSERT_LT(t.elapsed(), 1500)
            << "a cancel " << (i % 400) * 500 << " ns after the request was lost";
    }
}

} // namespace

