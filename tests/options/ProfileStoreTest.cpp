// Profiles in a real store file: every value, the per-page lists, the
// fallbacks for missing or damaged values, and names of any text.

#include "options/ProfileStore.h"

#include "ReplaceWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own empty temporary folder, so no store file is left over from an earlier
// test.
class ProfileStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    QString File() const { return Dir.filePath("store.reg"); }
    void WriteFile(const QByteArray& text) {
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The header line is put in front of the text, so tests can hand-write sections in the
        // stored layout; the file is closed when f goes out of scope, before any store reads it.
        f.write("Murmelo Settings Store 1\n" + text);
    }
    QTemporaryDir Dir;
};

// The tag goes into every text, so values read back under the wrong name differ; the password
// holds an equals sign and a double quote to test the quoting of value texts.
TProfileValues SiteValues(const QString& tag) {
    TProfileValues v;
    v.SampleRate = 44100;
    v.Channels = 2;
    v.BitRate = 128;
    v.Ftp = {"ftp." + tag, "user " + tag, "p=\"" + tag, "/www/" + tag, "www." + tag + "/v"};
    v.Mp3Path = "/home/me/" + tag + "/MP3/";
    v.GenPath = "/home/me/" + tag + "/MRL/";
    return v;
}

TEST_F(ProfileStoreTest, OddNamesRoundTripThroughTheFile) {
    // Each name holds something the file's layout gives a meaning to: brackets, backslashes,
    // equals signs, quotes, a semicolon and hash, a line break, non-ASCII letters and the text of
    // the dialog's first entry.
    const QString names[] = {
        "Site A",       " leading and trailing ",
        "[bracketed]",  "back\\slash\\",
        "a=b",          "\"quoted\"",
        "Grüße ñ 名前", "semi;colon #hash",
        "line\nbreak",  "Current Settings",
    };
    {
        // The inner scope ends this store object before the file is opened again.
        TProfileStore store(File());
        for (const QString& n : names)
            ASSERT_TRUE(store.Write(TProfileStore::Ftp, n, SiteValues(n)));
    }
    // a fresh store object, as at a later start
    const TProfileStore later(File());
    const QStringList listed = later.Names(TProfileStore::Ftp);
    // Equal counts show that no name was split into several or merged with another.
    EXPECT_EQ(listed.size(), std::size(names));
    for (const QString& n : names) {
        EXPECT_TRUE(listed.contains(n)) << n.toStdString();
        EXPECT_EQ(later.Read(TProfileStore::Ftp, n, {}), SiteValues(n)) << n.toStdString();
    }
    // the backslash is part of the name, not a path to a deeper key
    EXPECT_TRUE(later.Names(TProfileStore::Folders).isEmpty());
}

TEST_F(ProfileStoreTest, PagesKeepSeparateListsAndWritesReplace) {
    TProfileStore store(File());
    ASSERT_TRUE(store.Write(TProfileStore::Folders, "Site A", SiteValues("a")));
    ASSERT_TRUE(store.Write(TProfileStore::Ftp, "b site", SiteValues("b")));
    ASSERT_TRUE(store.Write(TProfileStore::Ftp, "Alpha", SiteValues("x")));
    ASSERT_TRUE(store.Write(TProfileStore::Ftp, "alpha", SiteValues("y"))); // same key
    EXPECT_EQ(store.Names(TProfileStore::Folders), QStringList{"Site A"});
    EXPECT_EQ(store.Names(TProfileStore::Recording), QStringList{});
    // The listed spelling stays that of the first write, while the read below returns the values
    // of the second.
    EXPECT_EQ(store.Names(TProfileStore::Ftp), QStringList({"Alpha", "b site"}));
    EXPECT_EQ(store.Read(TProfileStore::Ftp, "ALPHA", {}), SiteValues("y"));

    EXPECT_TRUE(store.Remove(TProfileStore::Ftp, "Alpha"));
    // Removing a name that was never saved still reports success.
    EXPECT_TRUE(store.Remove(TProfileStore::Ftp, "never saved"));
    EXPECT_EQ(store.Names(TProfileStore::Ftp), QStringList{"b site"});
    EXPECT_EQ(store.Names(TProfileStore::Folders), QStringList{"Site A"});
    // an empty name is no profile
    EXPECT_FALSE(store.Write(TProfileStore::Ftp, "", SiteValues("z")));
    EXPECT_EQ(store.Names(TProfileStore::Ftp), QStringList{"b site"});
}

