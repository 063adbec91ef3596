// The published pages' language, names, heading and transcript, on a small
// page shaped like the shipped templates.

#include "web/PublishedPage.h"
#include "WebFixture.h"
#include "web/PublishedSet.h"

#include <cerrno>

namespace {

// Splits only at '\n', so a '\r' stays on its line; a text ending in '\n' gives an empty last
// element, and Text(Lines(x)) gives back x exactly.
QList<QByteArray> Lines(const QByteArray& text) {
    return text.split('\n');
}

// Joins with '\n' again, so when the source had no final line end, the result has none either.
QByteArray Text(const QList<QByteArray>& lines) {
    return lines.join('\n');
}

// Each label the page generators replace is marked with a data-label attribute; the anchor carries
// none and is expected to stay as written. The object closes on its own line just before the
// script, and that is where the transcript block is expected.
const QByteArray kPage =
    "<!DOCTYPE html>\n"
    "<html>\n"
    "<head><title data-label=\"name\">Voice message</title></head>\n"
    "<body>\n"
    "<object data=\"N.swf\">\n"
    "<div id=\"vm\" role=\"group\" aria-label=\"Voice message\" "
    "data-label=\"player\">\n"
    "<button data-label=\"play\" title=\"Play\" aria-label=\"Play\">P</button>\n"
    "<div role=\"progressbar\" aria-label=\"Progress\" data-label=\"progress\">\n"
    "<a title=\"by us\" aria-label=\"us\">us</a>\n"
    "</div></object>\n"
    "<script>go()</script>\n"
    "</body>\n"
    "</html>";

// Every text is filled and most carry characters that need escaping. This lets one expected page
// check that each value lands in its place and is written as text.
TPageFacts German() {
    TPageFacts f;
    // Markup and non-ASCII letters in the name: the expected title writes ü as &#252;, ß as &#223;
    // and the tags as &lt;…&gt;.
    f.Name = QString::fromUtf8("Grüße <i>Q&A</i>");
    // A tag with a region subtag; the expected head shows it is accepted as a language and written
    // into lang.
    f.Texts.Language = "de-CH";
    f.Texts.Player = "Sprachnachricht";
    // taken as text: no back-reference, no markup
    f.Texts.Play = "Abspielen \\1 & <b>";
    f.Texts.Pause = "Pause";
    f.Texts.Stop = "Halt";
    f.Texts.Progress = "Fortschritt";
    // This heading becomes the summary of the player page's details and the h2 of the e-mail
    // page's section.
    f.Texts.Transcript = "Abschrift";
    // markup, a control character, a letter beyond the first plane, line
    // ends of every kind and blanks around
    f.Transcript =
        QString::fromUtf8("  Hallo <script>alert(1)</script>\r\nZeile 2 & \"ß\"\x01 😀\rEnde \n");
    // Returned by value, so each test gets fresh facts.
    return f;
}

// Both pages share this head: the bare html tag gains lang, and the title marked with
// data-label="name" takes the escaped name in place of its text.
const QByteArray kGermanHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"de-CH\">\n"
    "<head><title data-label=\"name\">Gr&#252;&#223;e &lt;i&gt;Q&amp;A&lt;/i&gt;</title></head>\n";
// Traced from German()'s transcript: blanks around it are trimmed, "\r\n" and a lone '\r' both
// become '\n', \x01 is dropped, and the emoji beyond the first plane is written as one reference
// to its code point (128512), not two surrogates.
const QByteArray kTranscript = "<p class=\"vm-transcript-text\" id=\"vmTranscript\">Hallo "
                               "&lt;script&gt;alert(1)&lt;/script&gt;\n"
                               "Zeile 2 &amp; &quot;&#223;&quot; &#128512;\n"
                               "Ende</p>\n";

// The group div gains aria-describedby, whose value matches the id of the transcript paragraph.
// The details block goes after the line that closes the object and before the script.
TEST(PublishedPage, PlayerPageSpeaksItsLanguageAndKeepsTheTranscriptBehindADisclosure) {
    // kPage ends without a line end, so the joined page has none either.
    EXPECT_EQ(Text(MakePlayerPage(Lines(kPage), German())),
              kGermanHead +
                  "<body>\n"
                  "<object data=\"N.swf\">\n"
                  "<div id=\"vm\" role=\"group\" aria-label=\"Sprachnachricht\" "
                  "data-label=\"player\" aria-describedby=\"vmTranscript\">\n"
                  "<button data-label=\"play\" title=\"Abspielen \\1 &amp; &lt;b&gt;\" "
                  "aria-label=\"Abspielen \\1 &amp; &lt;b&gt;\">P</button>\n"
                  "<div role=\"progressbar\" aria-label=\"Fortschritt\" "
                  "data-label=\"progress\">\n"
                  "<a title=\"by us\" aria-label=\"us\">us</a>\n"
                  "</div></object>\n"
                  "<details class=\"vm-transcript\">\n"
                  "<summary>Abschrift</summary>\n" +
                  kTranscript +
                  "</details>\n"
                  "<script>go()</script>\n"
                  "</body>\n"
                  "</html>");
}

// Unlike the player page, the group div gets no aria-describedby here. The transcript is a
// labelled section that is always shown, and main wraps everything from after <body> to just
// before </body>, script included.
TEST(PublishedPage, EmailPageIsTheMainPartHeadedByTheNameWithTheTranscriptShown) {
    EXPECT_EQ(Text(MakeEmailPage(Lines(kPage), German())),
              kGermanHead +
                  "<body>\n"
                  "<main>\n"
                  "<h1 class=\"vm-title\">Gr&#252;&#223;e &lt;i&gt;Q&amp;A&lt;/i&gt;</h1>\n"
                  "<object data=\"N.swf\">\n"
                  "<div id=\"vm\" role=\"group\" aria-label=\"Sprachnachricht\" "
                  "data-label=\"player\">\n"
                  "<button data-label=\"play\" title=\"Abspielen \\1 &amp; &lt;b&gt;\" "
                  "aria-label=\"Abspielen \\1 &amp; &lt;b&gt;\">P</button>\n"
                  "<div role=\"progressbar\" aria-label=\"Fortschritt\" "
                  "data-label=\"progress\">\n"
                  "<a title=\"by us\" aria-label=\"us\">us</a>\n"
                  "</div></object>\n"
                  "<section class=\"vm-transcript\" aria-labelledby=\"vmTranscriptTitle\">\n"
                  "<h2 id=\"vmTranscriptTitle\">Abschrift</h2>\n" +
                  kTranscript +
                  "</section>\n"
                  "<script>go()</script>\n"
                  "</main>\n"
                  "</body>\n"
                  "</html>");
}

// With an empty catalogue, only the title marked with data-label="name" changes.
TEST(PublishedPage, WithoutTranscriptOrTextsThePlayerIsLeftAsTheTemplateHasIt) {
    TPageFacts f;
    f.Name = "Voice";
    // Only blanks and line ends count as no transcript at all.
    f.Transcript = " \r\n\t";
    QByteArray expected = kPage;
    expected.replace(">Voice message</title>", ">Voice</title>");
    EXPECT_EQ(Text(MakePlayerPage(Lines(kPage), f)), expected);
    const QByteArray email = Text(MakeEmailPage(Lines(kPage), f));
    // No transcript block of either kind is added.
    EXPECT_FALSE(email.contains("vm-transcript"));
    // The main part and its heading are added even when there is nothing else to add.
    EXPECT_TRUE(email.contains("<body>\n<main>\n<h1 class=\"vm-title\">Voice</h1>\n<object"));
}

// A template's own language and title are the template's: the catalogue's
// language goes only into a page that declares none, and only a title marked
// for it is replaced.
TEST(PublishedPage, LanguageAndTitleOnlyWhereTheTemplateLeavesThemOpen) {
    // Each case is a one-line page, so both the html tag and the title rules can be checked on a
    // single line.
    struct Case {
        QByteArray Page;
        QString Language;
        QByteArray Expected;
    } cases[] = {
        {"<html>", "fr", "<html lang=\"fr\">"},
        {"<HTML class=\"x\">", " sv ", "<HTML lang=\"sv\" class=\"x\">"},
        {"<html lang=\"en\">", "de", "<html lang=\"en\">"},
        {"<HTML LANG='en' class=\"x\">", "de", "<HTML LANG='en' class=\"x\">"},
        {"<html xml:lang=\"en\">", "pt-BR", "<html xml:lang=\"en\">"},
        {"<html data-lang=\"x\">", "de", "<html lang=\"de\" data-lang=\"x\">"},
        // a value that is no language tag adds none
        {"<html>", "English", "<html>"},
        {"<html>", "en\" onload=\"x", "<html>"},
        {"<html>", "", "<html>"},
        {"<p>no html tag</p>", "de", "<p>no html tag</p>"},
        // someone else's title stays, marked ones take the name or the text
        {"<title>My own player</title>", "de", "<title>My own player</title>"},
        {"<TITLE lang=\"en\">Mine\n</TITLE>", "de", "<TITLE lang=\"en\">Mine\n</TITLE>"},
        {"<title data-label=\"name\">x</title>", "de",
         "<title data-label=\"name\">Talk &amp; &#8220;more&#8221;</title>"},
        {"<title class=\"t\" data-label=\"player\">x</title>", "de",
         "<title class=\"t\" data-label=\"player\">Sprachnachricht</title>"},
        {"<title data-label=\"nothing\">x</title>", "de",
         "<title data-label=\"nothing\">x</title>"},
    };
    // The same facts go through both generators, so the two pages must agree on language and
    // title.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Page.toStdString() + " / " + c.Language.toStdString());
        TPageFacts f;
        // The curly quotes become &#8220; and &#8221; and the ampersand &amp; in a title marked
        // for the name.
        f.Name = QString::fromUtf8("Talk & \u201cmore\u201d");
        f.Texts.Language = c.Language;
        f.Texts.Player = "Sprachnachricht";
        // The player page of a one-line template is that line alone, so it is compared whole.
        EXPECT_EQ(Text(MakePlayerPage({c.Page}, f)), c.Expected);
        // The e-mail page adds main and a heading around the line, so only containment is checked.
        EXPECT_TRUE(Text(MakeEmailPage({c.Page}, f)).contains(c.Expected));
    }
}

