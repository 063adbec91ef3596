/*
 * Copies one file through a QSaveFile in reads of kCopyBlock bytes, reporting progress, then
 * commits it and copies the source's modification time onto the target. CommitSaved turns a failed
 * commit into a readable reason, taking errno's text when QSaveFile reports only a rename or
 * unspecified error.
 */
#include "core/FileCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {
// Paths go through Qt's file name encoding, so std::filesystem sees the same bytes that QFile
// opens.
std::filesystem::path FsPath(const QString& p) {
    return std::filesystem::path(QFile::encodeName(p).toStdString());
}

TCopyOutcome Fail(const QString& why) {
    TCopyOutcome o;
    o.State = TCopyOutcome::Failed;
    o.Error = why;
    return o;
}
} // namespace

TCopyOutcome CopyOneFile(const QString& source, const QString& target,
                         const TCopyProgress& progress) {
    TCopyOutcome out;
    const QFileInfo src(source);
    if (!src.exists() || src.isDir()) {
        out.State = TCopyOutcome::SourceMissing;
        return out;
    }
    std::error_code ec;
    // Checked only when the target exists; with ec, an error from equivalent counts as not the
    // same file.
    if (QFileInfo::exists(target) &&
        std::filesystem::equivalent(FsPath(source), FsPath(target), ec))
        return Fail(QStringLiteral("File cannot be copied onto itself"));

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Fail(in.errorString());
    QSaveFile outFile(target);
    if (!outFile.open(QIODevice::WriteOnly))
        return Fail(outFile.errorString());
    const qint64 total = in.size();
    qint64 done = 0;
    QByteArray block;
    for (;;) {
        block = in.read(kCopyBlock);
        if (in.error() != QFileDevice::NoError) {
            outFile.cancelWriting();
            return Fail(in.errorString());
        }
        ++out.Blocks;
        if (!block.isEmpty() && outFile.write(block) != block.size()) {
            const QString why = outFile.errorString();
            outFile.cancelWriting();
            return Fail(why);
        }
        done += block.size();
        if (progress)
            progress(done, total);
        // A short read ends the loop: a 98304-byte source takes three reads, the last one empty,
        // so Blocks is 3.
        if (block.size() < kCopyBlock)
            break;
    }
    if (QString why; !CommitSaved(outFile, &why))
        return Fail(why);

    // The content is already committed, yet failing to carry over the time still reports Failed.
    const auto when = std::filesystem::last_write_time(FsPath(source), ec);
    if (!ec)
        std::filesystem::last_write_time(FsPath(target), when, ec);
    if (ec)
        return Fail(QString::fromStdString(ec.message()));
    out.State = TCopyOutcome::Copied;
    return out;
}

bool CommitSaved(QSaveFile& file, QString* error) {
    // Cleared so that a stale errno is not reported as the commit's reason.
    errno = 0;
    if (file.commit())
        return true;
    const int code = errno; // read before anything else can change it
    const QFileDevice::FileError kind = file.error();
    const bool unsaid = kind == QFileDevice::RenameError || kind == QFileDevice::UnspecifiedError;
    if (error)
        *error = unsaid && code != 0 ? qt_error_string(code) : file.errorString();
    return false;
}
