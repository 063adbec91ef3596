/*
 * Tests the functions that load and save the program's settings against a store file in a
 * temporary folder provided by the StoreFolder fixture. Loading comes in three calls, LoadFolders,
 * LoadRecordingFormat and LoadAccountsAndOptions, each filling part of one WizardState, with
 * stored texts that are absent or not numbers falling back to defaults. SaveSettings writes fixed
 * lists of names into the Settings and Alerts sections and replaces the file once; reading it back
 * with the three loaders gives the saved values. The window-position text is parsed, formatted and
 * fitted onto a desktop by free functions that need no store.
 */
#include "ReplaceWatch.h"
#include "StoreFixture.h"
#include "core/SettingsIO.h"

#include <QFileInfo>

namespace {

// Section name where SaveSettings writes every value except the alerts.
const QString S = QStringLiteral("Settings");
const QString D = QStringLiteral("Defaults");

// The Stored triples are written before loading; the first three numbers are the expected working
// format, the last three the expected Defaults.
struct FormatCase {
    const char* Name;
    std::vector<std::tuple<const char*, const char*, const char*>> Stored; // section, name, text
    int SampleRate, Channels, BitRate;
    int DefSampleRate, DefChannels, DefBitRate;
};

} // namespace

using SettingsIOTest = StoreFolder;

// Traced: a stored 16 kbit/s at 22050 Hz becomes 32, while at 11025 Hz it is kept; a Defaults bit
// rate of 24 stays 24 as a default, yet the working rate at 22050 Hz is 32; "fast" and "x" are not
// numbers, so the rate takes the Defaults 44100 and channels fall back to 1.
TEST_F(SettingsIOTest, RecordingFormatLoadsDefaultsFirstAndKeepsLowRatesFor11025HzOnly) {
    const FormatCase cases[] = {
        {"nothing stored", {}, 22050, 1, 32, 22050, 1, 32},
        {"16 kbit/s at 22050 Hz",
         {{"Settings", "HZ", "22050"}, {"Settings", "BitRate", "16"}},
         22050,
         1,
         32,
         22050,
         1,
         32},
        {"16 kbit/s at 11025 Hz",
         {{"Settings", "HZ", "11025"}, {"Settings", "BitRate", "16"}},
         11025,
         1,
         16,
         22050,
         1,
         32},
        {"rate from Defaults", {{"Defaults", "HZ", "44100"}}, 44100, 1, 32, 44100, 1, 32},
        {"low default rate at 22050 Hz",
         {{"Defaults", "BitRate", "24"}},
         22050,
         1,
         32,
         22050,
         1,
         24},
        {"low default rate at a default 11025 Hz",
         {{"Defaults", "HZ", "11025"}, {"Defaults", "BitRate", "8"}},
         11025,
         1,
         8,
         11025,
         1,
         8},
        {"stereo", {{"Defaults", "Channels", "2"}}, 22050, 2, 32, 22050, 2, 32},
        {"not a number falls back to the default",
         {{"Defaults", "HZ", "44100"}, {"Settings", "HZ", "fast"}, {"Settings", "Channels", "x"}},
         44100,
         1,
         32,
         44100,
         1,
         32},
        {"values the dialog does not offer are taken as stored",
         {{"Settings", "HZ", "48000"},
          {"Settings", "Channels", "6"},
          {"Settings", "BitRate", "44"}},
         48000,
         6,
         44,
         22050,
         1,
         32},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The file is removed on each pass so a case never sees values stored by the one before
        // it.
        QFile::remove(Path());
        TSettingsStore store(Path());
        for (const auto& [section, name, text] : c.Stored)
            ASSERT_TRUE(store.WriteString(section, name, text));
        WizardState st;
        // Preset to other values to show the loader sets 16-bit samples and MPEG version 1
        // whatever the store holds.
        st.SampleBits = 8;
        st.MpegVersion = 2;
        LoadRecordingFormat(store, st);
        EXPECT_EQ(st.SampleRate, c.SampleRate);
        EXPECT_EQ(st.Channels, c.Channels);
        EXPECT_EQ(st.BitRate, c.BitRate);
        EXPECT_EQ(st.DefSampleRate, c.DefSampleRate);
        EXPECT_EQ(st.DefChannels, c.DefChannels);
        EXPECT_EQ(st.DefBitRate, c.DefBitRate);
        EXPECT_EQ(st.SampleBits, 16);
        EXPECT_EQ(st.MpegVersion, 1);
    }
}