class TranscriptFile : public WebFolders {};

TEST_F(TranscriptFile, KeptAsUtf8LinesAndRemovedWhenBlank) {
    // A non-ASCII file name, to show the path is handled beyond ASCII.
    const QString path = Mp3() + "Grüße.transcript.txt";
    QString why;
    ASSERT_TRUE(SaveTranscript(path, QString::fromUtf8("Grüße\nzwei\r\ndrei"), &why))
        << why.toStdString();
    // The literal is split so that 'e' is not read as part of the \x9f escape. The file is UTF-8
    // with "\r\n" line ends, whether the text used '\n' or "\r\n".
    EXPECT_EQ(Read(path), "Gr\xc3\xbc\xc3\x9f"
                          "e\r\nzwei\r\ndrei");
    // Loading turns "\r\n" back into '\n', so the "\r\n" passed in does not come back as written.
    EXPECT_EQ(LoadTranscript(path), QString::fromUtf8("Grüße\nzwei\ndrei"));
    // A text of only blanks and line ends counts as empty: saving it removes the file and still
    // succeeds.
    ASSERT_TRUE(SaveTranscript(path, " \n ", &why));
    EXPECT_FALSE(QFile::exists(path));
    // A missing file loads as a null QString, not an error.
    EXPECT_EQ(LoadTranscript(path), QString());
    // nothing there to remove is no failure either
    EXPECT_TRUE(SaveTranscript(path, "", &why));
    // The folder does not exist, so the write fails, and why must carry a reason.
    EXPECT_FALSE(SaveTranscript(Root.path() + "/gone/x.transcript.txt", "text", &why));
    EXPECT_FALSE(why.isEmpty());
}

