// Reply lines and whole replies from the control connection's bytes, the
// advice for each error code, the file set and the account of an upload.

#include "publish/UploadMessages.h"
#include "publish/FtpReply.h"
#include "core/UploadRequest.h"
#include "core/TextCatalogue.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Flattens each TFtpReplyLine into plain fields so that whole result vectors can be compared with
// ==. In the cases below, Code is 0 on the inner lines of a multi-line reply and holds the reply's
// code only on the line that ends it.
struct ParsedLine {
    QString Text;
    bool Ends;
    int Code;
    bool operator==(const ParsedLine&) const = default;
};

// Feeds the bytes to a new parser either all at once or one byte per Feed call, and collects every
// line returned across the calls. Both ways must give the same lines, which shows that the parser
// keeps an unfinished line between calls. When failed is given, it receives Failed() after the
// last chunk.
std::vector<ParsedLine> Parse(const QByteArray& bytes, bool bytewise, bool* failed = nullptr) {
    TFtpReplyParser p;
    std::vector<ParsedLine> out;
    const auto take = [&](const QByteArray& chunk) {
        for (const TFtpReplyLine& l : p.Feed(chunk))
            out.push_back({l.Text, l.EndsReply, l.Code});
    };
    // The bytewise path makes one single-byte QByteArray per character.
    if (bytewise)
        for (char c : bytes)
            take(QByteArray(1, c));
    else
        take(bytes);
    if (failed)
        *failed = p.Failed();
    return out;
}

TEST(FtpReplyParser, SplitsLinesAndReplies) {
    struct Case {
        const char* Name;
        QByteArray Bytes;
        std::vector<ParsedLine> Expected;
    };
    // The cases cover several rules. CR LF and a bare LF both end a line. A reply opened with
    // "230-" ends only at the line "230 done", so "200 not the end", the indented " 230 indented"
    // and "230-still" stay inner lines. An unfinished line returns nothing yet. An 0xFC byte that
    // is no UTF-8 comes back as its Latin-1 letter.
    const std::vector<Case> cases = {
        {"one line", "220 ready\r\n", {{"220 ready", true, 220}}},
        {"bare line feed", "331 pass\n230 in\n", {{"331 pass", true, 331}, {"230 in", true, 230}}},
        {"code alone", "200\r\n", {{"200", true, 200}}},
        {"multi-line with look-alike inner lines",
         "230-Welcome\r\n200 not the end\r\n 230 indented\r\n230-still\r\n230 done\r\n",
         {{"230-Welcome", false, 0},
          {"200 not the end", false, 0},
          {" 230 indented", false, 0},
          {"230-still", false, 0},
          {"230 done", true, 230}}},
        {"unfinished line waits", "220 hel", {}},
        {"8-bit text that is no UTF-8",
         "550 Datei \xfc"
         "berall\r\n",
         {{QString::fromLatin1("550 Datei \xfc"
                               "berall"),
           true, 550}}},
    };
    for (const Case& c : cases) {
        for (bool bytewise : {false, true}) {
            // failed starts as true, so Parse has to overwrite it for the check to pass.
            bool failed = true;
            EXPECT_EQ(Parse(c.Bytes, bytewise, &failed), c.Expected) << c.Name << " " << bytewise;
            EXPECT_FALSE(failed) << c.Name;
        }
    }
}

// Each of these is a fault: text with no code, a two-digit code, a letter right after the code, a
// code whose first digit is 6, and an empty line.
TEST(FtpReplyParser, TextThatIsNoReplyIsAFault) {
    for (const QByteArray& bytes :
         {QByteArray("hello there\r\n"), QByteArray("22 short\r\n"), QByteArray("220x\r\n"),
          QByteArray("620 bad class\r\n"), QByteArray("\r\n")}) {
        bool failed = false;
        Parse(bytes, false, &failed);
        EXPECT_TRUE(failed) << bytes.constData();
    }
}

// Chunks of 1000 'x' bytes with no line end are fed until the parser fails, at most 100 chunks.
// None of them may return a line.
TEST(FtpReplyParser, EndlessLineStopsAtTheLimitWithoutGrowing) {
    TFtpReplyParser p;
    const QByteArray chunk(1000, 'x');
    int fed = 0;
    while (!p.Failed() && fed < 100) {
        EXPECT_TRUE(p.Feed(chunk).empty());
        ++fed;
    }
    EXPECT_TRUE(p.Failed());
    // fed * 1000 ≤ MaxLineLength + 1000 means the failure came no later than the chunk that
    // crossed the limit, so the buffer did not keep growing past it.
    EXPECT_LE(fed * 1000, TFtpReplyParser::MaxLineLength + 1000);
    // a line just under the limit is fine
    TFtpReplyParser q;
    // "220 " plus MaxLineLength - 4 'y' bytes makes exactly MaxLineLength bytes before the
    // newline. This must come out as one line with no fault.
    const auto lines = q.Feed("220 " + QByteArray(TFtpReplyParser::MaxLineLength - 4, 'y') + "\n");
    EXPECT_FALSE(q.Failed());
    ASSERT_EQ(lines.size(), 1u);
}

