/*
 * Checks how the text catalogue reads an INI-style file: section and key lookups that ignore case,
 * trimming and one pair of matching quotes, a cut at 2047 characters, every line ending, and UTF-8
 * with a fallback to Windows-1252 for the whole file. Built-in texts fill in where the file has no
 * entry, and they may differ by the window that asks. The last tests compare the shipped catalogue
 * with those built-in texts key by key, so a change to one without the other fails here.
 */
#include "core/TextCatalogue.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// Expected values are written as UTF-8 literals, so each one is turned into a QString the same way
// before it is compared.
QString Utf8(const char* s) {
    return QString::fromUtf8(s);
}

// Returns an empty array when the file cannot be opened.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One file holds every case of the reader's rules. Entries before the first header, lines without
// '=' and lines starting with ';' never give a value. A header seen again in another case adds to
// the same section, and a repeated key keeps its first value, so Plain stays Hello.
const char kFixture[] = "Orphan=before any section\n"
                        "[Strings]\n"
                        "Plain=Hello\n"
                        "Empty=\n"
                        "Blanks=   padded value   \n"
                        "Tabs=\t tabbed \t\n"
                        "Quoted=\"  keep blanks  \"\n"
                        "Single='  single  '\n"
                        "  QuotedPadded  =   \" inner \"   \n"
                        "QuotedEmpty=\"\"\n"
                        "LoneQuote=\"\n"
                        "OpenQuote=\"half\n"
                        "Mixed=\"mixed'\n"
                        "Doubled=\"\"twice\"\"\n"
                        "Inner=say \"hi\" now\n"
                        "Equals=a=b=c\n"
                        "Spaced Key = v\n"
                        "NoEqualsSign\n"
                        "; Commented=out\n"
                        "[RecOptionsForm]\n"
                        "NextBtn=wrong window\n"
                        "[strings]\n"
                        "Plain=a later duplicate\n"
                        "Later=second block of the same section\n"
                        "[  Padded Section  ]\n"
                        "K=v\n";

} // namespace

