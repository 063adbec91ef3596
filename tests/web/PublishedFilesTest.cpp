// What a recording's name becomes when published: files, addresses and the
// texts that carry them, for the names people type; names refused where they
// enter; the MP3 file of a list entry in any letter case.

#include "core/PublishedFiles.h"
#include "WebFixture.h"
#include "web/EmbedCode.h"
#include "web/PlayerStyles.h"
#include "web/PublishedSet.h"
#include "web/WebText.h"

namespace {

struct NameCase {
    const char* Recording; // as typed (UTF-8)
    const char* Name;      // N: the files on disk
    const char* Segment;   // N in an address
    const char* InHtml;    // N inside an attribute value
};

const NameCase kNames[] = {
    {"My Voice", "My_Voice", "My_Voice", "My_Voice"},
    {"Q&A #2", "Q&A_#2", "Q%26A_%232", "Q&amp;A_#2"},
    {"50% off?", "50%_off?", "50%25_off%3F", "50%_off?"},
    {"it's \"quoted\"", "it's_\"quoted\"", "it%27s_%22quoted%22", "it's_&quot;quoted&quot;"},
    {"<i>x", "<i>x", "%3Ci%3Ex", "&lt;i&gt;x"},
    {"x\",alert(1),\"", "x\",alert(1),\"", "x%22%2Calert%281%29%2C%22",
     "x&quot;,alert(1),&quot;"},
    {"Grüße aus Köln", "Grüße_aus_Köln", "Gr%C3%BC%C3%9Fe_aus_K%C3%B6ln", "Grüße_aus_Köln"},
    {"日本語", "日本語", "%E6%97%A5%E6%9C%AC%E8%AA%9E", "日本語"},
    {"a-b.c~d", "a-b.c~d", "a-b.c~d", "a-b.c~d"},
};

TEST(PublishedFiles, EveryNameGivesItsFilesAddressesAndEscapedTexts) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.Recording);
        const TPublishedFiles set(QString::fromUtf8(c.Recording));
        const QString n = QString::fromUtf8(c.Name), seg = QString::fromUtf8(c.Segment);
        EXPECT_EQ(set.Name(), n);
        EXPECT_EQ(set.Segment(), seg);
        EXPECT_EQ(set.WriteOrder(),
                  (QStringList{n + ".mp3", n + ".swf", n + ".htm", n + "_email.htm", n + ".txt"}));
        EXPECT_EQ(set.PathsIn("/gen/"),
                  (QStringList{"/gen/" + n + ".mp3", "/gen/" + n + ".swf", "/gen/" + n + ".htm",
                               "/gen/" + n + ".txt", "/gen/" + n + "_email.htm"}));

        const QString url = "myhost/voice";
        EXPECT_EQ(set.PageAddress(url), "http://myhost/voice/" + seg + ".htm");
        EXPECT_EQ(set.MovieAddress(url), "http://myhost/voice/" + seg + ".swf");
        EXPECT_EQ(EmailLink(set, url), "http://myhost/voice/" + seg + "_email.htm");
        EXPECT_EQ(set.MovieAddress(""), seg + ".swf"); // beside the embedding page

        const QStringList code = EmbedCodeLines(set, url);
        ASSERT_EQ(code.size(), 26);
        const QString html = QString::fromUtf8(c.InHtml);
        EXPECT_EQ(code[6], "  id=\"" + html + "\"");
        EXPECT_EQ(code[16], "    NAME=\"" + html + "\"");
        EXPECT_EQ(code[8], "  <PARAM NAME=movie VALUE=\"http://myhost/voice/" + seg + ".swf\">");
        EXPECT_EQ(code[13], "    src=\"http://myhost/voice/" + seg + ".swf\"");
        // the frame is titled with the recording's own name (its blanks kept),
        // escaped like N
        const QString title = QString(html).replace(QChar('_'), QChar(' '));
        EXPECT_TRUE(PageCodeLine(set, url).startsWith("<iframe src=\"http://myhost/voice/" + seg +
                                                      ".htm\" title=\"" + title + "\" width="));
    }
}

TEST(PublishedFiles, TheFolderAddressIsEscapedForHtmlButKeptAsTyped) {
    const TPublishedFiles set("My Voice");
    const QString url = "host/a&b\"c";
    EXPECT_EQ(EmailLink(set, url), "http://host/a&b\"c/My_Voice_email.htm");
    EXPECT_EQ(EmbedCodeLines(set, url)[8],
              "  <PARAM NAME=movie VALUE=\"http://host/a&amp;b&quot;c/My_Voice.swf\">");
    EXPECT_TRUE(PageCodeLine(set, url).startsWith(
        "<iframe src=\"http://host/a&amp;b&quot;c/My_Voice.htm\" "));
}