// For each code, UploadErrorMessage gives a text and an offset. The offsets are compared as bare
// numbers: 240 for most codes, 100 for 10065 and 220 for 10053.
TEST(FtpErrorMessages, EachCodeGetsItsAdviceAndOffset) {
    TUploadMessages m;
    // An empty catalogue is loaded, and the messages must still carry the English texts checked
    // below.
    m.Load(TTextCatalogue::FromBytes({}));
    struct Case {
        int Code;
        const char* Starts;
        int Offset;
    };
    const Case cases[] = {
        {530, "530 - Error: Authentication error - Double check if the User name and Passwords",
         240},
        {550, "Double check the path you defined in \"Folder to Publish into\". The directory",
         240},
        {11004, "11004 - Error: Your FTP site name does not appear to be correct. You may", 240},
        {10065, "ERROR: Can't connect to the host (10065)", 100},
        {10053, "Can't open data connection (10053). Check that you are online, if you", 220},
        {426, "Incorrect FTP location, or you are attempting to overwrite an existing", 240},
        {10061, "The FTP location you have defined is not correct, please double check", 240},
        {332, "332 - Error: Your FTP server asks for an account name", 240},
        {11001, "Upload Error (11001) - Double check all entries", 240},
    };
    for (const Case& c : cases) {
        const TUploadErrorMessage msg = UploadErrorMessage(m, c.Code);
        EXPECT_TRUE(msg.Text.startsWith(QString::fromUtf8(c.Starts)))
            << c.Code << " " << msg.Text.toStdString();
        EXPECT_EQ(msg.Offset, c.Offset) << c.Code;
    }
    // 425 shares the data-connection advice with 10053, and 421 shares the general advice with
    // 11001. Each puts its own code in the parentheses.
    EXPECT_EQ(UploadErrorMessage(m, 425).Text,
              "Can't open data connection (425). Check that you are online, if you are, reboot "
              "your PC and try again.");
    EXPECT_EQ(UploadErrorMessage(m, 421).Text,
              "Upload Error (421) - Double check all entries, be sure to ask your hosting "
              "provider for your specific FTP settings.");
    // ProcessedLbl is the label split around the number, so joining it with "7" gives "Processed 7
    // of ".
    EXPECT_EQ(m.ProcessedLbl.join("7"), "Processed 7 of ");
}

// ParseSiteName trims the blanks around the name and takes the port given after it, or the default
// of 21 here. A bare IPv6 address with several colons keeps the default, because no port is read
// from it. A port must be all digits from 1 to 65535, so "+21", "ftp", "0", "65536" and an empty
// port are refused.
TEST(UploadRequest, SiteNameWithAndWithoutAPort) {
    const struct {
        const char* Typed;
        const char* Host;
        int Port; // 0: refused
    } cases[] = {
        {"ftp.example.com", "ftp.example.com", 21},
        {" ftp.example.com:2121 ", "ftp.example.com", 2121},
        {"127.0.0.1:1", "127.0.0.1", 1},
        {"host:65535", "host", 65535},
        {"[::1]:2121", "::1", 2121},
        {"[2001:db8::7]", "2001:db8::7", 21},
        {"2001:db8::7", "2001:db8::7", 21}, // a bare IPv6 address has no port
        {"host:0", "host", 0},
        {"host:65536", "host", 0},
        {"host:", "host", 0},
        {"host:ftp", "host", 0},
        {"host:+21", "host", 0},
        {"host:21 ", "host", 21},
        {"[::1]x", "::1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        const TSiteName site = ParseSiteName(c.Typed, 21);
        // Ok is false exactly for the cases marked 0, and Host is filled in even then. Port is
        // compared only when the name was accepted.
        EXPECT_EQ(site.Ok, c.Port != 0);
        EXPECT_EQ(site.Host, c.Host);
        if (c.Port != 0) {
            EXPECT_EQ(site.Port, c.Port);
        }
    }
}

TEST(UploadRequest, AccountOfEachMode) {
    const TUploadAccountEdits edits{"ftp.own.test", "anna", "pw", "voice"};
    // In own-server mode the four edits pass through unchanged.
    const TUploadAccount own = UploadAccountFor(true, edits);
    EXPECT_EQ(own.Host, "ftp.own.test");
    EXPECT_EQ(own.User, "anna");
    EXPECT_EQ(own.Pass, "pw");
    EXPECT_EQ(own.Folder, "voice");
    // the hosting service: host and user both the user name with its domain
    const TUploadAccount hosted = UploadAccountFor(false, edits);
    EXPECT_EQ(hosted.Host, QString("anna") + HostedDomainSuffix);
    EXPECT_EQ(hosted.User, hosted.Host);
    EXPECT_TRUE(QString(HostedDomainSuffix).startsWith('.'));
    EXPECT_EQ(hosted.Pass, "pw");
    EXPECT_EQ(hosted.Folder, "voice");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
