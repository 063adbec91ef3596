// Generation of the published file set on small fake players.

#include "web/PublishedSet.h"
#include "WebFixture.h"
#include "core/FileCopy.h"
#include "core/PublishedFiles.h"

#include <cctype>
#include <vector>

namespace {

// The fixture folders give each test its own MP3, SWF and generated folders under Root.
class PublishedSet : public WebFolders {
  protected:
    // The options are left at their defaults unless a test sets them.
    TPublishInput Input(const QString& recording, const QString& player) const {
        TPublishInput in;
        in.Recording = recording;
        in.Player = player;
        in.Mp3Folder = Mp3();
        in.SwfFolder = Swf();
        in.GenFolder = Gen();
        return in;
    }
    // runs with hooks that log progress and the points the window hangs on
    TPublishResult Run(const TPublishInput& in) {
        // Cleared first, so each run's log holds only that run's events.
        Log.clear();
        TPublishHooks h;
        // Progress values and named events go into one log, so a test can check at which
        // percentage each point the window waits on is reached.
        h.Progress = [this](int p) { Log.push_back(std::to_string(p)); };
        h.CodeReady = [this] { Log.push_back("code"); };
        h.EmailReady = [this] { Log.push_back("email"); };
        h.PagesWritten = [this] { Log.push_back("pages"); };
        return GeneratePublishedSet(in, h);
    }
    // Folders are listed too, so a folder made to block a file shows up in the expected list;
    // sorting by name keeps the list stable.
    QStringList GenFiles() const {
        return QDir(Gen()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    std::vector<std::string> Log;
};

// Line ends are mixed, and "Blue" is spelled in three letter cases, once inside "Blueprint". The
// body tag is lower case while the closing tags are upper case, so both replacement and line-end
// rewriting are exercised.
const QByteArray kTemplate =
    "<HTML><HEAD><TITLE>Blue player</TITLE></HEAD>\r\n"
    "<body bgcolor=\"#FFFFFF\">\r\n"
    "<object data=\"BLUE.swf\"><param name=\"params\" value=\"blue.txt\">\n"
    "Blueprint of bLuE</object>\r\n"
    "</BODY></HTML>";

TEST_F(PublishedSet, FiveFilesNamedAfterTheRecordingWithTheirContents) {
    AddRecording("My New File Name", "mp3 bytes");
    AddPlayer("Blue", kTemplate, "movie bytes");
    TPublishInput in = Input("My New File Name", "Blue");
    in.Options.AutoStart = true;
    in.Options.Reseller = true;
    in.Options.Affiliate = "abc";
    const TPublishResult r = Run(in);
    ASSERT_TRUE(r.Ok) << r.Reason.toStdString();
    // Sorted by name, .htm comes first, and the e-mail page comes last because '.' sorts before
    // '_'.
    EXPECT_EQ(GenFiles(),
              (QStringList{"My_New_File_Name.htm", "My_New_File_Name.mp3", "My_New_File_Name.swf",
                           "My_New_File_Name.txt", "My_New_File_Name_email.htm"}));
    // The write order differs from the listing: MP3, movie, page, e-mail page, parameter file.
    EXPECT_EQ(TPublishedFiles("My New File Name").WriteOrder(),
              (QStringList{"My_New_File_Name.mp3", "My_New_File_Name.swf", "My_New_File_Name.htm",
                           "My_New_File_Name_email.htm", "My_New_File_Name.txt"}));
    // The recording and the movie are copied byte for byte.
    EXPECT_EQ(Read(Gen() + "My_New_File_Name.mp3"), "mp3 bytes");
    EXPECT_EQ(Read(Gen() + "My_New_File_Name.swf"), "movie bytes");
    // every spelling of the player's name, also inside words and in the
    // template's own title; body untouched here
    EXPECT_EQ(Read(Gen() + "My_New_File_Name.htm"),
              "<HTML><HEAD><TITLE>My_New_File_Name player</TITLE></HEAD>\r\n"
              "<body bgcolor=\"#FFFFFF\">\r\n"
              "<object data=\"My_New_File_Name.swf\"><param name=\"params\" "
              "value=\"My_New_File_Name.txt\">\r\n"
              "My_New_File_Nameprint of My_New_File_Name</object>\r\n"
              "</BODY></HTML>\r\n");
    // the e-mail page: the body tag gains the window placement, its attribute
    // stays, and the body becomes the main part headed by the message's name
    EXPECT_EQ(Read(Gen() + "My_New_File_Name_email.htm"),
              "<HTML><HEAD><TITLE>My_New_File_Name player</TITLE></HEAD>\r\n"
              "<BODY onLoad=\"resizeTo(250, 250); moveTo(50, 50)\" bgcolor=\"#FFFFFF\">\r\n"
              "<main>\r\n"
              "<h1 class=\"vm-title\">My New File Name</h1>\r\n"
              "<object data=\"My_New_File_Name.swf\"><param name=\"params\" "
              "value=\"My_New_File_Name.txt\">\r\n"
              "My_New_File_Nameprint of My_New_File_Name</object>\r\n"
              "</main>\r\n"
              "</BODY></HTML>\r\n");
    // published players never show the link
    EXPECT_EQ(Read(Gen() + "My_New_File_Name.txt"),
              "autostart=1&powered=0&playbtn=1&stopbtn=1&pausebtn=1&affiliate=abc&end=yes\r\n");
    // Events sit between fixed progress steps: the code is ready after 50, the e-mail link after
    // 70, and the pages after 80.
    EXPECT_EQ(Log, (std::vector<std::string>{"10", "30", "40", "50", "code", "60", "70", "email",
                                             "80", "pages", "90", "100"}));
    // the player's own files are left alone
    EXPECT_EQ(Read(Swf() + "Blue.htm"), kTemplate);
}

TEST_F(PublishedSet, SecondRunOverwritesEveryFile) {
    AddRecording("Voice", "first");
    // A template with no html or body tags at all, to show what the generators do with bare text.
    AddPlayer("Blue", "Blue one", "movie 1");
    ASSERT_TRUE(Run(Input("Voice", "Blue")).Ok);
    AddRecording("Voice", "second");
    AddPlayer("Blue", "Blue two", "movie 2");
    TPublishInput in = Input("Voice", "Blue");
    // Only the play button changes between runs, so the parameter file must be rewritten rather
    // than kept.
    in.Options.PlayBtn = false;
    ASSERT_TRUE(Run(in).Ok);
    EXPECT_EQ(Read(Gen() + "Voice.mp3"), "second");
    EXPECT_EQ(Read(Gen() + "Voice.swf"), "movie 2");
    // A template without a final line end still gets "\r\n" at its end.
    EXPECT_EQ(Read(Gen() + "Voice.htm"), "Voice two\r\n");
    // With no body tag, no window placement is added, but main and the heading still wrap the
    // whole text.
    EXPECT_EQ(Read(Gen() + "Voice_email.htm"),
              "<main>\r\n<h1 class=\"vm-title\">Voice</h1>\r\nVoice two\r\n</main>\r\n");
    // With no affiliate given, that pair is left out entirely.
    EXPECT_EQ(Read(Gen() + "Voice.txt"),
              "autostart=0&powered=0&playbtn=0&stopbtn=1&pausebtn=1&end=yes\r\n");
}

// The longest name the rule lets through is written again and again: each
// file replaced in one step needs a temporary name a little longer than its
// own.
TEST_F(PublishedSet, TheLongestAcceptedNameIsGeneratedAndItsTranscriptSavedTwice) {
#ifdef _WIN32
    GTEST_SKIP() << "wine keeps the files on a Linux file system, whose limit is in UTF-8 bytes; the name rule on Windows counts UTF-16 units";
#endif
    // The letter takes one byte in UTF-8 or three, so the name limit is reached both by character
    // count and by byte count.
    for (const QChar letter : {QChar('a'), QChar(0x8a9e)}) { // one byte and three in UTF-8
        SCOPED_TRACE(int(letter.unicode()));
        // The loop stops at the longest accepted length; the other test file's cases give 233 for
        // 'a' and 77 for the three-byte letter, which is 231 bytes.
        int n = 1;
        while (CheckRecordingName(QString(n + 1, letter)) == TNameProblem::None)
            ++n;
        const QString name(n, letter);
        // encodeName gives the bytes the file system sees, and 225 is checked so the test really
        // works near the limit.
        ASSERT_GE(QFile::encodeName(name).size(), 225) << "names as long as the files allow";
        const TPublishedFiles set(name);
        AddRecording(name);
        AddPlayer("Blue", kTemplate);
        QDir copies(Root.path() + "/copies");
        ASSERT_TRUE(copies.mkpath("."));
        // The second round finds every file already there, so each one must be replaced in place;
        // that is where the longer temporary names come in.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            const TPublishResult r = Run(Input(name, "Blue"));
            EXPECT_TRUE(r.Ok) << r.FailedFile.toStdString() << ": " << r.Reason.toStdString();
            EXPECT_TRUE(set.CompleteIn(Gen()));
            QString why;
            const QString said = QString("said %1").arg(round);
            // The second round's save replaces the first transcript file, again through a
            // temporary.
            EXPECT_TRUE(SaveTranscript(set.TranscriptIn(Mp3()), said, &why)) << why.toStdString();
            EXPECT_EQ(LoadTranscript(set.TranscriptIn(Mp3())), said);
            // and copied to a folder over the copies made before
            for (const QString& file : set.SendOrder()) {
                const TCopyOutcome c = CopyOneFile(Gen() + file, copies.filePath(file));
                EXPECT_EQ(c.State, TCopyOutcome::Copied) << c.Error.toStdString();
            }
        }
        // Emptied so the next letter starts without the last letter's files.
        QDir(Gen()).removeRecursively();
        QDir().mkpath(Gen());
        copies.removeRecursively();
    }
}

TEST_F(PublishedSet, FailuresStopAtTheFileAndKeepWhatWasWritten) {
    struct Case {
        const char* What;
        // Damage is done after the recording and player are in place, so exactly one thing is
        // wrong in each case.
        std::function<void(PublishedSet&)> Break;
        QString FailedAt;         // relative to the scratch root
        QStringList Left;         // what the generated folder holds afterwards
        std::string LastProgress; // the bar stays where the run stopped
    };
    // For the generated folder, the failed paths read /MRL under the root.
    const std::vector<Case> cases = {
        {"recording removed outside the program",
         [](PublishedSet& t) { QFile::remove(t.Mp3() + "My Voice.mp3"); },
         "/MP3/My Voice.mp3",
         {},
         "10"},
        {"movie missing",
         [](PublishedSet& t) { QFile::remove(t.Swf() + "Blue.swf"); },
         "/SWF/Blue.swf",
         {"My_Voice.mp3"},
         "30"},
        {"movie target not writable",
         [](PublishedSet& t) { QDir(t.Gen()).mkpath("My_Voice.swf"); },
         "/MRL/My_Voice.swf",
         {"My_Voice.mp3", "My_Voice.swf"},
         "30"},
        {"template missing",
         [](PublishedSet& t) { QFile::remove(t.Swf() + "Blue.htm"); },
         "/SWF/Blue.htm",
         {"My_Voice.mp3", "My_Voice.swf"},
         "50"},
        {"e-mail page not writable",
         [](PublishedSet& t) { QDir(t.Gen()).mkpath("My_Voice_email.htm"); },
         "/MRL/My_Voice_email.htm",
         {"My_Voice.htm", "My_Voice.mp3", "My_Voice.swf", "My_Voice_email.htm"},
         "70"},
        {"generated folder missing",
         [](PublishedSet& t) { QDir(t.Gen()).removeRecursively(); },
         "/MRL/My_Voice.mp3",
         {},
         "10"},
    };
    // Each case empties the generated folder first, since the case before leaves files or blocking
    // folders in it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        QDir(Gen()).removeRecursively();
        QDir().mkpath(Gen());
        AddRecording("My Voice");
        AddPlayer("Blue", kTemplate);
        c.Break(*this);
        const TPublishResult r = Run(Input("My Voice", "Blue"));
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.FailedFile, Root.path() + c.FailedAt);
        EXPECT_FALSE(r.Reason.isEmpty());
        EXPECT_EQ(GenFiles(), c.Left);
        // Only the last numeric entry counts; event names in the log are skipped.
        std::string last;
        for (const std::string& e : Log)
            if (std::isdigit(static_cast<unsigned char>(e[0])))
                last = e;
        EXPECT_EQ(last, c.LastProgress);
        // The message is the heading, a '\r', the failed path in native separators, ": " and the
        // reason.
        EXPECT_EQ(GenerationErrorText(r, "File error creating the files"),
                  "File error creating the files\r" + QDir::toNativeSeparators(r.FailedFile) +
                      ": " + r.Reason);
    }
}