TEST(WebText, EscapesForEachPlace) {
    EXPECT_EQ(PercentEncodeSegment("a b/c%d"), "a%20b%2Fc%25d");
    EXPECT_EQ(HtmlEscape("<a href=\"x\">&'</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;'&lt;/a&gt;");
    EXPECT_EQ(JsStringEscape("it's \"x\"\\\n</script>\u2028"),
              "it\\'s \\\"x\\\"\\\\\\u000a\\u003c/script\\u003e\\u2028");
    // a value can never add or override a pair of the parameter string
    TPlayerOptions o;
    o.Reseller = true;
    o.Affiliate = "me&autostart=1 ü";
    EXPECT_EQ(PlayerParamString(o, TParamUse::Published),
              "autostart=0&powered=0&playbtn=1&stopbtn=1&pausebtn=1"
              "&affiliate=me%26autostart%3D1%20%C3%BC&end=yes");
    o.Affiliate = "abc123"; // plain identifiers are written as before
    EXPECT_TRUE(PlayerParamString(o, TParamUse::Published).contains("&affiliate=abc123&"));
}

TEST(PublishedFiles, NamesThatCannotBeARecordingsName) {
    const struct {
        QString Name;
        TNameProblem Problem;
    } cases[] = {
        {"", TNameProblem::Empty},
        {"   ", TNameProblem::Empty},
        {"a/b", TNameProblem::Separator},
        {"a\\b", TNameProblem::Separator},
        {"a\tb", TNameProblem::Control},
        {"line\nbreak", TNameProblem::Control},
        {QString("x") + QChar(0x7f), TNameProblem::Control},
        {QString("x") + QChar(0x85), TNameProblem::Control},
        {" leading and trailing ", TNameProblem::None},
        {"Q&A #2", TNameProblem::None},
        // the transcript beside the MP3 adds 15 bytes, and its temporary
        // when it is written again 7 more, up to the file system's 255
        {QString(233, 'a'), TNameProblem::None},
        {QString(234, 'a'), TNameProblem::TooLong},
        {QString(240, 'a'), TNameProblem::TooLong},
#ifdef _WIN32
        // Windows counts UTF-16 units, one for each of these
        {QString(233, QChar(0xfc)), TNameProblem::None},
        {QString(234, QChar(0xfc)), TNameProblem::TooLong},
        {QString(233, QChar(0x8a9e)), TNameProblem::None},
        {QString(234, QChar(0x8a9e)), TNameProblem::TooLong},
#else
        {QString(116, QChar(0xfc)), TNameProblem::None}, // two bytes each in UTF-8
        {QString(117, QChar(0xfc)), TNameProblem::TooLong},
        {QString(77, QChar(0x8a9e)), TNameProblem::None}, // three bytes each
        {QString(78, QChar(0x8a9e)), TNameProblem::TooLong},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        EXPECT_EQ(CheckRecordingName(c.Name), c.Problem);
    }
}

class PublishedFolder : public WebFolders {};

TEST_F(PublishedFolder, CompleteOnlyWithAllFiveAsFiles) {
    const TPublishedFiles set("Q&A #2");
    for (const QString& name : set.WriteOrder())
        Write(Gen() + name, "x");
    EXPECT_TRUE(set.CompleteIn(Gen()));
    QFile::remove(Gen() + set.EmailPage()); // the one an older check forgot
    EXPECT_FALSE(set.CompleteIn(Gen()));
    EXPECT_EQ(set.MissingIn(Gen()), Gen() + set.EmailPage());
    QDir(Gen()).mkdir(set.EmailPage()); // a folder of that name is no file
    EXPECT_EQ(set.MissingIn(Gen()), Gen() + set.EmailPage());
}

TEST_F(PublishedFolder, TheMp3FileOfAnEntryInAnyLetterCase) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows folds letter case in file names: both.mp3 and both.MP3 are one file there";
#endif
    Write(Mp3() + "VOICE001.MP3", "upper");
    Write(Mp3() + "both.mp3", "lower");
    Write(Mp3() + "both.MP3", "upper");
    Write(Mp3() + "x1.mp3", "x1");
    EXPECT_EQ(Mp3FileOf(Mp3(), "VOICE001"), Mp3() + "VOICE001.MP3");
    EXPECT_EQ(Mp3FileOf(Mp3(), "both"), Mp3() + "both.mp3");
    // not there: the name a new file gets
    EXPECT_EQ(Mp3FileOf(Mp3(), "voice001"), Mp3() + "voice001.mp3");
    // an entry is a name, never a pattern
    EXPECT_EQ(Mp3FileOf(Mp3(), "x?"), Mp3() + "x?.mp3");
    EXPECT_EQ(Mp3FileOf(Mp3(), "x*"), Mp3() + "x*.mp3");
}

TEST_F(PublishedFolder, HostileNamesReachThePageOnlyAsEncodedAddresses) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows forbids quotes and angle brackets in file names";
#endif
    const QByteArray tmpl = "<body>\r\n"
                            "<object data=\"Blue.swf\"><audio src=\"blue.mp3\"></audio></object>\r\n"
                            "<script>x.open(\"GET\", \"Blue.txt\");</script>\r\n"
                            "</body>";
    AddPlayer("Blue", tmpl);
    for (const char* recording : {"x\",alert(1),\"", "<img src=x onerror=alert(1)>", "Q&A #2"}) {
        SCOPED_TRACE(recording);
        const TPublishedFiles set(QString::fromUtf8(recording));
        Write(Mp3() + set.Recording() + ".MP3", "mp3 bytes"); // any case of the extension
        TPublishInput in;
        in.Recording = set.Recording();
        in.Player = "Blue";
        in.Mp3Folder = Mp3();
        in.SwfFolder = Swf();
        in.GenFolder = Gen();
        const TPublishResult r = GeneratePublishedSet(in);
        ASSERT_TRUE(r.Ok) << r.Reason.toStdString();
        const QByteArray seg = set.Segment().toLatin1();
        EXPECT_EQ(Read(Gen() + set.Page()),
                  "<body>\r\n<object data=\"" + seg + ".swf\"><audio src=\"" + seg +
                      ".mp3\"></audio></object>\r\n<script>x.open(\"GET\", \"" + seg +
                      ".txt\");</script>\r\n</body>\r\n");
        EXPECT_EQ(Read(Gen() + set.Mp3()), "mp3 bytes");
        EXPECT_TRUE(set.CompleteIn(Gen()));
    }
}

} // namespace