// The program folder's MP3/, MRL/ and SWF/ subfolders are used whether or not it ends in a slash;
// a stored value replaces the first two, while SwfFolder stays under the program folder.
TEST_F(SettingsIOTest, FoldersDefaultToTheProgramFolder) {
    TSettingsStore store(Path());
    WizardState st;
    LoadFolders(store, st, "/opt/murmelo");
    EXPECT_EQ(st.Mp3Folder, "/opt/murmelo/MP3/");
    EXPECT_EQ(st.GenFolder, "/opt/murmelo/MRL/");
    EXPECT_EQ(st.SwfFolder, "/opt/murmelo/SWF/");

    // Written as "mp3path", yet read into Mp3Folder, though saving names the value "MP3Path".
    ASSERT_TRUE(store.WriteString(S, "mp3path", "/home/me/voice/"));
    ASSERT_TRUE(store.WriteString(S, "MRLPath", "/srv/out/"));
    LoadFolders(store, st, "/opt/murmelo/");
    EXPECT_EQ(st.Mp3Folder, "/home/me/voice/");
    EXPECT_EQ(st.GenFolder, "/srv/out/");
    EXPECT_EQ(st.SwfFolder, "/opt/murmelo/SWF/");
}

// The first load runs on an empty store, so every field must end up at its default; record
// captures each player flag reported, in call order.
TEST_F(SettingsIOTest, AccountsAndOptionsTakeTheirDefaultsAndReportEachPlayerFlag) {
    TSettingsStore store(Path());
    std::vector<std::pair<QString, bool>> reported;
    auto record = [&](const QString& n, bool v) { reported.emplace_back(n, v); };

    WizardState st;
    // Each field starts opposite to its default, so only an actual load can make the expectations
    // below pass.
    st.FtpHost = "stale";
    st.PlayBtn = st.StopBtn = st.PauseBtn = false;
    st.AutoStart = st.Reseller = st.RemoveLink = st.Polish = st.FtpSftp = true;
    st.AlertUploadComplete = st.AlertMp3FolderChanged = false;
    LoadAccountsAndOptions(store, st, record);
    EXPECT_EQ(st.FtpHost, "");
    EXPECT_TRUE(st.PlayBtn && st.StopBtn && st.PauseBtn);
    EXPECT_FALSE(st.AutoStart || st.Reseller || st.RemoveLink || st.Polish || st.FtpSftp);
    EXPECT_TRUE(st.AlertUploadComplete && st.AlertMp3FolderChanged && st.AlertFtpSettings);
    using R = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(reported,
              (R{{"PlayBtn", true}, {"StopBtn", true}, {"PauseBtn", true}, {"AutoStart", false}}));

    // The flags show how texts are read: "1", "5" and "2" count as on, "0" as off, and "yes", not
    // being a number, leaves PauseBtn at its default of on.
    const std::pair<const char*, const char*> stored[] = {{"FTP", "ftp.example.com"},
                                                          {"User", "me"},
                                                          {"Pass", "pw"},
                                                          {"Folder", "voice"},
                                                          {"URL", "www.example.com/voice"},
                                                          {"UserMRL", "hu"},
                                                          {"PassMRL", "hp"},
                                                          {"URLMRL", "hurl"},
                                                          {"FolderMRL", "hf"},
                                                          {"Affiliate", "aff"},
                                                          {"Reseller", "1"},
                                                          {"Link", "5"},
                                                          {"ImportPath", "/imp/"},
                                                          {"PlayBtn", "0"},
                                                          {"StopBtn", "2"},
                                                          {"PauseBtn", "yes"},
                                                          {"AutoStart", "1"},
                                                          {"FilesCopyPath", "/copy/"}};
    for (const auto& [n, v] : stored)
        ASSERT_TRUE(store.WriteString(S, n, v));
    // A bool written as false turns that alert off; the text "no" is not a number, so the other
    // alert keeps its default.
    ASSERT_TRUE(store.WriteBool("Alerts", "Upload Complete", false));
    ASSERT_TRUE(store.WriteString("Alerts", "MP3 Folder Changed", "no"));
    reported.clear();
    LoadAccountsAndOptions(store, st, record);
    EXPECT_EQ(st.FtpHost, "ftp.example.com");
    EXPECT_EQ(st.FtpUser, "me");
    EXPECT_EQ(st.FtpPass, "pw");
    EXPECT_EQ(st.FtpFolder, "voice");
    EXPECT_EQ(st.FtpUrl, "www.example.com/voice");
    EXPECT_EQ(st.HostedUser, "hu");
    EXPECT_EQ(st.HostedPass, "hp");
    EXPECT_EQ(st.HostedUrl, "hurl");
    EXPECT_EQ(st.HostedFolder, "hf");
    EXPECT_EQ(st.Affiliate, "aff");
    EXPECT_TRUE(st.Reseller);
    EXPECT_TRUE(st.RemoveLink);
    EXPECT_EQ(st.ImportPath, "/imp/");
    EXPECT_EQ(st.FilesCopyPath, "/copy/");
    EXPECT_FALSE(st.AlertUploadComplete);
    EXPECT_TRUE(st.AlertMp3FolderChanged) << "not a number: the default";
    EXPECT_EQ(reported,
              (R{{"PlayBtn", false}, {"StopBtn", true}, {"PauseBtn", true}, {"AutoStart", true}}));
}

