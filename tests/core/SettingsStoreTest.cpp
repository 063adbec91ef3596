/*
 * Tests the settings store, which keeps registry-like keys and values in one text file, using a
 * fixture that gives each test a temporary folder. Each test writes through TSettingsStore or
 * TSettingsBatch, then checks one of three things: the raw bytes via FileBytes, what a newly built
 * store reads, or how often TReplaceWatch saw the file replaced. Reading through a fresh object
 * makes the checks about what the file holds rather than what one object remembers. Two scoped
 * helpers lower the file size limit or drop root's file override, and restore them on destruction,
 * so POSIX runs can force writes to fail; Windows skips those tests.
 */
#include "ReplaceWatch.h"
#include "StoreFixture.h"

#include <QFileInfo>
#include <csignal>
#include <cstring>
#ifndef _WIN32
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#endif

namespace {

// Section most tests write under; because names match case-blind, SETTINGS and settings reach the
// same key.
const QString S = QStringLiteral("Settings");

// One stored text and what the three typed reads must give for it; the two boolean columns differ
// exactly where the text is not a number, which shows that a non-number yields the passed default.
struct NumberCase {
    // Written with WriteString as raw text, so the typed reads must parse it rather than read
    // something WriteInteger produced.
    const char* Stored;
    int AsInteger; // read with default 99
    bool TrueDef;  // read as boolean with default true
    bool FalseDef; // read as boolean with default false
};

} // namespace

using SettingsStoreTest = StoreFolder;

// A text is an integer only if all of it is decimal digits with an optional sign and fits in int:
// 2147483647 reads back, 2147483648 gives 99, as do hex, fractions, trailing letters, a lone sign
// and the empty text. Booleans come from the same parse: zero is false, any other number true, a
// non-number the default.
TEST_F(SettingsStoreTest, IntegersAndBooleansAreReadFromTheirStoredText) {
    const NumberCase cases[] = {
        {"0", 0, false, false},
        {"2", 2, true, true},
        {"-1", -1, true, true},
        {"+5", 5, true, true},
        {"007", 7, true, true},
        {"2147483647", 2147483647, true, true},
        {"yes", 99, true, false},
        {"", 99, true, false},
        {"12abc", 99, true, false},
        {"0x10", 99, true, false},
        {"1.5", 99, true, false},
        {"2147483648", 99, true, false}, // out of range is not a number either
        {"-", 99, true, false},
    };
    // One object for all cases; each WriteString overwrites V, so each case reads only its own
    // text.
    TSettingsStore store(Path());
    for (const NumberCase& c : cases) {
        // Tags any failure with the stored text, since all cases run inside one test.
        SCOPED_TRACE(c.Stored);
        ASSERT_TRUE(store.WriteString(S, "V", QString::fromUtf8(c.Stored)));
        EXPECT_EQ(store.ReadInteger(S, "V", 99), c.AsInteger);
        EXPECT_EQ(store.ReadBool(S, "V", true), c.TrueDef);
        EXPECT_EQ(store.ReadBool(S, "V", false), c.FalseDef);
    }
}

// Typed writes store plain text (-5 as "-5", true as "1", false as "0") under a key line made of
// the product key path and the section name, with names and texts in double quotes.
TEST_F(SettingsStoreTest, ValuesAreStoredAsTheirTextsUnderTheProductKey) {
    TSettingsStore store(Path());
    ASSERT_TRUE(store.WriteInteger(S, "HZ", -5));
    ASSERT_TRUE(store.WriteBool(S, "PlayBtn", true));
    ASSERT_TRUE(store.WriteBool(S, "AutoStart", false));
    ASSERT_TRUE(store.WriteString(S, "Pass", "open sesame"));
    // ReadString sees a typed write's text, so integers and booleans carry no separate type tag.
    EXPECT_EQ(store.ReadString(S, "HZ", {}), "-5");
    EXPECT_EQ(store.ReadString(S, "PlayBtn", {}), "1");
    EXPECT_EQ(store.ReadString(S, "AutoStart", {}), "0");

    // readable by a person, and by the format's own rules
    const QByteArray text = FileBytes();
    // contains rather than equality because a header line comes first; the checked run shows
    // values in write order under one key line, each line ending in a bare newline.
    EXPECT_TRUE(text.contains("[Software\\Vantrel Software\\Murmelo.net\\Settings]\n"
                              "\"HZ\"=\"-5\"\n\"PlayBtn\"=\"1\"\n\"AutoStart\"=\"0\"\n"
                              "\"Pass\"=\"open sesame\"\n"))
        << text.constData();
}

