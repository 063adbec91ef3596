// The published set copied to a folder: an outcome per file, and the run ends
// at the first file that cannot be copied.

#include "core/CopyToFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes all of bytes to path and returns false if the file cannot be opened or fewer bytes are
// written; each source gets "bytes of " plus its name, so every copy can be matched to its own
// source.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(CopyToFolder, ReportsEachFileAndStopsAtTheFirstFailure) {
    using O = TCopyOutcome;
    struct Case {
        const char* What;
        QStringList Names;
        // Each name here becomes a folder holding a subfolder in the target before the run, so
        // copying a file onto that name cannot succeed.
        QStringList Blocked; // names the target folder holds as folders
        std::vector<O::TState> Outcomes;
        bool Failed;
    };
    const Case cases[] = {
        {"all there", {"a.mp3", "a.htm"}, {}, {O::Copied, O::Copied}, false},
        {"a missing file is passed over",
         {"a.mp3", "gone.swf", "a.htm"},
         {},
         {O::Copied, O::SourceMissing, O::Copied},
         false},
        {"a failure ends the run",
         {"a.mp3", "a.htm", "a.txt"},
         {"a.htm"},
         {O::Copied, O::Failed},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        QTemporaryDir from, to;
        ASSERT_TRUE(from.isValid() && to.isValid());
        // The source always holds the same three files, so a name outside them, such as gone.swf,
        // reaches CopyToFolder with no source.
        for (const char* name : {"a.mp3", "a.htm", "a.txt"})
            ASSERT_TRUE(Write(from.filePath(name), QByteArray("bytes of ") + name));
        for (const QString& name : c.Blocked)
            ASSERT_TRUE(QDir().mkpath(to.filePath(name + "/inside")));
        const TFolderCopy run = CopyToFolder(from.path() + '/', c.Names, to.path());
        // Files holds one entry per name tried, in order; in the third case three names give only
        // two entries because a.txt comes after the failure.
        ASSERT_EQ(run.Files.size(), qsizetype(c.Outcomes.size()));
        for (qsizetype i = 0; i < run.Files.size(); ++i) {
            EXPECT_EQ(run.Files[i].Name, c.Names[i]);
            EXPECT_EQ(run.Files[i].Outcome.State, c.Outcomes[size_t(i)]) << i;
            if (run.Files[i].Outcome.State != O::Copied)
                continue;
            QFile copy(to.filePath(c.Names[i]));
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_EQ(copy.readAll(), "bytes of " + c.Names[i].toUtf8());
        }
        // Failure() is non-null exactly when a case expects the run to fail, and then points at
        // the blocked name's entry with a non-empty error text.
        EXPECT_EQ(run.Failure() != nullptr, c.Failed);
        if (run.Failure()) {
            EXPECT_EQ(run.Failure()->Name, c.Blocked.first());
            EXPECT_FALSE(run.Failure()->Outcome.Error.isEmpty());
        }
        EXPECT_FALSE(QFile::exists(to.filePath("a.txt")) && c.Failed) << "nothing after it";
    }
}

} // namespace