// Every field is set away from its default, including a password with a quote and a backslash, so
// the reload shows that each survives the write.
TEST_F(SettingsIOTest, SavingWritesEveryValueInItsOrderAndLoadsBackTheSameState) {
    WizardState st;
    st.SampleRate = 44100;
    st.Channels = 2;
    st.BitRate = 128;
    st.FtpHost = "ftp.example.com";
    st.FtpUser = "user";
    st.FtpPass = "p=\"w\"\\d";
    st.FtpFolder = "voice";
    st.FtpUrl = "www.example.com/voice/";
    st.HostedUser = "hu";
    st.HostedPass = "hp";
    st.HostedFolder = "hf";
    st.HostedUrl = "hurl";
    st.Affiliate = "aff";
    st.Mp3Folder = "/m/MP3/";
    st.GenFolder = "/m/MRL/";
    st.Reseller = true;
    st.RemoveLink = true;
    st.ImportPath = "/imp/";
    st.PlayBtn = false;
    st.PauseBtn = false;
    st.AutoStart = true;
    st.FilesCopyPath = "/copy/";
    st.FtpPassive = true;
    st.FtpTls = true;
    st.FtpSftp = true;
    st.Polish = true;
    st.AlertFilesGenerated = false;
    st.AlertUploadNotComplete = false;

    TSettingsStore store(Path());
    // The third argument is true here, and ReadWindowStateWS then returns 2; with false, as below,
    // it returns 0.
    ASSERT_TRUE(SaveSettings(store, st, true));
    // Names come back in the order SaveSettings writes them: 29 in Settings and 7 in Alerts.
    EXPECT_EQ(store.ValueNames(S),
              (QStringList{"HZ",      "Res",     "Channels",  "BitRate",   "WS",
                           "FTP",     "User",    "Pass",      "Folder",    "URL",
                           "UserMRL", "PassMRL", "FolderMRL", "URLMRL",    "Affiliate",
                           "MP3Path", "MRLPath", "Reseller",  "Link",      "ImportPath",
                           "PlayBtn", "StopBtn", "PauseBtn",  "AutoStart", "FilesCopyPath",
                           "Passive", "TLS",     "SFTP",      "Polish"}));
    EXPECT_EQ(store.ReadString(S, "SFTP", {}), "1");
    EXPECT_EQ(store.ReadString(S, "Polish", {}), "1");
    EXPECT_EQ(store.ValueNames("Alerts"),
              (QStringList{"FTP Settings", "File Settings", "Files Generated", "Recording Complete",
                           "Upload Not Complete", "Upload Complete", "MP3 Folder Changed"}));
    EXPECT_EQ(store.ReadString(S, "Res", {}), "16");
    EXPECT_EQ(ReadWindowStateWS(store), 2);
    EXPECT_EQ(store.ReadString(S, "PlayBtn", {}), "0");
    EXPECT_EQ(store.ReadString("Alerts", "Files Generated", {}), "0");

    WizardState back;
    // "/elsewhere/" does not apply to the MP3 and generated folders because both are stored;
    // LoadAccountsAndOptions gets an empty callback.
    LoadFolders(store, back, "/elsewhere/");
    LoadRecordingFormat(store, back);
    LoadAccountsAndOptions(store, back, {});
    EXPECT_EQ(back.SampleRate, 44100);
    EXPECT_EQ(back.Channels, 2);
    EXPECT_EQ(back.BitRate, 128);
    EXPECT_EQ(back.Mp3Folder, st.Mp3Folder);
    EXPECT_EQ(back.GenFolder, st.GenFolder);
    EXPECT_EQ(back.FtpPass, st.FtpPass);
    EXPECT_EQ(back.HostedFolder, "hf");
    EXPECT_EQ(back.HostedUrl, "hurl");
    EXPECT_EQ(back.FilesCopyPath, "/copy/");
    EXPECT_TRUE(back.FtpPassive);
    EXPECT_TRUE(back.FtpTls);
    EXPECT_TRUE(back.FtpSftp);
    EXPECT_TRUE(back.Polish);
    EXPECT_EQ(std::tie(back.Reseller, back.RemoveLink, back.PlayBtn, back.StopBtn, back.PauseBtn,
                       back.AutoStart),
              std::make_tuple(true, true, false, true, false, true));
    EXPECT_EQ(std::tie(back.AlertFtpSettings, back.AlertFileSettings, back.AlertFilesGenerated,
                       back.AlertRecordingComplete, back.AlertUploadNotComplete,
                       back.AlertUploadComplete, back.AlertMp3FolderChanged),
              std::make_tuple(true, true, false, true, false, true, true));

    // emptied texts are written too, and a restored window saves 0
    ASSERT_TRUE(SaveSettings(store, WizardState{}, false));
    // A default state still writes all 29 names: FTP exists and reads as an empty text rather than
    // the fallback "dflt".
    EXPECT_EQ(ReadWindowStateWS(store), 0);
    EXPECT_TRUE(store.ValueExists(S, "FTP"));
    EXPECT_EQ(store.ReadString(S, "FTP", "dflt"), "");
    EXPECT_EQ(store.ValueNames(S).size(), 29);
    EXPECT_EQ(store.ReadString(S, "Polish", {}), "0");
}