// Absent file, section or value must each give the passed default without creating the folder or
// the file; only the first write makes them.
TEST_F(SettingsStoreTest, AbsentFileSectionOrValueGivesTheDefaultAndReadingCreatesNothing) {
    TSettingsStore store(Path());
    EXPECT_FALSE(store.KeyExists());
    EXPECT_EQ(store.ReadString(S, "FTP", "dflt"), "dflt");
    EXPECT_EQ(store.ReadInteger(S, "HZ", 22050), 22050);
    EXPECT_TRUE(store.ReadBool("Alerts", "Upload Complete", true));
    EXPECT_TRUE(store.SubSections("Folders").isEmpty());
    // Checking the folder rather than the file also catches a read that merely made the directory.
    EXPECT_FALSE(QFileInfo::exists(Dir())) << "a read must not create the folder or the file";

    // Once this key exists, other names in the same section, other sections and other roots must
    // still give their defaults.
    ASSERT_TRUE(store.WriteString(S, "FTP", "ftp.example.com"));
    EXPECT_TRUE(store.KeyExists());
    EXPECT_EQ(store.ReadString(S, "User", "u"), "u");
    EXPECT_EQ(store.ReadString("Defaults", "FTP", "d"), "d");
    // The file now exists, yet a store rooted at Multiple sees no key: KeyExists answers for the
    // store's own root.
    EXPECT_FALSE(TSettingsStore(Path(), "Multiple").KeyExists());
}

// Section and value names compare case-blind in reads and writes; a write with other casing
// replaces the value in place and keeps the spelling it was first created with.
TEST_F(SettingsStoreTest, NamesMatchWithoutRegardToCase) {
    TSettingsStore store(Path());
    ASSERT_TRUE(store.WriteString(S, "filescopypath", "/a/"));
    EXPECT_EQ(store.ReadString("SETTINGS", "FilesCopyPath", {}), "/a/");

    ASSERT_TRUE(store.WriteString("settings", "FilesCopyPath", "/b/"));
    EXPECT_EQ(store.ReadString(S, "FILESCOPYPATH", {}), "/b/");
    // one value, keeping the spelling it was created with
    EXPECT_EQ(store.ValueNames(S), QStringList{"filescopypath"});
    // Listing the product key's subkeys shows the section kept its first spelling, Settings,
    // though the second write said settings.
    EXPECT_EQ(TSettingsStore(Path()).SubSections({}), QStringList{"Settings"});
}

// Every write must start from the file as it is now: main writes FTP, another root writes Site A,
// the file is then extended by hand, and main's next write must keep all three.
TEST_F(SettingsStoreTest, EveryWriteKeepsTheValuesOthersWroteMeanwhile) {
    TSettingsStore main(Path());
    // Rooted at Multiple\\Ftp, so its sections land under a different key than main's.
    TSettingsStore profiles(Path(), "Multiple\\Ftp");
    ASSERT_TRUE(main.WriteString(S, "FTP", "one"));
    ASSERT_TRUE(profiles.WriteString("Site A", "FTP", "two"));
    // a change made behind the store's back (by hand, or another store object)
    PutFile(FileBytes() +
            "[Software\\Vantrel Software\\Murmelo.net\\Defaults]\n\"HZ\"=\"44100\"\n");
    // Had main written from what it held in memory, this write would drop Site A and the
    // hand-added Defaults key.
    ASSERT_TRUE(main.WriteString(S, "User", "three"));

    TSettingsStore fresh(Path());
    EXPECT_EQ(fresh.ReadString(S, "FTP", {}), "one");
    EXPECT_EQ(fresh.ReadString(S, "User", {}), "three");
    EXPECT_EQ(fresh.ReadInteger("Defaults", "HZ", 0), 44100);
    // Below("Ftp") on a store rooted at Multiple must reach the same key as constructing with
    // Multiple\\Ftp.
    EXPECT_EQ(TSettingsStore(Path(), "Multiple").Below("Ftp").ReadString("Site A", "FTP", {}),
              "two");
}

// Profile names are whatever the user types; value names and texts likewise
// must come back exactly.
TEST_F(SettingsStoreTest, AnyNameAndTextRoundTrips) {
    // Names with brackets, backslashes, quotes, equals signs, line breaks, tabs, comment markers,
    // outer spaces, non-ASCII text, a lone surrogate, and texts that look like the header or a
    // whole key line; each must be escaped so it neither breaks its line nor reads as something
    // else.
    const QString names[] = {
        "Site A",
        "[Settings]",
        "a]b[c",
        "back\\slash",
        "\\",
        "trailing\\",
        "x=y",
        "\"quoted\"",
        "\"",
        "'single'",
        "  leading and trailing  ",
        " ",
        "line\nbreak",
        "cr\rlf\r\n",
        "tab\there",
        "Grüße aus Köln – 東京 😀",
        QString(QChar(0xD800)) + "lone surrogate",
        QString(QChar(0x2028)) + "separator" + QChar(0xFEFF),
        "; not a comment",
        "# nor this",
        "Murmelo Settings Store 1",
        "\\u0041 literally",
        "[Software\\Vantrel Software\\Murmelo.net\\Settings]",
    };
    // Each name is used as a section below Multiple\\Folders and as a value name and text inside
    // S, so escaping is tried both in key lines and in value lines.
    TSettingsStore folders(Path(), "Multiple\\Folders");
    for (const QString& n : names) {
        // First the name as a section holding MP3Path, then the name as a value inside S with
        // itself as text.
        ASSERT_TRUE(folders.WriteString(n, "MP3Path", n));
        ASSERT_TRUE(folders.WriteString(S, n, n));
    }

    // Rooted one level up so SubSections("Folders") lists the section names as stored.
    TSettingsStore fresh(Path(), "Multiple");
    QStringList listed = fresh.SubSections("Folders");
    QStringList expected(std::begin(names), std::end(names));
    // S joins the expected list because the second write in the loop made it a section below
    // Folders too.
    expected.append(S);
    // Both sides are sorted because only the set of names matters here, not the listing order.
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    // Below("Folders") from Multiple is the same root the writes used.
    const TSettingsStore profile = fresh.Below("Folders");
    for (const QString& n : names) {
        SCOPED_TRACE(n.toStdString());
        EXPECT_EQ(profile.ReadString(n, "MP3Path", "missing"), n);
        EXPECT_EQ(profile.ReadString(S, n, "missing"), n);
    }
    // nothing leaked into the real settings
    EXPECT_EQ(TSettingsStore(Path()).ReadString(S, "MP3Path", "none"), "none");

    // Starts true so the check fails unless ParseStoreText clears it; its returned content is not
    // used.
    bool damaged = true;
    ParseStoreText(FileBytes(), &damaged);
    EXPECT_FALSE(damaged) << "the file the store writes must parse cleanly";
}