// A file that cannot replace its old self says why in the system's words.
TEST_F(TranscriptFile, AFailedReplaceSaysWhy) {
#ifdef _WIN32
    GTEST_SKIP() << "a 250-character name in the temporary folder passes Windows' 260-character path limit before the replace";
#endif
    // The first save succeeds because the 250-byte name itself fits; only replacing an existing
    // file needs the longer temporary.
    const QString path = Mp3() + QString(250, 'a'); // its temporary's name is too long
    QString why;
    ASSERT_TRUE(SaveTranscript(path, "one", &why)) << why.toStdString();
    EXPECT_FALSE(SaveTranscript(path, "two", &why));
    // The reason is Qt's own text for the system error, not a message made up by the program.
    EXPECT_EQ(why, qt_error_string(ENAMETOOLONG));
    // The failed replace leaves the earlier content in place.
    EXPECT_EQ(LoadTranscript(path), "one");
}

class PublishedTranscript : public WebFolders {};

// The player's name in a transcript is the user's word, not a reference to
// the player's files.
TEST_F(PublishedTranscript, GenerationPutsItIntoBothPagesAsTyped) {
    AddRecording("My Voice");
    // The template names the player in its object; the transcript also says "Blue" and must not be
    // changed with it.
    AddPlayer("Blue", "<html>\n<body>\n<object data=\"Blue.swf\"></object>\n</body>\n</html>\n");
    TPublishInput in;
    in.Recording = "My Voice";
    in.Player = "Blue";
    in.Mp3Folder = Mp3();
    in.SwfFolder = Swf();
    in.GenFolder = Gen();
    in.Transcript = "Press the Blue button";
    in.Texts.Language = "nl";
    // No hooks are passed, so this form of the call runs without progress reports.
    ASSERT_TRUE(GeneratePublishedSet(in).Ok);
    const QByteArray page = Read(Gen() + "My_Voice.htm");
    const QByteArray email = Read(Gen() + "My_Voice_email.htm");
    // Generated pages use "\r\n" line ends, and lang is added because the template's html tag
    // declares none.
    EXPECT_TRUE(page.startsWith("<html lang=\"nl\">\r\n"));
    // The player's name in the template became the recording's, and the transcript's details block
    // follows the line that closes the object.
    EXPECT_TRUE(page.contains("<object data=\"My_Voice.swf\"></object>\r\n<details"));
    EXPECT_TRUE(page.contains(">Press the Blue button</p>"));
    EXPECT_TRUE(email.startsWith("<html lang=\"nl\">\r\n"));
    // In the e-mail page the paragraph ends the transcript section, so the transcript sits inside
    // it.
    EXPECT_TRUE(email.contains(">Press the Blue button</p>\r\n</section>"));
}

} // namespace
