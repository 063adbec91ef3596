// The player parameter string, the player list and the 8-bit text files.

#include "WebFixture.h"
#include "core/TextCatalogue.h"
#include "web/PlayerStyles.h"

namespace {

// The flags are taken positionally in the order autoStart, play, stop, pause, reseller,
// removeLink, then the affiliate text.
TPlayerOptions Opts(bool autoStart, bool play, bool stop, bool pause, bool reseller,
                    bool removeLink, const QString& affiliate) {
    TPlayerOptions o;
    o.AutoStart = autoStart;
    o.PlayBtn = play;
    o.StopBtn = stop;
    o.PauseBtn = pause;
    o.Reseller = reseller;
    o.RemoveLink = removeLink;
    o.Affiliate = affiliate;
    return o;
}

// The sample string differs from the published one only in powered, which is 1 unless RemoveLink
// is set; the published string always has powered=0.
TEST(PlayerParamString, PairsInTheirFixedOrderForSampleAndPublishedUse) {
    struct Case {
        TPlayerOptions Options;
        const char* Sample;
        const char* Published;
    } cases[] = {
        {TPlayerOptions{}, "autostart=0&powered=1&playbtn=1&stopbtn=1&pausebtn=1&end=yes",
         "autostart=0&powered=0&playbtn=1&stopbtn=1&pausebtn=1&end=yes"},
        // no link wanted: the sample shows none either
        {Opts(false, true, true, true, false, true, ""),
         "autostart=0&powered=0&playbtn=1&stopbtn=1&pausebtn=1&end=yes",
         "autostart=0&powered=0&playbtn=1&stopbtn=1&pausebtn=1&end=yes"},
        // each flag lands in its own pair
        {Opts(true, false, true, false, false, false, ""),
         "autostart=1&powered=1&playbtn=0&stopbtn=1&pausebtn=0&end=yes",
         "autostart=1&powered=0&playbtn=0&stopbtn=1&pausebtn=0&end=yes"},
        {Opts(false, true, false, true, false, false, ""),
         "autostart=0&powered=1&playbtn=1&stopbtn=0&pausebtn=1&end=yes",
         "autostart=0&powered=0&playbtn=1&stopbtn=0&pausebtn=1&end=yes"},
        // the affiliate pair needs both the reseller flag and an identifier
        {Opts(false, true, true, true, true, false, ""),
         "autostart=0&powered=1&playbtn=1&stopbtn=1&pausebtn=1&end=yes",
         "autostart=0&powered=0&playbtn=1&stopbtn=1&pausebtn=1&end=yes"},
        {Opts(false, true, true, true, false, false, "abc"),
         "autostart=0&powered=1&playbtn=1&stopbtn=1&pausebtn=1&end=yes",
         "autostart=0&powered=0&playbtn=1&stopbtn=1&pausebtn=1&end=yes"},
        {Opts(false, true, true, true, true, false, "abc"),
         "autostart=0&powered=1&playbtn=1&stopbtn=1&pausebtn=1&affiliate=abc&end=yes",
         "autostart=0&powered=0&playbtn=1&stopbtn=1&pausebtn=1&affiliate=abc&end=yes"},
        // encoded, so it can never add or override a pair
        {Opts(false, true, true, true, true, true, "a b&c=d"),
         "autostart=0&powered=0&playbtn=1&stopbtn=1&pausebtn=1&affiliate=a%20b%26c%3Dd&end=yes",
         "autostart=0&powered=0&playbtn=1&stopbtn=1&pausebtn=1&affiliate=a%20b%26c%3Dd&end=yes"},
    };
    // Each set of options is checked for both uses.
    for (const Case& c : cases) {
        EXPECT_EQ(PlayerParamString(c.Options, TParamUse::Sample), c.Sample);
        EXPECT_EQ(PlayerParamString(c.Options, TParamUse::Published), c.Published);
    }
}

class PlayerFolder : public WebFolders {};

// What the player list shows for each player; the players themselves stay
// known by their file names.
TEST(PlayerLabels, OurPlayersReadWellOthersKeepTheirNamesAndNoTwoLookAlike) {
    // The catalogue is built from the given INI bytes, so an empty string means no catalogue
    // entries.
    const auto labels = [](const QStringList& players, const QByteArray& ini) {
        return PlayerLabels(players, TTextCatalogue::FromBytes(ini));
    };
    struct Case {
        const char* What;
        QStringList Players;
        QByteArray Ini;
        QStringList Shown;
    } cases[] = {
        {"built-in names, no catalogue",
         {"CompactPanel", "RoundButton", "SlimBar", "MyOwn", "Blue Wave"},
         "",
         {"Compact Panel", "Round Button", "Slim Bar", "MyOwn", "Blue Wave"}},
        {"the catalogue renames ours and names an added one",
         {"CompactPanel", "MyOwn"},
         "[Strings]\nStep2PlayerNameCompactPanel=Kompakt\nstep2playernamemyown=Mine\n",
         {"Kompakt", "Mine"}},
        {"an empty name is no name",
         {"SlimBar"},
         "[Strings]\nStep2PlayerNameSlimBar=\n",
         {"SlimBar"}},
        {"a label that is another player's name",
         {"Round Button", "RoundButton"},
         "",
         {"Round Button", "RoundButton"}},
        {"two labels alike",
         {"A", "B", "C"},
         "[Strings]\nStep2PlayerNameA=Same\nStep2PlayerNameB=same\nStep2PlayerNameC=Own\n",
         {"A", "B", "Own"}},
    };
    // The cases show that catalogue keys match regardless of case, that an empty entry counts as
    // missing, and that labels which collide with a player's name or with each other, ignoring
    // case, fall back to the file names, as A and B do while C keeps Own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(labels(c.Players, c.Ini), c.Shown);
    }
}