// EraseSection removes the key and every key below it, matching the name case-blind (A removes a),
// but leaves a key that merely starts with the same letters (ab).
TEST_F(SettingsStoreTest, EraseSectionRemovesOnlyThatKeyWithEverythingBelow) {
    TSettingsStore folders(Path(), "Multiple\\Folders");
    ASSERT_TRUE(folders.WriteString("a", "HZ", "1"));
    // A backslash inside a section name belongs to that one name rather than stepping down a
    // level, so this section is not below a and must survive the erase.
    ASSERT_TRUE(folders.WriteString("a\\b", "HZ", "2"));
    // This key really is below a, reached through Below, so the erase must take it too.
    ASSERT_TRUE(folders.Below("a").WriteString("deeper", "HZ", "3"));
    ASSERT_TRUE(folders.WriteString("ab", "HZ", "4"));

    ASSERT_TRUE(folders.EraseSection("A"));
    EXPECT_EQ(folders.ReadString("a", "HZ", "gone"), "gone");
    EXPECT_EQ(folders.Below("a").ReadString("deeper", "HZ", "gone"), "gone");
    EXPECT_EQ(folders.ReadString("a\\b", "HZ", {}), "2");
    EXPECT_EQ(folders.ReadString("ab", "HZ", {}), "4");

    // Erasing something that does not exist counts as success, and on an absent file it creates
    // nothing either.
    EXPECT_TRUE(folders.EraseSection("never existed"));
    EXPECT_TRUE(TSettingsStore(tmp.path() + "/none.reg").EraseSection("x"));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/none.reg"));
}

// Subsections come back ordered by name without regard to case, not in the order they were
// written: Alpha, alpha2, beta, Current Settings, gamma.
TEST_F(SettingsStoreTest, SubSectionsAreListedInRegistryOrder) {
    TSettingsStore ftp(Path(), "Multiple\\Ftp");
    for (const char* n : {"beta", "Alpha", "gamma", "Current Settings", "alpha2"})
        ASSERT_TRUE(ftp.WriteString(n, "FTP", "x"));
    EXPECT_EQ(TSettingsStore(Path(), "Multiple").SubSections("Ftp"),
              (QStringList{"Alpha", "alpha2", "beta", "Current Settings", "gamma"}));
}

