// The developer tool as outside checks run it.

#include "WebFixture.h"

#include <QProcess>

namespace {

// Fixture that runs the pubset tool on the fixture's scratch folders, always for recording "My
// Voice" and player "Blue". Each test adds its own options and then checks what the run printed
// and wrote.
class Pubset : public WebFolders {
  protected:
    // Passes the fixed folder, recording and player arguments followed by `extra`, and waits up to
    // 30 seconds. Stdout is stored in Out, split into lines, and stderr in Err. Returns the exit
    // code, or -1 when the process did not end normally, so a crash never matches an expected 0, 1
    // or 2.
    int Run(QStringList extra) {
        QProcess p;
        QStringList args = {"--mp3-folder", Mp3(), "--swf-folder", Swf(),
                            "--gen-folder", Gen(), "--recording",  "My Voice",
                            "--player",     "Blue"};
        args += extra;
        // The tool is found through MURMELO_BIN_DIR; with that variable unset the path becomes
        // "/pubset".
        p.start(qEnvironmentVariable("MURMELO_BIN_DIR") + "/pubset", args);
        EXPECT_TRUE(p.waitForFinished(30000));
        // (a Windows console program ends its lines with CR LF)
        Out = QString::fromUtf8(p.readAllStandardOutput()).remove('\r').split('\n');
        Err = QString::fromUtf8(p.readAllStandardError()).remove('\r');
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QStringList Out;
    QString Err;
};

TEST_F(Pubset, PrintsTheTextsAndWritesTheSampleAndTheSet) {
    AddRecording("My Voice");
    AddPlayer("Blue", "<body>Blue</body>");
    ASSERT_EQ(Run({"--url", "http://myhost/voice", "--autostart", "1", "--playbtn", "0",
                   "--reseller", "1", "--affiliate", "abc", "--remove-link", "1"}),
              0)
        << Err.toStdString();
    // 4 header lines (sample-params, published-params, email, code:), 26 embed-code lines,
    // page-code, files:, five file names, and the empty string split leaves after the final
    // newline: 38 in all.
    ASSERT_EQ(Out.size(), 4 + 26 + 1 + 1 + 5 + 1) << Out.join('\n').toStdString();
    EXPECT_EQ(Out[0],
              "sample-params: autostart=1&powered=0&playbtn=0&stopbtn=1&pausebtn=1&affiliate=abc"
              "&end=yes");
    EXPECT_EQ(Out[1], "published-params: autostart=1&powered=0&playbtn=0&stopbtn=1&pausebtn=1"
                      "&affiliate=abc&end=yes");
    EXPECT_EQ(Out[2], "email: http://myhost/voice/My_Voice_email.htm");
    EXPECT_EQ(Out[3], "code:");
    EXPECT_EQ(Out[4], "<!-- Start Cut and Paste Voice File Code  -->");
    // The embed code starts at Out[4], so Out[12] is its ninth line.
    EXPECT_EQ(Out[12], "  <PARAM NAME=movie VALUE=\"http://myhost/voice/My_Voice.swf\">");
    EXPECT_EQ(Out[29], "<!-- End Cut and Paste Voice File Code  -->");
    EXPECT_TRUE(Out[30].startsWith("page-code: <iframe src=\"http://myhost/voice/My_Voice.htm\""));
    EXPECT_EQ(Out.mid(31), (QStringList{"files:", "My_Voice.mp3", "My_Voice.swf", "My_Voice.htm",
                                        "My_Voice_email.htm", "My_Voice.txt", ""}));
    // The sample parameter file goes to the SWF folder under the player's name, ends with CR LF,
    // and holds the same string as sample-params.
    EXPECT_EQ(Read(Swf() + "Blue.txt"),
              "autostart=1&powered=0&playbtn=0&stopbtn=1&pausebtn=1&affiliate=abc&end=yes\r\n");
    EXPECT_EQ(Read(Gen() + "My_Voice_email.htm"),
              "<BODY onLoad=\"resizeTo(250, 250); moveTo(50, 50)\">\r\n<main>\r\n"
              "<h1 class=\"vm-title\">My Voice</h1>My_Voice</main>\r\n</body>\r\n");
}

TEST_F(Pubset, TranscriptAndCatalogueFilesGoIntoThePages) {
    AddRecording("My Voice");
    AddPlayer("Blue", "<html>\n<body><object>Blue</object></body>\n</html>");
    // The transcript has a non-ASCII letter in UTF-8, markup characters and a CR LF end. The page
    // check below expects a numeric character reference, escaped & < > and no line end inside the
    // paragraph.
    Write(Root.path() + "/said.txt", "Tr\xc3\xa4nen & <b>Blue</b>\r\n");
    Write(Root.path() + "/de.ini", "[Strings]\nWebPageLanguage=de\nWebTranscriptLbl=Abschrift\n");
    ASSERT_EQ(Run({"--transcript-file", Root.path() + "/said.txt", "--catalogue",
                   Root.path() + "/de.ini"}),
              0)
        << Err.toStdString();
    const QByteArray page = Read(Gen() + "My_Voice.htm");
    EXPECT_TRUE(page.startsWith("<html lang=\"de\">\r\n")) << page.toStdString();
    EXPECT_TRUE(page.contains("<summary>Abschrift</summary>\r\n<p class=\"vm-transcript-text\" "
                              "id=\"vmTranscript\">Tr&#228;nen &amp; &lt;b&gt;Blue&lt;/b&gt;</p>"))
        << page.toStdString();
    EXPECT_TRUE(
        Read(Gen() + "My_Voice_email.htm").contains("<h2 id=\"vmTranscriptTitle\">Abschrift</h2>"));
    // a transcript file that is not there is a wrong argument, not an empty transcript
    EXPECT_EQ(Run({"--transcript-file", Root.path() + "/none.txt"}), 2);
}

TEST_F(Pubset, DefaultsAreTheSettingsDefaults) {
    AddRecording("My Voice");
    AddPlayer("Blue", "x");
    ASSERT_EQ(Run({}), 0) << Err.toStdString();
    EXPECT_EQ(Out[0],
              "sample-params: autostart=0&powered=1&playbtn=1&stopbtn=1&pausebtn=1&end=yes");
    EXPECT_EQ(Out[2], "email: http:///My_Voice_email.htm");
    EXPECT_EQ(Out[12], "  <PARAM NAME=movie VALUE=\"My_Voice.swf\">");
}

TEST_F(Pubset, FailedGenerationExitsWithOneAndTheMessage) {
    // With no MP3 present, generation fails. The run must exit with 1, name the missing file in
    // the message and leave no page behind.
    AddPlayer("Blue", "x"); // no recording
    EXPECT_EQ(Run({}), 1);
    EXPECT_TRUE(Err.startsWith("File error creating the files\n")) << Err.toStdString();
    EXPECT_TRUE(Err.contains("My Voice.mp3"));
    EXPECT_FALSE(QFileInfo::exists(Gen() + "My_Voice.htm"));
    // wrong arguments are told apart from a failed run
    EXPECT_EQ(Run({"--autostart", "yes"}), 2);
    EXPECT_EQ(Run({"--bogus", "1"}), 2);
}

} // namespace