TEST_F(ProfileStoreTest, ASaveReplacesTheFileOnceAndAFailedOneLeavesItWhole) {
    TProfileStore store(File());
    ASSERT_TRUE(store.Write(TProfileStore::Ftp, "Site A", SiteValues("a")));
    // The watch counts how often store.reg in the folder is replaced; it starts after the first
    // write, so only the second one is counted.
    TReplaceWatch watch(Dir.path(), "store.reg");
    ASSERT_TRUE(watch.Ok());
    ASSERT_TRUE(store.Write(TProfileStore::Ftp, "site a", SiteValues("b")));
    EXPECT_EQ(watch.Replaces(), 1);
    EXPECT_EQ(store.Read(TProfileStore::Ftp, "Site A", {}), SiteValues("b"));

    // a store file that cannot be read is left as it is
    ASSERT_TRUE(QFile::remove(File()));
    // A folder in place of the store file makes it unreadable, so the write fails and the folder
    // is left standing.
    ASSERT_TRUE(QDir().mkdir(File()));
    EXPECT_FALSE(store.Write(TProfileStore::Ftp, "Site A", SiteValues("c")));
    EXPECT_TRUE(QFileInfo(File()).isDir());
}

TEST_F(ProfileStoreTest, StoredLayoutUsesTheKnownKeysAndValueNames) {
    // The section path ends in the page and the profile name, and the value names are HZ,
    // Channels, BitRate, FTP, User, Pass, Folder, URL, MP3Path and ZEPPath.
    WriteFile("[Software\\Vantrel Software\\Murmelo.net\\Multiple\\Recording\\Home]\n"
              "\"HZ\"=\"11025\"\n\"Channels\"=\"2\"\n\"BitRate\"=\"16\"\n"
              "\"FTP\"=\"h\"\n\"User\"=\"u\"\n\"Pass\"=\"p\"\n\"Folder\"=\"f\"\n\"URL\"=\"w\"\n"
              "\"MP3Path\"=\"/m/\"\n\"ZEPPath\"=\"/g/\"\n");
    const TProfileStore store(File());
    TProfileValues want;
    want.SampleRate = 11025;
    want.Channels = 2;
    want.BitRate = 16;
    want.Ftp = {"h", "u", "p", "f", "w"};
    want.Mp3Path = "/m/";
    want.GenPath = "/g/";
    // The name is read as "home" though stored as "Home", so this lookup also ignores case.
    EXPECT_EQ(store.Read(TProfileStore::Recording, "home", {}), want);
}

TEST_F(ProfileStoreTest, MissingOrDamagedValuesTakeTheirFallbacks) {
    WriteFile("[Software\\Vantrel Software\\Murmelo.net\\Multiple\\Ftp\\Odd]\n"
              "\"HZ\"=\"fast\"\n\"BitRate\"=\"44\"\n\"FTP\"=\"only host\"\n");
    const TProfileStore store(File());
    // Fallbacks are given in the order sample rate, channels, bit rate: here 44100, 2 and 64.
    const TProfileDefaults defaults{44100, 2, 64};
    const TProfileValues v = store.Read(TProfileStore::Ftp, "Odd", defaults);
    EXPECT_EQ(v.SampleRate, 44100); // not a number
    EXPECT_EQ(v.Channels, 2);       // absent
    EXPECT_EQ(v.BitRate, 44);       // a number, even if no list entry has it
    EXPECT_EQ(v.Ftp.Host, "only host");
    EXPECT_EQ(v.Ftp.User, "");
    EXPECT_EQ(v.Mp3Path, "");
    // a profile that does not exist reads as all fallbacks
    const TProfileValues none = store.Read(TProfileStore::Ftp, "nothing", defaults);
    EXPECT_EQ(none.SampleRate, 44100);
    EXPECT_EQ(none.BitRate, 64);
    // A store file that does not exist lists no names rather than failing.
    EXPECT_TRUE(TProfileStore(Dir.filePath("absent.reg")).Names(TProfileStore::Ftp).isEmpty());
}

} // namespace