// A file holding a CRLF header, a comment, unterminated and junk-trailed value lines, a repeated
// value, binary bytes, a key line lacking its closing bracket, a key with an empty path segment
// and a hand-spaced value is read for what it can and keeps everything else.
TEST_F(SettingsStoreTest, LinesItCannotReadAreKeptInTheirPlaceThroughEveryWrite) {
    static const char text[] =
        "Murmelo Settings Store 1\r\n"
        "; my notes before any key\n"
        "[Software\\Vantrel Software\\Murmelo.net\\Settings]\r\n"
        "\"FTP\"=\"good\"\r\n"
        "\"User\"=\"unterminated\r\n"
        "\"URL\"=\"x\" trailing junk\n"
        "garbage line\n"
        "\"FTP\"=\"better\"\n" // repeated: the last one counts
        "\x00\x01\xff\xfe binary\n"
        "[Software\\Vantrel Software\\Murmelo.net\\Defaults\n" // broken key line
        "\"HZ\"=\"11025\"\n"                                   // must not land in Settings
        "[Software\\\\Murmelo.net]\n"
        "[Software\\Vantrel Software\\Murmelo.net\\Alerts]\n"
        "  \"Upload Complete\" = \"0\"  \n"
        "# switched off by hand\n"
        "\"FTP Settings\"=\"0"; // cut off mid-line
    // sizeof minus one drops only the literal's terminator, so the embedded NUL and the missing
    // final newline both reach the file.
    const QByteArray bytes(text, sizeof(text) - 1);
    PutFile(bytes);
    TSettingsStore store(Path());
    EXPECT_TRUE(store.KeyExists());
    // Damaged lines do not make the file foreign; the header is right, so the store stays
    // writable.
    EXPECT_FALSE(store.Foreign());
    // Of the two FTP lines, the later one is read.
    EXPECT_EQ(store.ReadString(S, "FTP", {}), "better");
    for (const char* n : {"User", "URL", "HZ"})
        EXPECT_EQ(store.ReadString(S, n, "dflt"), "dflt") << n;
    // Only readable values are listed, and a repeated name only once.
    EXPECT_EQ(store.ValueNames(S), QStringList{"FTP"});
    // HZ sits under the broken key line, so it belongs to no section at all.
    EXPECT_EQ(store.ReadInteger("Defaults", "HZ", 22050), 22050);
    // Spaces around the name, the equals sign and after the text are accepted when reading.
    EXPECT_FALSE(store.ReadBool("Alerts", "Upload Complete", true));
    // The cut-off last line has no closing quote, so the default comes back.
    EXPECT_TRUE(store.ReadBool("Alerts", "FTP Settings", true));

    // writes keep every line they did not change, in its key and order
    ASSERT_TRUE(store.WriteString(S, "User", "me"));
    ASSERT_TRUE(store.WriteBool("Alerts", "Upload Complete", false));
    ASSERT_TRUE(store.WriteString("Added", "X", "1"));
    const QByteArray after = FileBytes();
    // The header and the leading comment are each followed by an empty line, and the header's CRLF
    // becomes a bare newline.
    EXPECT_TRUE(after.contains("Murmelo Settings Store 1\n\n; my notes before any key\n\n["))
        << after.constData();
    // the added value goes before the lines under the broken key line
    static const char settings[] = "[Software\\Vantrel Software\\Murmelo.net\\Settings]\n"
                                   "\"FTP\"=\"good\"\n"
                                   "\"User\"=\"unterminated\n"
                                   "\"URL\"=\"x\" trailing junk\n"
                                   "garbage line\n"
                                   "\"FTP\"=\"better\"\n"
                                   "\x00\x01\xef\xbf\xbd\xef\xbf\xbd binary\n"
                                   "\"User\"=\"me\"\n"
                                   "[Software\\Vantrel Software\\Murmelo.net\\Defaults\n"
                                   "\"HZ\"=\"11025\"\n"
                                   "[Software\\\\Murmelo.net]\n\n";
    // The binary line stays in place; its NUL and low control byte pass through, while its two
    // high bytes come back as the different bytes shown.
    EXPECT_TRUE(after.contains(QByteArray(settings, sizeof settings - 1))) << after.constData();
    // The hand-spaced line survives as typed because its text was already 0; the cut-off last line
    // only gains a newline.
    EXPECT_TRUE(after.contains("[Software\\Vantrel Software\\Murmelo.net\\Alerts]\n"
                               "  \"Upload Complete\" = \"0\"  \n"
                               "# switched off by hand\n"
                               "\"FTP Settings\"=\"0\n"))
        << after.constData();
    EXPECT_EQ(store.ReadString(S, "FTP", {}), "better");
    EXPECT_EQ(store.ReadString(S, "User", {}), "me");
    // a second round changes nothing more
    ASSERT_TRUE(store.WriteString(S, "User", "me"));
    EXPECT_EQ(FileBytes(), after);
}

// Kept lines, readable or not, keep every carriage return before their newline, and a last line
// ending in carriage returns gains just a newline.
TEST_F(SettingsStoreTest, LinesEndingInCarriageReturnsSurviveEveryWrite) {
    // each save used to take one carriage return off the end of a kept line
    PutFile("Murmelo Settings Store 1\r\n"
            "[Software\\Vantrel Software\\Murmelo.net\\Settings]\r\n"
            "junk\r\r\r\n"
            "\"FTP\"=\"a\"\r\r\n"
            "[broken\r\r");
    TSettingsStore store(Path());
    ASSERT_TRUE(store.WriteString(S, "User", "one"));
    const QByteArray first = FileBytes();
    EXPECT_TRUE(first.contains("junk\r\r\r\n\"FTP\"=\"a\"\r\r\n")) << first.constData();
    EXPECT_TRUE(first.contains("[broken\r\r\n")) << first.constData();
    // Writing two and then one again must return exactly the bytes of the first save.
    ASSERT_TRUE(store.WriteString(S, "User", "two"));
    ASSERT_TRUE(store.WriteString(S, "User", "one"));
    EXPECT_EQ(FileBytes(), first);
    // The FTP line with two carriage returns after its closing quote still reads as a.
    EXPECT_EQ(store.ReadString(S, "FTP", {}), "a");
}

