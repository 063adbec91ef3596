/*
 * Encodes a recorded WAV take into a ".part" file beside the MP3 name through the caller's
 * encoder, then renames it over the MP3 in one step; the WAV is deleted only after that succeeds,
 * and any failure leaves the old MP3 and the WAV where they were.
 */
#include "core/TakeCommit.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

TTakeOutcome CommitTake(const QString& wavName, const QString& mp3Name,
                        const std::function<QString(const QString& partName)>& encode) {
    TTakeOutcome out;
    // Checked before anything is renamed, so it tells whether an earlier MP3 of this name existed.
    out.Replaced = QFileInfo::exists(mp3Name);
    if (!QFileInfo::exists(wavName)) {
        out.Kind = TTakeOutcome::NothingRecorded;
        return out;
    }
    const QString part = mp3Name + QStringLiteral(".part");
    out.Failure = encode(part);
    if (out.Failure.isEmpty()) {
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(part).toStdString(),
                                QFile::encodeName(mp3Name).toStdString(), ec);
        if (ec)
            out.Failure = QString::fromLocal8Bit(ec.message().c_str());
    }
    if (!out.Failure.isEmpty()) {
        // the WAV file stays, so the take can still be converted
        QFile::remove(part);
        return out;
    }
    out.Kind = TTakeOutcome::Committed;
    QFile::remove(wavName);
    return out;
}
