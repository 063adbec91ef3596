#pragma once
// What an upload session asks of the connection to the user's server,
// whichever protocol carries it: connect and log in, make a folder, change
// into it, binary type, store a file, rename it over another, quit. Every asynchronous request
// completes later with one queued RequestDone(kind, error); error 0 is
// success, otherwise an FTP reply code or one of the numbers below.

#include <QObject>
#include <QString>
#include <QStringList>

enum class TTransferRequest { None, Connect, ChangeFolder, Binary, Store, Quit, MakeFolder, Rename };

// Windows Sockets numbers the session's messages know.
namespace WsaError {
constexpr int NoData = 11004;   // the name has no address
constexpr int TryAgain = 11002; // lookup failed for another reason
constexpr int ConnRefused = 10061;
constexpr int HostUnreach = 10065;
constexpr int ConnAborted = 10053;
constexpr int TimedOut = 10060;
constexpr int NotConn = 10057;
} // namespace WsaError

class TTransferClient : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // what a request uses
    QString HostName;
    quint16 Port = 21;
    QString UserName;
    QString Password;
    QString HostDirName;
    QString LocalFileName;
    QString HostFileName;
    QString RenameFrom; // what a rename moves over HostFileName

    // Asynchronous requests; false (and no notification) while another runs.
    virtual bool OpenAsync() = 0; // connect and log in
    virtual bool CwdAsync() = 0;
    virtual bool MkdAsync() = 0; // makes HostDirName
    virtual bool TypeBinaryAsync() = 0;
    virtual bool PutAsync() = 0; // LocalFileName to HostFileName
    // RenameFrom over HostFileName, replacing it. A server that will not
    // rename over an existing file has it removed first, and the log says so.
    virtual bool RenameAsync() = 0;
    virtual bool QuitAsync() = 0;
    // Drops the current request without a notification and says goodbye.
    virtual void QuitAndClose() = 0;
    // Closes everything at once, without a word or a notification.
    virtual void Abort() = 0;

    virtual bool Connected() const = 0;
    virtual bool Busy() const = 0;
    virtual int OpenConnections() const = 0;
    virtual bool FileOpen() const = 0;
    // What the message of the last failure names beyond its code (a key's
    // fingerprints, the server's own words); empty for most failures.
    QStringList ErrorArguments;

  signals:
    void RequestDone(TTransferRequest kind, int error); // always queued
    void Display(const QString& line);             // "> request" or "< outcome"
    void Progress(qint64 bytesSent);               // per block of a store
};