// Hand-written values may be unquoted numbers, have spaces around the equals sign and after the
// text, and hold backslashes: a doubled backslash reads as one, while a backslash before any other
// letter, here s, u or q, is kept along with that letter.
TEST_F(SettingsStoreTest, HandWrittenValuesAreReadAsTypedAndSurviveWrites) {
    PutFile("Murmelo Settings Store 1\n"
            "[Software\\Vantrel Software\\Murmelo.net\\Defaults]\n"
            "\"HZ\"=44100\n"
            "\"Channels\" = 2 \n"
            "\"MP3Path\"=\"C:\\Users\\me\\Music\\MP3s\"\n"
            "\"MRLPath\"=\"\\\\server\\share\\u12 and \\q\"\n");
    TSettingsStore store(Path());
    struct Case {
        const char* Name;
        const char* Expected;
    } cases[] = {
        {"HZ", "44100"},
        {"Channels", "2"},
        {"MP3Path", "C:\\Users\\me\\Music\\MP3s"},
        {"MRLPath", "\\server\\share\\u12 and \\q"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.ReadString("Defaults", c.Name, "none"), c.Expected) << c.Name;
    // An unquoted number reads as an integer just like a quoted one.
    EXPECT_EQ(store.ReadInteger("Defaults", "HZ", 22050), 44100);
    const QByteArray before = FileBytes();
    // A write to another section must keep the Defaults key from its first bracket to the end byte
    // for byte, spacing and unquoted numbers included.
    ASSERT_TRUE(store.WriteString(S, "HZ", "11025"));
    EXPECT_TRUE(FileBytes().contains(before.mid(before.indexOf('['))))
        << "the hand-written key comes back as typed";
    for (const Case& c : cases)
        EXPECT_EQ(store.ReadString("Defaults", c.Name, "none"), c.Expected) << c.Name;
    // a value the program changes is written in the store's own form
    ASSERT_TRUE(store.WriteString("Defaults", "MP3Path", "D:\\new"));
    EXPECT_TRUE(FileBytes().contains("\"MP3Path\"=\"D:\\\\new\"\n"));
    EXPECT_EQ(store.ReadString("Defaults", "MP3Path", {}), "D:\\new");
}

// A file that does not start with the store's header (random bytes, a registry export, or the
// header with another number) makes the store Foreign: reads give defaults, and writes and erases
// fail without touching the file.
TEST_F(SettingsStoreTest, AFileThatIsNotAStoreIsReadAsEmptyAndNeverReplaced) {
    QByteArray junk;
    // Built from a fixed formula so the junk bytes are the same on every run.
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 7919) >> 3));
    const QByteArray regExport = "Windows Registry Editor Version 5.00\r\n\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Vantrel Software\\Murmelo.net\\"
                                 "Settings]\r\n\"HZ\"=\"44100\"\r\n";
    // The header text with a different number is foreign even though the line after it would
    // parse.
    const QByteArray newer = "Murmelo Settings Store 2\n[Software]\n";
    for (const QByteArray& content : {junk, regExport, newer}) {
        PutFile(content);
        TSettingsStore store(Path());
        EXPECT_TRUE(store.Foreign());
        EXPECT_FALSE(store.KeyExists());
        EXPECT_EQ(store.ReadInteger(S, "HZ", 22050), 22050);
        EXPECT_TRUE(store.SubSections({}).isEmpty());
        EXPECT_FALSE(store.WriteString(S, "HZ", "11025"));
        EXPECT_FALSE(store.EraseSection(S));
        EXPECT_EQ(FileBytes(), content);
    }
    // an empty file, or one with only the header, is an empty store
    for (const QByteArray& content : {QByteArray(), QByteArray("\xef\xbb\xbf\n  \n"),
                                      QByteArray("\xef\xbb\xbf\nMurmelo Settings Store 1\r\n")}) {
        PutFile(content);
        TSettingsStore store(Path());
        EXPECT_FALSE(store.Foreign());
        EXPECT_TRUE(store.WriteString(S, "HZ", "11025"));
        EXPECT_EQ(store.ReadInteger(S, "HZ", 0), 11025);
    }
}

// A directory at the file's path cannot be read, so reads give defaults, writes and erases fail,
// and the directory is left in place.
TEST_F(SettingsStoreTest, AStoreThatCannotBeReadIsNeverReplaced) {
    // something at the store's place that is not a readable file
    ASSERT_TRUE(QDir().mkpath(Path()));
    TSettingsStore store(Path());
    EXPECT_EQ(store.ReadString(S, "FTP", "d"), "d");
    EXPECT_FALSE(store.WriteString(S, "FTP", "x"));
    EXPECT_FALSE(store.EraseSection(S));
    EXPECT_TRUE(QFileInfo(Path()).isDir());
}

#ifndef _WIN32
namespace {
// Lowers the file size limit for one scope, so that writing the store fails
// half-way like on a full disk.
struct FileSizeLimit {
    // The limits in force before the constructor; the destructor puts them back.
    rlimit old{};
    // The handler SIGXFSZ had before, restored on destruction.
    void (*oldHandler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN); // get EFBIG instead of a signal
        rlimit lim = old;
        // Only the soft limit drops and the hard limit stays, so the destructor may raise it back
        // without privilege.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
};
} // namespace
#endif