// Only a lowercase .swf suffix counts: Upper.SWF, a bare "swf" and the folder are left out, and
// .hidden.swf is listed as ".hidden".
TEST_F(PlayerFolder, ListsMoviesByNameWithBlanksKeptAndNothingElse) {
    for (const char* f : {"Blue Wave.swf", "alpha.swf", "Zed.swf", "notes.txt", "Blue Wave.htm",
                          "Upper.SWF", ".hidden.swf", "swf"})
        Write(Swf() + f, "x");
    QDir(Swf()).mkpath("folder.swf");
    // The names come back without .swf, sorted regardless of case, blanks kept; a missing folder
    // gives an empty list.
    EXPECT_EQ(ListPlayers(Swf()), (QStringList{".hidden", "alpha", "Blue Wave", "Zed"}));
    EXPECT_TRUE(ListPlayers(Root.path() + "/missing/").isEmpty());
}

// The sample file is the player's name plus .txt, holding the sample parameter string and one
// CRLF.
TEST_F(PlayerFolder, SampleParamFileIsOneLineWithCrLfNamedAfterThePlayer) {
    QString why;
    ASSERT_TRUE(WriteSampleParamFile(Swf(), "Blue Wave", TPlayerOptions{}, &why));
    EXPECT_EQ(Read(Swf() + "Blue Wave.txt"),
              "autostart=0&powered=1&playbtn=1&stopbtn=1&pausebtn=1&end=yes\r\n");
    // written whole: a shorter string leaves nothing of the longer one
    ASSERT_TRUE(WriteSampleParamFile(Swf(), "Blue Wave",
                                     Opts(false, true, true, true, true, false, "x"), &why));
    // Writing the longer string first and then the default one shows the file is replaced whole,
    // with no tail left over.
    ASSERT_TRUE(WriteSampleParamFile(Swf(), "Blue Wave", TPlayerOptions{}, &why));
    EXPECT_EQ(Read(Swf() + "Blue Wave.txt"),
              "autostart=0&powered=1&playbtn=1&stopbtn=1&pausebtn=1&end=yes\r\n");
    // a folder that cannot take the file reports why
    EXPECT_FALSE(WriteSampleParamFile(Root.path() + "/missing/", "Blue", TPlayerOptions{}, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(PlayerFolder, TextLinesEndAtAnyLineBreakAndKeepEveryByte) {
    // CRLF, LF and a lone CR each end a line, the blank line between two CRLFs is kept, and the
    // last line counts even without a break.
    Write(Gen() + "t.htm", QByteArray("a\r\nb\nc\rd\r\n\r\n\xe9\xff tail"));
    QList<QByteArray> lines;
    QString why;
    ASSERT_TRUE(LoadTextLines(Gen() + "t.htm", &lines, &why));
    EXPECT_EQ(lines, (QList<QByteArray>{"a", "b", "c", "d", "", "\xe9\xff tail"}));
    ASSERT_TRUE(SaveTextLines(Gen() + "u.htm", lines, &why));
    // Saving ends every line with CRLF, the last one included, and keeps the bytes above 127
    // unchanged.
    EXPECT_EQ(Read(Gen() + "u.htm"), QByteArray("a\r\nb\r\nc\r\nd\r\n\r\n\xe9\xff tail\r\n"));
    // A file that does not exist makes LoadTextLines return false.
    EXPECT_FALSE(LoadTextLines(Gen() + "none.htm", &lines, &why));
}

} // namespace