// Source and target are the same file, so copying is skipped, and the content must survive
// unchanged.
TEST_F(PublishedSet, RecordingAlreadyInTheGeneratedFolderNeedsNoCopy) {
    AddPlayer("Blue", kTemplate);
    TPublishInput in = Input("Voice", "Blue");
    in.Mp3Folder = Gen();
    Write(Gen() + "Voice.mp3", "kept");
    ASSERT_TRUE(Run(in).Ok);
    EXPECT_EQ(Read(Gen() + "Voice.mp3"), "kept");
}

TEST(ReplaceNoCase, AsciiLettersFoldOtherBytesMatchExactly) {
    // Matches are found inside words and one right after another.
    EXPECT_EQ(ReplaceNoCase("aBlUe blue BLUEblue", "Blue", "N"), "aN N NN");
    // Only ASCII letters fold: é matches its own bytes, while É (\xc3\x89) differs and stays.
    EXPECT_EQ(ReplaceNoCase("\xc3\xa9t\xc3\x89", "\xc3\xa9", "e"), "et\xc3\x89");
    // Matches do not overlap and are taken left to right: "aa" is replaced, and the third 'a' is
    // left.
    EXPECT_EQ(ReplaceNoCase("aaa", "aa", "b"), "ba");
    // An empty pattern matches nothing and returns the text unchanged.
    EXPECT_EQ(ReplaceNoCase("abc", "", "x"), "abc");
}

} // namespace