// With room for only the old bytes and a little more, the 20000-character value must fail
// mid-write; the old file must stay whole and no temporary file may remain beside it.
TEST_F(SettingsStoreTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
#ifdef _WIN32
    GTEST_SKIP() << "a full disk is made with a file size limit, which Windows does not have";
#else
    TSettingsStore store(Path());
    ASSERT_TRUE(store.WriteString(S, "FTP", "ftp.example.com"));
    ASSERT_TRUE(store.WriteString(S, "Pass", "secret"));
    const QByteArray before = FileBytes();
    {
        FileSizeLimit limit(before.size() + 64);
        EXPECT_FALSE(store.WriteString(S, "Affiliate", QString(20000, u'x')));
    }
    EXPECT_EQ(FileBytes(), before);
    // A single entry proves the partly written temporary file was removed.
    EXPECT_EQ(FolderEntries(), QStringList{"Murmelo.net.reg"});
    // The failed write must not change what the store reads either.
    EXPECT_EQ(store.ReadString(S, "Pass", {}), "secret");
#endif
}

// Under umask 022 a plain create would give 0644 and 0755, so seeing 0600 for the file and 0700
// for its folder proves the store sets those modes itself.
TEST_F(SettingsStoreTest, TheStoreIsReadableByItsOwnerOnly) {
#ifdef _WIN32
    GTEST_SKIP() << "owner-only access is a POSIX mode here; Windows keeps it in the folder's ACL";
#else
    const mode_t oldMask = ::umask(022);
    TSettingsStore store(Path());
    ASSERT_TRUE(store.WriteString(S, "Pass", "secret"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &st), 0);
    // Masking with 07777 keeps the permission bits plus the setuid, setgid and sticky bits, so any
    // of those would fail the check too.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(Dir()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << "the folder made for the store";

    // a file someone opened up is closed again by the next write
    ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), 0644), 0);
    // The store must reset the widened 0644 file to 0600 when it writes again.
    ASSERT_TRUE(store.WriteString(S, "Pass", "other"));
    ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ::umask(oldMask);
#endif
}

namespace {

// One change as the program makes it; `Below` picks a store rooted at a key
// named by user text (profiles), empty for the product key.
struct Change {
    // Empty for the product key; otherwise a name passed to Below on a store rooted at Multiple.
    const char* Below;
    const char* Section;
    const char* Name;
    const char* Text; // nullptr: erase the section
};

// The same changes through the single writes and through one batch per root,
// on copies of the same starting file, must leave the same bytes.
struct BatchCase {
    const char* Name;
    const char* Start; // nullptr: no file yet
    std::vector<Change> Changes;
};

// Starting file with a CRLF header, a leading comment, a repeated value, a hand-written value
// spelled hz, junk and broken key lines, a hand-spaced value, and two profiles, one whose key line
// quotes a name holding a backslash and quotes.
const char kRich[] = "Murmelo Settings Store 1\r\n"
                     "; my notes before any key\n"
                     "[Software\\Vantrel Software\\Murmelo.net\\Settings]\r\n"
                     "\"Pass\"=\"old\"\r\n"
                     "\"hz\"=44100\n" // hand-written, other spelling
                     "garbage line\n"
                     "\"FTP\"=\"old.example\"\n"
                     "\"Pass\"=\"older\"\n" // repeated: the last one counts
                     "[Software\\Vantrel Software\\Murmelo.net\\Defaults\n" // broken key line
                     "\"HZ\"=\"11025\"\n"
                     "[Software\\Vantrel Software\\Murmelo.net\\Alerts]\n"
                     "  \"Upload Complete\" = \"1\"  \n"
                     "# switched off by hand\n"
                     "[Software\\Vantrel Software\\Murmelo.net\\Multiple\\Ftp\\\"Site \\\\ \\\"A\\\"\"]\n"
                     "\"FTP\"=\"a.example\"\n"
                     "\"Gone\"=\"1\"\n"
                     "[Software\\Vantrel Software\\Murmelo.net\\Multiple\\Ftp\\Old]\n"
                     "\"FTP\"=\"o\"\n";

// Changes to the product key's sections covering existing, new, repeated, unchanged and
// hand-spaced values, a case-blind section name and a section that does not exist yet.
const std::vector<Change> kCloseLike = {
    {"", "Settings", "HZ", "22050"},           // keeps the spelling "hz"
    {"", "Settings", "Res", "16"},             // new, after the existing values
    {"", "Settings", "Pass", "new"},           // the repeated value
    {"", "Settings", "FTP", "old.example"},    // unchanged text keeps its line
    {"", "SETTINGS", "Polish", "1"},           // case-blind section
    {"", "Alerts", "Upload Complete", "0"},    // a hand-spaced line rewritten
    {"", "Alerts", "FTP Settings", "1"},
    {"", "Main", "Window", "200,0,1,10,20,620,445"},
    {"", "Settings", "Res", "8"},              // written twice: the last wins
};

// Changes below Ftp: writes into the escaped-name profile, an erase of Old, an erase of a missing
// section, a new profile with brackets and a backslash, and a write to old, which matches the
// erased Old case-blind.
const std::vector<Change> kProfiles = {
    {"Ftp", "Site \\ \"A\"", "FTP", "b.example"},
    {"Ftp", "Site \\ \"A\"", "Passive", "1"},
    {"Ftp", "Old", "", nullptr},
    {"Ftp", "Nothing", "", nullptr}, // nothing to erase
    {"Ftp", "[new] \\ one", "Pass", "p=\"w\""},
    {"Ftp", "old", "FTP", "back"}, // made anew after its erase
};

// Builds a new store for every change, so each write or erase reads and replaces the file on its
// own; the resulting bytes are the reference the batched run must match.
void ApplyOneByOne(const QString& path, const BatchCase& c) {
    for (const Change& ch : c.Changes) {
        // An empty Below string selects the product key.
        TSettingsStore store = *ch.Below ? TSettingsStore(path, "Multiple").Below(ch.Below)
                                         : TSettingsStore(path);
        if (ch.Text)
            ASSERT_TRUE(store.WriteString(ch.Section, ch.Name, ch.Text)) << c.Name;
        else
            ASSERT_TRUE(store.EraseSection(ch.Section)) << c.Name;
    }
}

// One batch for each run of changes under the same root.
void ApplyBatched(const QString& path, const BatchCase& c, int* commits) {
    // i advances only in the inner loop, which consumes the run of changes sharing one Below; the
    // outer loop opens one batch for each run.
    for (size_t i = 0; i < c.Changes.size();) {
        const QString below = c.Changes[i].Below;
        TSettingsBatch batch(below.isEmpty() ? TSettingsStore(path)
                                             : TSettingsStore(path, "Multiple").Below(below));
        for (; i < c.Changes.size() && below == c.Changes[i].Below; ++i) {
            const Change& ch = c.Changes[i];
            // Batch writes are not checked one by one; only erases and the commit report failure
            // here.
            if (ch.Text)
                batch.WriteString(ch.Section, ch.Name, ch.Text);
            else
                ASSERT_TRUE(batch.EraseSection(ch.Section));
        }
        ASSERT_TRUE(batch.Commit()) << c.Name;
        // Counted so the test can require exactly one replace per commit.
        ++*commits;
    }
}

} // namespace