// The store file already holds older values; TReplaceWatch counts replacements of that file in the
// folder, and one save must replace it exactly once while overwriting both values and adding all
// seven alerts.
TEST_F(SettingsIOTest, SavingReplacesTheStoreFileOnceWithEverythingInIt) {
    PutFile("Murmelo Settings Store 1\n[Software\\Vantrel Software\\Murmelo.net\\Settings]\n"
            "\"FTP\"=\"old.example\"\n\"Pass\"=\"old\"\n");
    TReplaceWatch watch(Dir(), "Murmelo.net.reg");
    ASSERT_TRUE(watch.Ok());
    WizardState st;
    st.FtpHost = "new.example";
    st.FtpPass = "new";
    TSettingsStore store(Path());
    ASSERT_TRUE(SaveSettings(store, st, false));
    EXPECT_EQ(watch.Replaces(), 1);
    EXPECT_EQ(store.ReadString(S, "FTP", {}), "new.example");
    EXPECT_EQ(store.ReadString(S, "Pass", {}), "new");
    EXPECT_EQ(store.ValueNames("Alerts").size(), 7);
}

// The store path runs through a plain file, so its folder cannot be made; SaveSettings must return
// false and leave that file as it was.
TEST_F(SettingsIOTest, SavingReportsAStoreThatCannotBeWritten) {
    // the store's folder would have to be made inside a plain file
    QFile blocker(tmp.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TSettingsStore store(tmp.path() + "/file/Vantrel Software/Murmelo.net.reg");
    EXPECT_FALSE(SaveSettings(store, WizardState{}, false));
    EXPECT_TRUE(QFileInfo(tmp.path() + "/file").isFile());
}

// With no stored value the link is hidden; only the exact text "1" shows it, and a space, a
// leading zero, "yes" or "true" do not.
TEST_F(SettingsIOTest, MorePlayersLinkShowsOnlyForExactlyOne) {
    TSettingsStore store(Path());
    EXPECT_FALSE(ShowMorePlayersLink(store));
    const std::pair<const char*, bool> cases[] = {{"1", true},     {"0", false},  {"yes", false},
                                                  {"true", false}, {" 1", false}, {"01", false}};
    for (const auto& [text, shown] : cases) {
        ASSERT_TRUE(store.WriteString(S, "ShowMorePlayersLink", text));
        EXPECT_EQ(ShowMorePlayersLink(store), shown) << text;
    }
}

// Parts four to seven are left, top, right and bottom, so "10,20,630,445" gives a 620 by 425
// rectangle at (10, 20); the first part must read 200, and parts two and three are not checked. A
// missing, extra, empty or non-numeric part, a leading space, or a right edge not past the left
// gives no value.
TEST(WindowValue, OnlyASevenPartValueMarked200IsApplied) {
    struct Case {
        const char* Text;
        std::optional<QRect> Rect;
    };
    const Case cases[] = {
        {"200,0,1,10,20,630,445", QRect(10, 20, 620, 425)},
        {"200,2,3,-100,-5,510,420", QRect(-100, -5, 610, 425)},
        {"200,junk,here,10,20,630,445", QRect(10, 20, 620, 425)}, // parts 2 and 3 are not applied
        {"200,0,1,10,20,630", std::nullopt},
        {"200,0,1,10,20,630,445,1", std::nullopt},
        {"100,0,1,10,20,630,445", std::nullopt},
        {" 200,0,1,10,20,630,445", std::nullopt},
        {"200,0,1,ten,20,630,445", std::nullopt},
        {"200,0,1,10,20,630,", std::nullopt},
        {"200,0,1,630,20,10,445", std::nullopt}, // right left of left
        {"200,0,1,10,20,10,445", std::nullopt},  // no width
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseWindowValue(c.Text), c.Rect) << c.Text;

    const QRect r(-7, 33, 700, 500);
    // Formatting writes the right and bottom edges as x plus width and y plus height: -7 + 700 =
    // 693 and 33 + 500 = 533; parsing that text gives the rectangle back.
    EXPECT_EQ(FormatWindowValue(2, 1, r), "200,2,1,-7,33,693,533");
    EXPECT_EQ(ParseWindowValue(FormatWindowValue(0, 1, r)), r);
}

// With a desktop size, the top-left is clamped so the window fits: x at most 1920 - 610 = 1310, y
// at most 1080 - 425 = 655, and neither below 0; a window wider than the desktop goes to x 0.
TEST(WindowValue, ARectangleBeyondTheDesktopIsMovedBack) {
    const QSize desk(1920, 1080);
    struct Case {
        QRect In, Out;
    };
    const Case cases[] = {
        {{100, 100, 610, 425}, {100, 100, 610, 425}},
        {{1310, 655, 610, 425}, {1310, 655, 610, 425}}, // ends exactly at the edges
        {{1500, 100, 610, 425}, {1310, 100, 610, 425}},
        {{100, 900, 610, 425}, {100, 655, 610, 425}},
        {{5000, 3000, 610, 425}, {1310, 655, 610, 425}},
        {{100, 100, 2000, 425}, {0, 100, 2000, 425}}, // wider: the left edge stays reachable
        {{-3000, -40, 610, 425}, {0, 0, 610, 425}},   // left on a screen that is gone
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitOnDesktop(c.In, desk), c.Out) << c.In.x() << "," << c.In.y();
}

// With a desktop rectangle the same clamp uses that rectangle's own edges: x from -1280 to 1920 -
// 610 = 1310, and y from 0 to 1224 - 425 = 799; above the primary, y may go up to -900.
TEST(WindowValue, AScreenLeftOfOrAboveThePrimaryKeepsItsWindows) {
    // a 1280 x 1024 screen left of a 1920 x 1080 primary one, which starts
    // 200 pixels lower: together they span (-1280, 0) to (1920, 1224)
    const QRect desk(-1280, 0, 3200, 1224);
    // and one above the primary: (0, -900) to (1920, 1080)
    const QRect above(0, -900, 1920, 1980);
    struct Case {
        QRect Desktop, In, Out;
    };
    const Case cases[] = {
        {desk, {-1200, 100, 610, 425}, {-1200, 100, 610, 425}}, // on the left screen: kept
        {desk, {-1500, 100, 610, 425}, {-1280, 100, 610, 425}}, // past its left edge
        {desk, {1500, 1000, 610, 425}, {1310, 799, 610, 425}},  // past the right and bottom
        {desk, {-5000, -5000, 610, 425}, {-1280, 0, 610, 425}},
        {above, {100, -800, 610, 425}, {100, -800, 610, 425}}, // on the upper screen: kept
        {above, {100, -1000, 610, 425}, {100, -900, 610, 425}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitOnDesktop(c.In, c.Desktop), c.Out) << c.In.x() << "," << c.In.y();
}
