/*
 * Splits control-connection bytes into decoded lines and marks the line that closes each reply
 * with its code. Feed cuts the input at LF, keeps an unfinished line in Pending across calls, and
 * passes each whole line to TakeLine. TakeLine remembers the code of an open multi-line reply in
 * OpenCode. A fault stops all further output until Reset.
 */
#include "publish/FtpReply.h"

#include <QUtf8StringView>

namespace {
QString DecodeLine(const QByteArray& bytes) {
    // Servers answer in UTF-8 or in their own 8-bit code page.
    if (QUtf8StringView(bytes).isValidUtf8())
        return QString::fromUtf8(bytes);
    return QString::fromLatin1(bytes);
}
} // namespace

// The first digit must be 1 to 5: "150 ok" gives 150, while "099" and "15" give 0.
int FtpReplyCode(const QByteArray& line) {
    if (line.size() < 3)
        return 0;
    for (int i = 0; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9')
            return 0;
    if (line[0] < '1' || line[0] > '5')
        return 0;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

void TFtpReplyParser::Reset() {
    Pending.clear();
    OpenCode = 0;
    Fault.clear();
}

std::vector<TFtpReplyLine> TFtpReplyParser::Feed(const QByteArray& bytes) {
    std::vector<TFtpReplyLine> out;
    if (Failed())
        return out;
    qsizetype start = 0;
    while (start < bytes.size() && !Failed()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        const qsizetype end = lf < 0 ? bytes.size() : lf;
        // Bytes already pending count too, so a line that arrives over many calls is still capped
        // at MaxLineLength, not counting its line end.
        if (Pending.size() + (end - start) > MaxLineLength) {
            Fault = QStringLiteral("reply line longer than %1 bytes").arg(MaxLineLength);
            Pending.clear();
            break;
        }
        Pending.append(bytes.constData() + start, end - start);
        if (lf < 0)
            break;
        start = lf + 1;
        QByteArray line = Pending;
        Pending.clear();
        // Only a CR right before the LF is dropped, which is why a bare LF also ends a line.
        if (line.endsWith('\r'))
            line.chop(1);
        TakeLine(line, out);
    }
    return out;
}

void TFtpReplyParser::TakeLine(QByteArray line, std::vector<TFtpReplyLine>& out) {
    const int code = FtpReplyCode(line);
    // A line of exactly three digits counts as "ddd ", so "220" alone ends a reply.
    const char sep = line.size() > 3 ? line[3] : ' ';
    TFtpReplyLine l;
    l.Text = DecodeLine(line);
    if (OpenCode == 0) {
        // The faulty line is not returned, and Feed's loop stops on Failed.
        if (code == 0 || (sep != ' ' && sep != '-')) {
            Fault = QStringLiteral("not an FTP reply");
            return;
        }
        if (sep == '-') {
            OpenCode = code;
        } else {
            l.EndsReply = true;
            l.Code = code;
        }
    } else if (code == OpenCode && sep == ' ') {
        l.EndsReply = true;
        l.Code = code;
        OpenCode = 0;
    }
    out.push_back(std::move(l));
}