// Applies each case twice, in separate temporary folders, once change by change and once batched,
// then requires identical bytes, exactly one file replace per commit and mode 0600.
TEST_F(SettingsStoreTest, ABatchLeavesTheBytesTheWritesOneByOneLeaveInOneReplace) {
    const BatchCase cases[] = {
        {"no file yet", nullptr, kCloseLike},
        {"kept lines and an existing order", kRich, kCloseLike},
        {"profiles below keys of any name", kRich, kProfiles},
        {"both roots one after the other", kRich, [] {
             std::vector<Change> all = kCloseLike;
             all.insert(all.end(), kProfiles.begin(), kProfiles.end());
             return all;
         }()},
    };
    for (const BatchCase& c : cases) {
        QTemporaryDir one, batched;
        const QString onePath = one.path() + "/Murmelo.net.reg";
        const QString batchPath = batched.path() + "/Murmelo.net.reg";
        for (const QString& p : {onePath, batchPath}) {
            // With no start file both folders stay empty, so the first write creates the file.
            if (!c.Start)
                continue;
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.Start);
        }
        // This watch only confirms that TReplaceWatch sees at least one replace per write; erases
        // are left out of the count because one of them has nothing to erase.
        TReplaceWatch oneWatch(one.path(), "Murmelo.net.reg");
        ASSERT_TRUE(oneWatch.Ok());
        ApplyOneByOne(onePath, c);
        const auto writes = std::count_if(c.Changes.begin(), c.Changes.end(),
                                          [](const Change& ch) { return ch.Text != nullptr; });
        EXPECT_GE(oneWatch.Replaces(), writes) << "the watch sees every replace";
        TReplaceWatch watch(batched.path(), "Murmelo.net.reg");
        ASSERT_TRUE(watch.Ok());
        int commits = 0;
        ApplyBatched(batchPath, c, &commits);
        QFile a(onePath), b(batchPath);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) << c.Name;
        const QByteArray expected = a.readAll();
        // On a mismatch the reference bytes are printed after the case name.
        EXPECT_EQ(b.readAll(), expected) << c.Name << "\n" << expected.constData();
        // Exactly one replace per commit shows a batch saves once, however many changes it holds.
        EXPECT_EQ(watch.Replaces(), commits) << c.Name;
        EXPECT_TRUE(watch.Ok());
#ifndef _WIN32
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(batchPath).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << c.Name;
#endif
    }
}

