#pragma once
// FTP peers for the tests: a real pyftpdlib server started on a free loopback
// port, and a scripted server of our own that answers from a table so that
// every fault can be staged.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

class TPyFtpServer {
  public:
    ~TPyFtpServer() { Stop(); }
    // Starts the server on a fresh temporary root; false with Error set.
    bool Start(const QString& user = "tester", const QString& pass = "s3cret!");
    void Stop();
    quint16 Port() const { return ServerPort; }
    QString Root() const { return RootDir.path() + "/"; }
    QString Error;
    QStringList Options; // passed to the script after the account

  private:
    QTemporaryDir RootDir;
    QProcess Process;
    quint16 ServerPort = 0;
};

// vsftpd on a free 127.0.0.1 port with a configuration of its own: an
// anonymous login (any password) that may upload, rename and delete in
// Upload(), a folder below the server's root. With Start(true) it speaks
// FTP over TLS only, with a certificate for "localhost" made here (Cert(),
// its own authority).
class TVsftpd {
  public:
    static constexpr const char* User = "anonymous";
    static constexpr const char* Password = "guest";
    ~TVsftpd() { Stop(); }
    bool Start(bool tls = false); // false with Error set
    void Stop();
    quint16 Port() const { return ServerPort; }
    QString Upload() const { return Dir.path() + "/root/up/"; }
    QString Cert() const { return Dir.path() + "/cert.pem"; }
    QString Error;

  private:
    QTemporaryDir Dir;
    QProcess Process;
    quint16 ServerPort = 0;
};

// What the scripted server does on one command.
struct TFtpAction {
    enum Kind {
        Reply,      // send Text (one or more lines, each ended by CR LF)
        Disconnect, // close the control connection
        Garbage,    // send a line that is no reply
        Silence,    // say nothing
        Endless,    // send text without a line end, forever
    } What = Reply;
    QByteArray Text;
    bool BareLF = false; // end lines with LF alone
    // for STOR: what happens on the data connection after the reply
    enum Data { Transfer, NoConnect, DropControlMidFile, DropDataMidFile } DataPlan = Transfer;
};

class TScriptedFtpServer : public QObject {
    Q_OBJECT
  public:
    TScriptedFtpServer();
    ~TScriptedFtpServer() override;
    quint16 Port() const;

    // The action for the n-th (1-based) use of a verb; nullopt takes the
    // default of a cooperative server.
    std::function<std::optional<TFtpAction>(const QString& verb, int n)> Script;
    std::optional<TFtpAction> Greeting; // instead of "220 ready"
    // what PASV announces as the host (the server's port is appended)
    QByteArray PasvHost = "127,0,0,1";

    QStringList Commands;              // every command line received
    QHash<QString, QByteArray> Stored; // files received completely, under their names now
    int OpenConnections() const;

  private:
    void NewControl();
    void Command(QTcpSocket* control, const QByteArray& line);
    void Act(QTcpSocket* control, const TFtpAction& action);
    void StartData(QTcpSocket* control, const QString& name, TFtpAction::Data plan);
    void AttachData(QTcpSocket* data, QTcpSocket* control, const QString& name,
                    TFtpAction::Data plan);
    void OpenPassive();
    QTcpServer* PassiveListener = nullptr; // the data port of the last EPSV/PASV
    QPointer<QTcpSocket> PassiveData;      // what connected to it
    std::function<void(QTcpSocket*)> PassiveWaiter;
    QTcpServer* Listener = nullptr;
    QHash<QString, int> Counts;
    QString RenameFrom;
    QHostAddress DataHost;
    quint16 DataPort = 0;
    QList<QPointer<QTcpSocket>> Sockets;
    class QTimer* EndlessTimer = nullptr;
};

// Runs the event loop until `done` holds or `ms` pass; true when it held.
bool WaitFor(const std::function<bool()>& done, int ms = 10000);