// Every lookup passes DEF as its default, so DEF in the expected column means no entry was found,
// while an empty string means an entry whose value is empty.
TEST(TextCatalogueReader, FollowsTheProfileStringRule) {
    const TTextCatalogue cat = TTextCatalogue::FromBytes(kFixture);
    struct Case {
        const char* Section;
        const char* Key;
        const char* Expected; // the default is always "DEF"
    };
    // QuotedPadded shows the order of steps: blanks around the key and the value are trimmed
    // first, then one matching pair of quotes is stripped, leaving ' inner '. A quote without a
    // matching closing one, as in LoneQuote, OpenQuote and Mixed, stays as written.
    const Case cases[] = {
        {"Strings", "Plain", "Hello"},
        {"STRINGS", "pLAIN", "Hello"},
        {"Strings", "Missing", "DEF"},
        {"Nowhere", "Plain", "DEF"},
        {"Strings", "Empty", ""},
        {"Strings", "Blanks", "padded value"},
        {"Strings", "Tabs", "tabbed"},
        {"Strings", "Quoted", "  keep blanks  "},
        {"Strings", "Single", "  single  "},
        {"Strings", "QuotedPadded", " inner "},
        {"Strings", "QuotedEmpty", ""},
        {"Strings", "LoneQuote", "\""},
        {"Strings", "OpenQuote", "\"half"},
        {"Strings", "Mixed", "\"mixed'"},
        {"Strings", "Doubled", "\"twice\""}, // one pair only
        {"Strings", "Inner", "say \"hi\" now"},
        {"Strings", "Equals", "a=b=c"},
        {"Strings", "Spaced Key", "v"},
        {"Strings", "NoEqualsSign", "DEF"},
        {"Strings", "Orphan", "DEF"},
        {"Strings", "; Commented", "DEF"},
        {"Strings", "NextBtn", "DEF"}, // given only in another window's section
        {"RecOptionsForm", "NextBtn", "wrong window"},
        {"Strings", "Later", "second block of the same section"},
        {"Padded Section", "K", "v"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cat.Read(c.Section, c.Key, "DEF"), Utf8(c.Expected)) << c.Section << "/" << c.Key;
}

// The cut comes after trimming and unquoting. If it came first, QuotedLong would keep its opening
// quote plus 2046 letters, and Padded would lose three letters to the leading blanks.
TEST(TextCatalogueReader, LongValuesAreCutAt2047Characters) {
    const QByteArray a3000(3000, 'a');
    const QByteArray b2047(2047, 'b');
    const QByteArray text = "[S]\nLong=" + a3000 + "\nQuotedLong=\"" + a3000 +
                            "\"\nExact=" + b2047 + "\nPadded=   " + b2047 + "   \n";
    const TTextCatalogue cat = TTextCatalogue::FromBytes(text);
    EXPECT_EQ(cat.Read("S", "Long", {}), QString(2047, u'a'));
    EXPECT_EQ(cat.Read("S", "QuotedLong", {}), QString(2047, u'a'));
    EXPECT_EQ(cat.Read("S", "Exact", {}), QString(2047, u'b'));
    EXPECT_EQ(cat.Read("S", "Padded", {}), QString(2047, u'b'));

    // a cut never leaves half of a character made of two UTF-16 units
    const QByteArray emoji = "\xF0\x9F\x98\x80";
    // 2046 letters plus one character of two UTF-16 units make 2048 units. A cut at 2047 would
    // split the pair, so the whole character is dropped and 2046 letters remain.
    const TTextCatalogue pairs =
        TTextCatalogue::FromBytes("[S]\nE=" + QByteArray(2046, 'x') + emoji);
    EXPECT_EQ(pairs.Read("S", "E", {}), QString(2046, u'x'));
}

// CRLF, a lone CR and a lone LF each end a line, and the last line needs no ending: D is read at
// the end of the data.
TEST(TextCatalogueReader, AcceptsEveryLineEnding) {
    const TTextCatalogue cat = TTextCatalogue::FromBytes("[S]\r\nA=1\r\nB=2\rC=3\nD=4");
    EXPECT_EQ(cat.Read("S", "A", {}), "1");
    EXPECT_EQ(cat.Read("S", "B", {}), "2");
    EXPECT_EQ(cat.Read("S", "C", {}), "3");
    EXPECT_EQ(cat.Read("S", "D", {}), "4");
}

// The choice of encoding is made once for the whole file, not per line or per value. A leading
// byte-order mark is dropped before the first header is parsed.
TEST(TextCatalogueReader, ReadsUtf8AndOtherwiseWindows1252) {
    struct Case {
        QByteArray Bytes;
        const char* Expected;
    };
    // Encoded surrogates and overlong forms count as invalid UTF-8, so they switch the whole file
    // to 8-bit. In the last case the bytes come back as the code points of the same values.
    const Case cases[] = {
        {"[S]\nV=Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC",
         "Grüße €"},
        {"\xEF\xBB\xBF[S]\nV=bom", "bom"}, // the mark does not hide the first section
        {"[S]\nV=Gr\xFC\xDF"
         "e \x80 \x93q\x94 \x85",
         "Grüße € “q” …"},
        // one byte that is not UTF-8 makes the whole file 8-bit
        {"[S]\nV=\xC3\xA9 \xE9", "Ã© é"},
        {"[S]\nV=\xED\xA0\x80", "í\u00A0€"}, // an encoded surrogate is not UTF-8
        {"[S]\nV=\xC0\xAF", "À¯"},           // nor an overlong form
        {"[S]\nV=\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTextCatalogue::FromBytes(c.Bytes).Read("S", "V", "DEF"), Utf8(c.Expected))
            << c.Expected;
}

// A catalogue opened on a path where no file exists falls back entirely to the built-in texts. A
// key with no built-in text gives an empty string.
TEST(TextCatalogueTexts, BuiltInTextsApplyWhereTheFileIsSilent) {
    QTemporaryDir dir;
    const TTextCatalogue none(dir.path() + "/English.ini");
    EXPECT_EQ(none.Text("Strings", "BackBtn"), "<< Back");
    EXPECT_EQ(none.Text("strings", "backbtn"), "<< Back");
    EXPECT_EQ(none.Text("FTPUploadForm", "CancelBtn"), "Cancel");
    EXPECT_EQ(none.Text("Strings", "NoSuchKey"), "");

    // one key, two windows, two designed captions; a file entry labels both
    EXPECT_EQ(none.Text("MessageOKCancelForm", "OkButton"), "Continue");
    // The third argument names the window that asks. The same section and key carry a different
    // built-in caption for each of two windows. With no window given, the result matches
    // TMessageOKCancelForm.
    EXPECT_EQ(none.Text("MessageOKCancelForm", "OkButton", "TMessageOKCancelForm"), "Continue");
    EXPECT_EQ(none.Text("MessageOKCancelForm", "OkButton", "TMessageCloseForm"), "OK");

    QFile f(dir.path() + "/English.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[MessageOKCancelForm]\nOkButton=Go\n[Strings]\nBackBtn=Zur\xC3\xBC"
            "ck\n"
            "MainFormFileNotExistsDlg0=File \n");
    f.close();
    // Once the file has an entry for a key, that entry serves every window that reads the key,
    // whatever each window's built-in caption.
    const TTextCatalogue cat(f.fileName());
    EXPECT_EQ(cat.Text("Strings", "BackBtn"), "Zurück");
    EXPECT_EQ(cat.Text("MessageOKCancelForm", "OkButton", "TMessageCloseForm"), "Go");
    EXPECT_EQ(cat.Text("MessageOKCancelForm", "OkButton", "TMessageOKCancelForm"), "Go");
    // unquoted, the trailing blank of the built-in text is lost
    EXPECT_EQ(cat.Text("Strings", "MainFormFileNotExistsDlg0"), "File");
    // Without a file the built-in text keeps its trailing blank, because only values read from the
    // file are trimmed.
    EXPECT_EQ(none.Text("Strings", "MainFormFileNotExistsDlg0"), "File ");
}

// Keys are folded to lower case in the identity because lookups ignore case. A repeat would leave
// it unclear which default a window gets. Every entry also needs a non-empty window, section and
// key.
TEST(TextCatalogueTexts, EveryKeyOfAWindowIsListedOnce) {
    QSet<QString> seen;
    for (const TCatalogueEntry& e : CatalogueDefaults()) {
        const QString id = Utf8(e.Window) + "/" + Utf8(e.Section) + "/" + Utf8(e.Key).toLower();
        EXPECT_FALSE(seen.contains(id)) << id.toStdString();
        seen.insert(id);
        EXPECT_TRUE(*e.Key && *e.Section && *e.Window);
    }
}

// The shipped catalogue and the built-in texts must say the same, key by key.
// A key is left out of the file on purpose when one INI line cannot carry its
// text (a line break) or when two windows read it with different defaults.
void ExpectCatalogueMatchesDefaults(const QString& path) {
    SCOPED_TRACE(path.toStdString());
    ASSERT_TRUE(QFile::exists(path));
    const TTextCatalogue cat(path);

    // Entries are grouped by section and key folded to lower case, since the reader ignores case.
    // A group collects the default of every window that lists the key, so more than one text means
    // the windows disagree.
    std::map<std::pair<QString, QString>, QSet<QString>> defaults; // folded section/key -> texts
    // emplace never replaces an existing entry, so this keeps the first entry of each group. Its
    // original spelling is used for the lookup and for the failure message.
    std::map<std::pair<QString, QString>, const TCatalogueEntry*> first;
    for (const TCatalogueEntry& e : CatalogueDefaults()) {
        const auto id = std::make_pair(Utf8(e.Section).toLower(), Utf8(e.Key).toLower());
        defaults[id].insert(Utf8(e.Default));
        first.emplace(id, &e);
    }
    for (const auto& [id, texts] : defaults) {
        const TCatalogueEntry& e = *first.at(id);
        // With one text in the group this is that text. With several, any of them serves, because
        // such a key is only checked for absence.
        const QString text = *texts.begin();
        const bool oneLine = !text.contains(u'\r') && !text.contains(u'\n');
        if (texts.size() == 1 && oneLine)
            EXPECT_EQ(cat.Read(e.Section, e.Key, "<absent>"), text) << e.Section << "/" << e.Key;
        else
            EXPECT_FALSE(cat.HasEntry(e.Section, e.Key))
                << e.Section << "/" << e.Key << " must be left to the built-in texts";
    }
    // Every entry in the shipped file must have a built-in text, so a key misspelled in the file
    // is caught here.
    for (const QString& section : cat.Sections())
        for (const QString& key : cat.Keys(section))
            EXPECT_TRUE(defaults.count({section.toLower(), key.toLower()}))
                << "no built-in text for " << section.toStdString() << "/" << key.toStdString();
}

TEST(ShippedCatalogue, AgreesWithTheBuiltInTexts) {
    // The catalogue in the source tree is always checked.
    const QString source = QStringLiteral(MURMELO_SOURCE_DIR "/assets/English.ini");
    ExpectCatalogueMatchesDefaults(source);

    const QString binDir = qEnvironmentVariable("MURMELO_BIN_DIR");
    // The copy in the program folder is compared byte for byte only when the environment variable
    // is set and the file exists there, so the test also runs without a build output folder.
    if (!binDir.isEmpty() && QFile::exists(binDir + "/English.ini")) {
        EXPECT_EQ(ReadAll(binDir + "/English.ini"), ReadAll(source))
            << "the program folder holds a stale catalogue";
    }
}
