#pragma once
// Splits the bytes of an FTP control connection into reply lines and whole
// replies. Lines may end in CR LF or a bare LF; a reply is one line
// "ddd text" or several lines from "ddd-text" to the line that starts with
// the same code and a blank. A line longer than MaxLineLength, or text that
// is no reply, is a fault of the connection: the parser stops there instead
// of growing its buffer.

#include <QByteArray>
#include <QString>
#include <vector>

struct TFtpReplyLine {
    QString Text;           // the line without its line end
    bool EndsReply = false; // this line completes a reply
    int Code = 0;           // the reply's code, set on the line that ends it
};

class TFtpReplyParser {
  public:
    static constexpr int MaxLineLength = 4096;

    // Takes the next bytes and returns the lines they complete, in order.
    // After a fault it returns nothing more.
    std::vector<TFtpReplyLine> Feed(const QByteArray& bytes);

    bool Failed() const { return !Fault.isEmpty(); }
    // Bytes of a line not yet complete are waiting.
    bool HasPending() const { return !Pending.isEmpty(); }
    QString Fault; // what was wrong, for the log
    void Reset();

  private:
    void TakeLine(QByteArray line, std::vector<TFtpReplyLine>& out);
    QByteArray Pending; // bytes of an unfinished line
    int OpenCode = 0;   // code of an unfinished multi-line reply
};

// The 3-digit code at the start of a reply line, or 0 when there is none.
int FtpReplyCode(const QByteArray& line);