// A batch that changes nothing writes nothing: no file is made for an absent store, and commits on
// an unchanged file cause no replace.
TEST_F(SettingsStoreTest, ABatchThatChangesNothingWritesNothing) {
    TSettingsStore store(Path());
    {
        TSettingsBatch batch(store);
        EXPECT_FALSE(batch.EraseSection({})) << "the empty section is refused like the store's";
        // Erasing an absent section succeeds but counts as no change.
        EXPECT_TRUE(batch.EraseSection(S));
        EXPECT_TRUE(batch.Commit());
    }
    EXPECT_FALSE(QFileInfo::exists(Path())) << "no file made for nothing";

    PutFile("Murmelo Settings Store 1\n[Software\\Vantrel Software\\Murmelo.net\\Settings]\n"
            "\"FTP\"=\"x\"\n");
    // The watch starts after PutFile, so that write is not counted.
    TReplaceWatch watch(Dir(), "Murmelo.net.reg");
    ASSERT_TRUE(watch.Ok());
    // The store was built before this file existed, and the batch must still see the file as it is
    // now.
    TSettingsBatch batch(store);
    // An empty commit, then an erase of the absent Alerts and another commit; the batch stays
    // usable after a commit.
    EXPECT_TRUE(batch.Commit());
    EXPECT_TRUE(batch.EraseSection("Alerts"));
    EXPECT_TRUE(batch.Commit());
    EXPECT_EQ(watch.Replaces(), 0);
}

#ifndef _WIN32
namespace {
// Root writes into read-only folders; without the override in its effective
// set (this thread's only) it is refused like anyone else.
struct NoFileOverride {
    // Version 3 header with pid 0, which addresses the calling thread; version 3 uses two data
    // words, hence the arrays of two.
    __user_cap_header_struct hdr{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct old[2]{};
    bool dropped = false;
    // Does nothing unless running as root and capget succeeds, leaving dropped false so the test
    // can tell it had no effect.
    NoFileOverride() {
        if (::geteuid() != 0 || syscall(SYS_capget, &hdr, old) != 0)
            return;
        __user_cap_data_struct now[2];
        std::memcpy(now, old, sizeof now);
        // Both capabilities are numbered below 32, so they sit in the first word; only the
        // effective set is cleared, so the permitted set still lets the destructor raise them
        // again.
        now[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped = syscall(SYS_capset, &hdr, now) == 0;
    }
    ~NoFileOverride() {
        if (dropped)
            syscall(SYS_capset, &hdr, old);
    }
};
} // namespace
#endif

// Commit must return false and leave the old bytes whenever it cannot replace the file: a
// read-only folder, a foreign file, or a directory at the path.
TEST_F(SettingsStoreTest, ACommitThatCannotWriteLeavesTheOldFileAndSaysSo) {
#ifdef _WIN32
    GTEST_SKIP() << "a read-only folder is made with POSIX modes";
#else
    TSettingsStore store(Path());
    ASSERT_TRUE(store.WriteString(S, "FTP", "old.example"));
    ASSERT_TRUE(store.WriteString(S, "Pass", "old"));
    const QByteArray before = FileBytes();
    // Builds a new two-write batch on every call, so each Commit starts from the file as it is
    // then.
    auto newAccount = [&] {
        TSettingsBatch batch(store);
        batch.WriteString(S, "FTP", "new.example");
        batch.WriteString(S, "Pass", "new");
        return batch;
    };

    // 0500 still lets the owner read the existing file but not create the new one beside it.
    ASSERT_EQ(::chmod(QFile::encodeName(Dir()).constData(), 0500), 0);
    {
        NoFileOverride asAnyone;
        // Root that keeps the override could write anyway; the folder is opened again before
        // skipping so the fixture can clean up.
        if (::geteuid() == 0 && !asAnyone.dropped) {
            ::chmod(QFile::encodeName(Dir()).constData(), 0700);
            GTEST_SKIP() << "running as root without a way to give up the file override";
        }
        EXPECT_FALSE(newAccount().Commit()) << "read-only folder";
    }
    // Restored before the checks that follow and the later PutFile, which both need the folder
    // writable again.
    ASSERT_EQ(::chmod(QFile::encodeName(Dir()).constData(), 0700), 0);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(FolderEntries(), QStringList{"Murmelo.net.reg"});

    // a file the store cannot read, or one that is not a store, is not replaced
    const QByteArray foreign = "Windows Registry Editor Version 5.00\r\n";
    PutFile(foreign);
    EXPECT_FALSE(newAccount().Commit()) << "foreign file";
    EXPECT_EQ(FileBytes(), foreign);
    ASSERT_TRUE(QFile::remove(Path()));
    // Removing the file and then calling mkpath leaves a directory where the file was.
    ASSERT_TRUE(QDir().mkpath(Path()));
    EXPECT_FALSE(newAccount().Commit()) << "unreadable";
    EXPECT_TRUE(QFileInfo(Path()).isDir());
#endif
}

// DefaultFilePath follows XDG_CONFIG_HOME: with it set to a temporary folder, the file lies in a
// vendor subfolder inside it.
TEST(SettingsStorePath, LivesInTheUsersConfigFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "XDG_CONFIG_HOME names the folder on Linux only";
#else
    QTemporaryDir home;
    // A null result means the variable was unset, as opposed to set but empty, so the restore
    // below can put back the exact earlier state.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(TSettingsStore::DefaultFilePath(), home.path() + "/Vantrel Software/Murmelo.net.reg");
    if (old.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", old);
#endif
}
