// Inputs kept from fuzzing (and the fuzzers' seeds) are scanned by every
// reader; each must come back with consistent results.

#include "audio/MPEGaudio.h"

#include <QDirIterator>
#include <gtest/gtest.h>

namespace {

// Gathers every file under both folders, recursing into subfolders. Sorting gives the same order,
// and the same traces, on every run.
QStringList inputs() {
    QStringList files;
    for (const char* dir : {MURMELO_READER_REGRESSIONS, MURMELO_READER_SEEDS}) {
        QDirIterator it(QString::fromUtf8(dir), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

TEST(ReaderRegressions, KeptInputsScanConsistently) {
    const QStringList files = inputs();
    ASSERT_FALSE(files.isEmpty());
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        const qint64 size = QFileInfo(path).size();
        TMPEGaudio r;
        const bool scanned = r.ScanFile(path);
        // With no frame found, nothing else may be reported: no validity, no duration and no tags.
        if (!r.Frame().Found) {
            EXPECT_FALSE(r.IsValid());
            EXPECT_EQ(r.Duration(), 0);
            EXPECT_FALSE(r.ID3v2().Exists());
            EXPECT_FALSE(r.ID3v1().Exists());
        } else {
            // A found frame must lie within the search limit, and its stored header bytes must
            // pass the header check again.
            EXPECT_LE(r.Frame().Position, TMPEGaudio::MaxFramePosition);
            EXPECT_TRUE(TMPEGaudio::IsFrameHeader(r.Frame().Data));
            EXPECT_TRUE(std::isfinite(r.Duration()));
            // A scan that fails after finding a frame must not claim a VBR header.
            if (!scanned) {
                EXPECT_FALSE(r.VBR().Found);
            }
        }
        TID3v2 v2;
        // The ID3v2 scan succeeds exactly when the file holds at least a 10-byte header's worth of
        // bytes, whatever those bytes are. The reported size may never exceed the file.
        EXPECT_EQ(v2.ScanFile(path), size >= 10);
        EXPECT_LE(v2.Size(), size);
        TID3v1 v1;
        // Likewise, the ID3v1 scan succeeds exactly for files of at least 128 bytes, the length of
        // an ID3v1 tag.
        EXPECT_EQ(v1.ScanFile(path), size >= 128);
    }
}

} // namespace
