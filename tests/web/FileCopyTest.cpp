// Copying one published file: the blocks read, the kept time, the refusals.

#include "core/FileCopy.h"
#include "WebFixture.h"

#include <QDateTime>
#include <filesystem>

namespace {

// The WebFolders fixture supplies the Gen() and Mp3() folders and the Write/Read helpers.
class FileCopy : public WebFolders {};

TEST_F(FileCopy, CopiesInBlocksAndKeepsTheModificationTime) {
    const QDateTime old = QDateTime::fromString("2004-05-06T07:08:09", Qt::ISODate);
    struct Case {
        qsizetype Size;
        int Blocks;
    } cases[] = {{0, 1}, {100, 1}, {49152, 2}, {100000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Size);
        QByteArray bytes(c.Size, Qt::Uninitialized);
        for (qsizetype i = 0; i < c.Size; ++i)
            bytes[i] = char(i * 7 + i / 251);
        const QString src = Gen() + QString("f%1.mp3").arg(c.Size);
        Write(src, bytes);
        {
            // The scope closes the file before copying; its time is set through the open handle.
            QFile f(src);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const QString dst = Mp3() + QString("f%1.mp3").arg(c.Size);
        // 200000 bytes is longer than every source, so an equal read-back proves the target was
        // cut to the new length.
        Write(dst, QByteArray(200000, 'o')); // a longer older copy is replaced whole
        const TCopyOutcome o = CopyOneFile(src, dst);
        ASSERT_EQ(o.State, TCopyOutcome::Copied) << o.Error.toStdString();
        EXPECT_EQ(o.Blocks, c.Blocks);
        EXPECT_EQ(Read(dst), bytes);
        EXPECT_EQ(QFileInfo(dst).lastModified(), old);
    }
}

TEST_F(FileCopy, MissingSourceCopiesNothingAndTheSameFileIsRefused) {
    const TCopyOutcome missing = CopyOneFile(Gen() + "none.mp3", Mp3() + "none.mp3");
    EXPECT_EQ(missing.State, TCopyOutcome::SourceMissing);
    EXPECT_FALSE(QFileInfo::exists(Mp3() + "none.mp3"));

    Write(Gen() + "a.mp3", "keep me");
    // The second target names the same file through "..", and it is refused just like the
    // identical path.
    for (const QString& target : {Gen() + "a.mp3", Gen() + "../MRL/a.mp3"}) {
        const TCopyOutcome self = CopyOneFile(Gen() + "a.mp3", target);
        EXPECT_EQ(self.State, TCopyOutcome::Failed);
        EXPECT_EQ(self.Error, "File cannot be copied onto itself");
    }
    EXPECT_EQ(Read(Gen() + "a.mp3"), "keep me");

    // a target that cannot be written fails with the platform's reason
    QDir(Mp3()).mkpath("a.mp3");
    const TCopyOutcome blocked = CopyOneFile(Gen() + "a.mp3", Mp3() + "a.mp3");
    EXPECT_EQ(blocked.State, TCopyOutcome::Failed);
    EXPECT_FALSE(blocked.Error.isEmpty());
}

} // namespace
