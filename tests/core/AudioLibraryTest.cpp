// The recordings of the MP3 folder: listing, names, import and delete, on a
// scratch folder.

#include "core/AudioLibrary.h"
#include "core/PublishedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Windows folds letter case in file names: any spelling reaches the one file.
#ifdef _WIN32
constexpr Qt::CaseSensitivity kFileNameCase = Qt::CaseInsensitive;
#else
// Used wherever a test compares a file name the library hands back with an expected spelling.
constexpr Qt::CaseSensitivity kFileNameCase = Qt::CaseSensitive;
#endif

namespace {

// Each test gets a scratch root with an "MP3" folder for the library and an "in" folder as the
// import source. S is declared before Lib on purpose: members are built in declaration order, and
// Lib takes S in its constructor.
class AudioLibraryTest : public ::testing::Test {
  protected:
    QTemporaryDir Root;
    WizardState S;
    TAudioLibrary Lib{S};
    QString Source; // where imported files come from

    // Mp3Folder and Source end with a slash, so the tests can append file names directly. The two
    // hooks set here are defaults, and a test may replace CheckName.
    void SetUp() override {
        ASSERT_TRUE(Root.isValid());
        QDir(Root.path()).mkpath("MP3");
        QDir(Root.path()).mkpath("in");
        S.Mp3Folder = Root.path() + "/MP3/";
        Source = Root.path() + "/in/";
        Lib.CheckName = CheckRecordingName;
        // Gives the library the list of files TPublishedFiles writes for a name. The shared-files
        // test depends on that list.
        Lib.PublishedAs = [](const QString& r) { return TPublishedFiles(r).WriteOrder(); };
    }
    // ASSERT inside a void helper returns only from this helper. A failed open is reported, but
    // the calling test keeps running.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }
    // A failed open returns the marker text rather than an empty array, so a missing file shows
    // plainly in a failed comparison.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Sorted, because the tests do not assume any order for Entries.
    QStringList Sorted() const {
        QStringList e = Lib.Entries();
        e.sort();
        return e;
    }
};

// The extension is matched in any letter case, and "a.mp3" and "a.MP3" give a single entry "a".
// Names starting with a dot are listed. Other extensions are not.
TEST_F(AudioLibraryTest, EntriesAreOnePerRecording) {
    Write(S.Mp3Folder + "a.mp3", "1");
    Write(S.Mp3Folder + "a.MP3", "2"); // the same recording
    Write(S.Mp3Folder + "b c.Mp3", "3");
    Write(S.Mp3Folder + ".hidden.mp3", "4");
    Write(S.Mp3Folder + "a.transcript.txt", "words");
    Write(S.Mp3Folder + "MRL_TMP.WAV", "take");
    EXPECT_EQ(Sorted(), (QStringList{".hidden", "a", "b c"}));
    // FileOf returns the spelling found on disk. On Windows the comparison ignores case.
    EXPECT_EQ(QFileInfo(Lib.FileOf("b c")).fileName().compare("b c.Mp3", kFileNameCase), 0);
}

// The proposal takes the lowest free number. With the base name, 1 and 3 taken, it proposes 2.
// Once a file with underscores for blanks takes 2, and 3 is still taken, it proposes 4.
TEST_F(AudioLibraryTest, ProposedNameSkipsTakenNamesInAnyCase) {
    EXPECT_EQ(Lib.ProposeName(), "My New File Name");
    Write(S.Mp3Folder + "My New File Name.MP3", "x");
    Write(S.Mp3Folder + "My New File Name 1.mp3", "x");
    Write(S.Mp3Folder + "My New File Name 3.mp3", "x");
    EXPECT_EQ(Lib.ProposeName(), "My New File Name 2");
    Write(S.Mp3Folder + "My_New_File_Name_2.mp3", "x"); // its files are "2"'s
    EXPECT_EQ(Lib.ProposeName(), "My New File Name 4");
}

// Each kind of problem has its own message key, and an acceptable name returns an empty key.
TEST_F(AudioLibraryTest, NameRefusals) {
    struct Case {
        QString Name;
        const char* Key;
    };
    const Case cases[] = {
        {"", "MainNameEmptyDlg"},
        {"  ", "MainNameEmptyDlg"},
        {"a/b", "MainNameSeparatorDlg"},
        {"a\\b", "MainNameSeparatorDlg"},
        {QString("a") + QChar(7), "MainNameControlDlg"},
        {QString(250, 'x'), "MainNameTooLongDlg"},
        {"Talk of 3 May", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        const TGuardAnswer a = Lib.NameRefusal(c.Name);
        EXPECT_EQ(a.Key, QString::fromLatin1(c.Key));
        // `!*c.Key` is true only for the "" row, so exactly that row must be allowed.
        EXPECT_EQ(a.IsAllowed(), !*c.Key);
    }
    // the bytes a file's own name may use, its temporary's left aside
    EXPECT_EQ(Lib.NameRefusal(QString(250, 'x')).Args, QStringList{"248"});
}

// The checks run in a fixed order. The device is checked first, so -1 is refused even with a good
// or empty name. Next come a blank name, then separators. Last comes an existing recording, found
// here whatever its case ("talk" against "talk.MP3"), which becomes a replace question rather than
// a refusal.
TEST_F(AudioLibraryTest, RecordGuardInItsOrder) {
    Write(S.Mp3Folder + "talk.MP3", "old");
    struct Case {
        int Device;
        QString Typed;
        TGuardAnswer::TKind Kind;
        const char* Key;
    };
    const Case cases[] = {
        {-1, "new", TGuardAnswer::Refused, "MainFormNotWaveDlg"},
        {-1, "", TGuardAnswer::Refused, "MainFormNotWaveDlg"},
        {0, " ", TGuardAnswer::Refused, "MainFormProvideFileNameDlg"},
        {0, "a/b", TGuardAnswer::Refused, "MainNameSeparatorDlg"},
        {0, "talk", TGuardAnswer::Confirm, "MainFormFileExistsReplaceDlg"},
        {0, "new", TGuardAnswer::Allowed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        S.CaptureDevice = c.Device;
        const TGuardAnswer a = Lib.CanRecord(c.Typed);
        EXPECT_EQ(a.Kind, c.Kind);
        EXPECT_EQ(a.Key, QString::fromLatin1(c.Key));
    }
}

// A name whose published files would be another recording's is refused at
// Rec and at Import, naming that recording; its own name is the replace
// question as ever.
TEST_F(AudioLibraryTest, ANameThatWouldPublishAnotherRecordingsFilesIsRefused) {
    // These existing recordings are the ones the cases below may clash with.
    for (const char* n : {"a b", "X", "Y_email", "talk"})
        Write(S.Mp3Folder + n + ".mp3", "old");
    S.CaptureDevice = 0;
    struct Case {
        QString Name;
        TGuardAnswer Record;
        QString ClashesWith;
    };
    // The expected refusal names the clashing recording as its only argument.
    const auto shared = [](const char* other) {
        return TGuardAnswer::Refuse("MainNameSharedFilesDlg", {QString::fromLatin1(other)});
    };
    const Case cases[] = {
        {"a_b", shared("a b"), "a b"},       // a blank is published as "_"
        {"X_email", shared("X"), "X"},       // X_email.htm is X's e-mail page
        {"Y", shared("Y_email"), "Y_email"}, // and the other way round
        {"a b", TGuardAnswer::Ask("MainFormFileExistsReplaceDlg"), ""},
        {"A_b", TGuardAnswer::Allow(), ""}, // other letters, other files
        {"Xemail", TGuardAnswer::Allow(), ""},
        {"talk_", TGuardAnswer::Allow(), ""},
    };
    QStringList files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        // SharesFilesWith gives the other recording's name, or an empty string when there is none.
        // A recording's own name is not counted as a clash.
        EXPECT_EQ(Lib.SharesFilesWith(c.Name), c.ClashesWith);
        EXPECT_EQ(Lib.CanRecord(c.Name), c.Record);
        // Every case is also written as an import source, so the same names go through Import
        // below.
        Write(Source + c.Name + ".mp3", "new");
        files << Source + c.Name + ".mp3";
    }

    // at Import the same, also between two files of one import
    Write(Source + "c d.mp3", "new");
    // "c d" and "c_d" would publish the same files. The first one in the list is imported, and the
    // second is then refused because of it.
    Write(Source + "c_d.mp3", "new");
    files << Source + "c d.mp3" << Source + "c_d.mp3";
    QStringList refused, copied;
    TAudioLibrary::TImportHooks h;
    h.NameRefused = [&](const QString& f, const TGuardAnswer& why) {
        refused << QFileInfo(f).completeBaseName() + ":" + why.Key + ":" + why.Args.join(',');
    };
    // Answering No keeps the existing "a b" recording, so "a b" is neither refused nor copied.
    h.AskReplace = [] { return TReplacePolicy::No; };
    h.Copy = [&](const QString& from, const QString& to, QString*) {
        copied << QFileInfo(to).completeBaseName();
        return QFile::copy(from, to);
    };
    EXPECT_TRUE(Lib.Import(files, h));
    EXPECT_EQ(refused,
              (QStringList{"a_b:MainNameSharedFilesDlg:a b", "X_email:MainNameSharedFilesDlg:X",
                           "Y:MainNameSharedFilesDlg:Y_email", "c_d:MainNameSharedFilesDlg:c d"}));
    // Copies follow the order of the input list, and refused or declined names are left out.
    EXPECT_EQ(copied, (QStringList{"A_b", "Xemail", "talk_", "c d"}));
    EXPECT_FALSE(QDir(S.Mp3Folder).entryList().contains("a_b.mp3")) << "only A_b's file";
}

// Decide calls the question only for an existing file, and only until a to-all answer is given.
// After that, each later existing file gets that answer's decision without a question. Cancel
// gives Stop.
TEST(ReplacePolicy, AnswersAndWhatTheyMeanForTheRest) {
    using P = TReplacePolicy;
    struct Case {
        const char* Name;
        std::vector<bool> Exists;
        std::vector<P::TAnswer> Answers; // in the order asked
        std::vector<P::TDecision> Decisions;
        int Asked;
    };
    const Case cases[] = {
        {"new files are never asked about", {false, false}, {}, {P::Copy, P::Copy}, 0},
        {"yes and no ask each time", {true, true}, {P::Yes, P::No}, {P::Copy, P::Skip}, 2},
        {"yes to all", {true, false, true}, {P::YesToAll}, {P::Copy, P::Copy, P::Copy}, 1},
        {"no to all", {true, false, true}, {P::NoToAll}, {P::Skip, P::Copy, P::Skip}, 1},
        {"cancel", {true}, {P::Cancel}, {P::Stop}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        P policy;
        int asked = 0;
        // The question pulls the next scripted answer. `at` throws if it is asked more times than
        // there are answers, which fails the case.
        for (size_t i = 0; i < c.Exists.size(); ++i)
            EXPECT_EQ(policy.Decide(c.Exists[i], [&] { return c.Answers.at(asked++); }),
                      c.Decisions[i])
                << i;
        EXPECT_EQ(asked, c.Asked);
    }
}

// Import runs every hook in one pass. "bad" is refused through the overridden name check. "noise"
// is dropped by Acceptable without a refusal. The first existing file asks once, and NoToAll then
// skips the second without asking. Only "z" is copied. The state keeps the source folder and the
// imported name to select afterwards.
TEST_F(AudioLibraryTest, ImportReplacesTheListedFileAndKeepsTheRest) {
    Write(S.Mp3Folder + "x.MP3", "old x");
    Write(S.Mp3Folder + "y.mp3", "old y");
    for (const char* n : {"x", "y", "z", "bad"})
        Write(Source + n + ".mp3", QByteArray("new ") + n);
    Write(Source + "noise.mp3", "no audio");
    Lib.CheckName = [](const QString& n) {
        return n == "bad" ? TNameProblem::Control : CheckRecordingName(n);
    };
    QStringList refused, copied;
    int asked = 0;
    TAudioLibrary::TImportHooks h;
    h.NameRefused = [&](const QString& f, const TGuardAnswer& why) {
        refused << QFileInfo(f).fileName() + ":" + why.Key;
    };
    h.Acceptable = [](const QString& f) { return !f.endsWith("noise.mp3"); };
    h.AskReplace = [&] {
        ++asked;
        return TReplacePolicy::NoToAll;
    };
    h.Copy = [&](const QString& from, const QString& to, QString*) {
        copied << QFileInfo(to).fileName();
        return QFile::copy(from, to);
    };
    const QStringList files = {Source + "bad.mp3", Source + "x.mp3", Source + "noise.mp3",
                               Source + "y.mp3", Source + "z.mp3"};
    EXPECT_TRUE(Lib.Import(files, h));
    EXPECT_EQ(refused, QStringList{"bad.mp3:MainNameControlDlg"});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(copied, QStringList{"z.mp3"});
    EXPECT_EQ(Read(S.Mp3Folder + "x.MP3"), "old x");
    EXPECT_EQ(Read(S.Mp3Folder + "y.mp3"), "old y");
    EXPECT_EQ(S.ImportPath, Source);
    EXPECT_TRUE(S.SelectAfterImport);
    EXPECT_EQ(S.ImportedName, "z");

    // replacing writes over the file listed, in its own letter case
    copied.clear();
    h.AskReplace = [] { return TReplacePolicy::YesToAll; };
    EXPECT_TRUE(Lib.Import({Source + "x.mp3", Source + "y.mp3"}, h));
    // The targets are the existing files' own spellings ("x.MP3"), not the source's "x.mp3".
    EXPECT_EQ(copied.join('|').compare("x.MP3|y.mp3", kFileNameCase), 0) << copied.join('|').toStdString();
    EXPECT_EQ(S.ImportedName, "y");
}

// Copy fails for every file except a.mp3 and fills in a reason. Cancel at the existing "b" stops
// the import and returns false. "a", copied before the cancel, stays, and "c" is never reached. No
// copy had failed by then, so no failure is reported.
TEST_F(AudioLibraryTest, ImportCancelStopsAndAFailedCopyIsReported) {
    Write(S.Mp3Folder + "b.mp3", "old b");
    for (const char* n : {"a", "b", "c"})
        Write(Source + n + ".mp3", n);
    QStringList failed;
    TAudioLibrary::TImportHooks h;
    h.AskReplace = [] { return TReplacePolicy::Cancel; };
    h.Copy = [](const QString& from, const QString& to, QString* why) {
        *why = "disk full";
        return from.endsWith("a.mp3") && QFile::copy(from, to);
    };
    h.CopyFailed = [&](const QString& f, const QString& why) {
        failed << QFileInfo(f).fileName() + ":" + why;
    };
    EXPECT_FALSE(Lib.Import({Source + "a.mp3", Source + "b.mp3", Source + "c.mp3"}, h));
    EXPECT_TRUE(QFileInfo::exists(S.Mp3Folder + "a.mp3")); // copied before the cancel stays
    EXPECT_FALSE(QFileInfo::exists(S.Mp3Folder + "c.mp3"));
    EXPECT_TRUE(failed.isEmpty());

    // "c" is new, so no question is asked. Its failed copy goes to CopyFailed with the reason, and
    // Import still returns true.
    EXPECT_TRUE(Lib.Import({Source + "c.mp3"}, h));
    EXPECT_EQ(failed, QStringList{"c.mp3:disk full"});
    EXPECT_EQ(S.ImportedName, "c"); // still the one to select, as before
}

// A source already in the MP3 folder is its own target. Copy must never run, yet the file still
// becomes the imported name.
TEST_F(AudioLibraryTest, ImportFromTheMp3FolderItselfCopiesNothing) {
    Write(S.Mp3Folder + "here.mp3", "same");
    TAudioLibrary::TImportHooks h;
    h.AskReplace = [] { return TReplacePolicy::Yes; };
    h.Copy = [](const QString&, const QString&, QString*) {
        ADD_FAILURE() << "a file in place is not copied over itself";
        return false;
    };
    EXPECT_TRUE(Lib.Import({S.Mp3Folder + "here.mp3"}, h));
    EXPECT_EQ(Read(S.Mp3Folder + "here.mp3"), "same");
    EXPECT_EQ(S.ImportedName, "here");
}

// A name with no recording returns false and leaves the companion files alone. Deleting "talk"
// removes "talk.MP3" whatever its case, together with the listed companions.
TEST_F(AudioLibraryTest, DeleteTakesTheCompanionsOnlyWithTheRecording) {
    Write(S.Mp3Folder + "talk.MP3", "x");
    const QString transcript = S.Mp3Folder + "talk.transcript.txt";
    Write(transcript, "words");
    EXPECT_FALSE(Lib.Delete("other", {transcript}));
    EXPECT_TRUE(QFileInfo::exists(transcript));
    EXPECT_TRUE(Lib.Delete("talk", {transcript}));
    EXPECT_FALSE(QFileInfo::exists(S.Mp3Folder + "talk.MP3"));
    EXPECT_FALSE(QFileInfo::exists(transcript));
    EXPECT_TRUE(Lib.Entries().isEmpty());
}

} // namespace
