// A new take replaces the recording of its name only when it is whole.

#include "core/TakeCommit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(TakeCommit, TheEarlierRecordingStaysUnlessTheNewTakeIsWhole) {
    enum Earlier { NoFile, OldFile, BusyFolder };
    struct Case {
        const char* What;
        bool Wav;       // the capture left its file
        Earlier Before; // what is at the recording's name
        bool EncodeOk;  // the encoder wrote the whole file
        TTakeOutcome::TKind Kind;
        QByteArray After; // at the recording's name afterwards
        bool WavAfter;
    };
    const Case cases[] = {
        {"a new recording", true, NoFile, true, TTakeOutcome::Committed, "new", false},
        {"a new take over the old", true, OldFile, true, TTakeOutcome::Committed, "new", false},
        {"the encoder fails half-way", true, OldFile, false, TTakeOutcome::Failed, "old", true},
        {"nothing was recorded", false, OldFile, true, TTakeOutcome::NothingRecorded, "old", false},
        // the rename cannot put a file where a folder with files is
        {"the name is taken by a folder", true, BusyFolder, true, TTakeOutcome::Failed, "<none>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString wav = dir.filePath("MRL_TMP.WAV"), mp3 = dir.filePath("talk.mp3");
        if (c.Wav) {
            ASSERT_TRUE(Write(wav, "RIFF"));
        }
        if (c.Before == OldFile) {
            ASSERT_TRUE(Write(mp3, "old"));
        }
        if (c.Before == BusyFolder) {
            ASSERT_TRUE(QDir().mkpath(mp3 + "/inside"));
        }
        int encodes = 0;
        const TTakeOutcome out = CommitTake(wav, mp3, [&](const QString& part) {
            ++encodes;
            EXPECT_NE(part, mp3) << "the take is written beside the recording";
            // half a file is written before a failure
            Write(part, c.EncodeOk ? "new" : "ne");
            return c.EncodeOk ? QString() : QStringLiteral("disk full");
        });
        EXPECT_EQ(out.Kind, c.Kind);
        EXPECT_EQ(out.Replaced, c.Before != NoFile);
        EXPECT_EQ(encodes, c.Wav ? 1 : 0);
        EXPECT_EQ(out.Failure.isEmpty(), c.Kind != TTakeOutcome::Failed)
            << out.Failure.toStdString();
        if (!c.EncodeOk) {
            EXPECT_EQ(out.Failure, "disk full");
        }
        EXPECT_EQ(Read(mp3), c.After);
        EXPECT_EQ(QFile::exists(wav), c.WavAfter);
        // no half-written take is left behind
        EXPECT_EQ(QDir(dir.path()).entryList({"*.part"}, QDir::Files), QStringList{});
    }
}

} // namespace
