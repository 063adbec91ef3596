#pragma once
// Copies one published file, block by block, keeping its modification time;
// and the one way a file written in one step is finished.

#include <QString>
#include <functional>

class QSaveFile;

struct TCopyOutcome {
    enum TState { Copied, SourceMissing, Failed } State = Failed;
    QString Error;  // the reason, when Failed
    int Blocks = 0; // reads of up to kCopyBlock bytes, the final short one included
};

inline constexpr qint64 kCopyBlock = 49152;

// A missing source copies nothing and is no error. The same file as source and
// target fails with "File cannot be copied onto itself". The target is
// replaced in one step once the whole copy is written, so a failed copy leaves
// an older target as it was.
// `progress`, where given, hears the bytes written so far and the source's
// size after every block.
using TCopyProgress = std::function<void(qint64 done, qint64 total)>;
TCopyOutcome CopyOneFile(const QString& source, const QString& target,
                         const TCopyProgress& progress = {});

// Finishes a file written through QSaveFile. On failure `error` (where given)
// gets the reason: where the old file cannot be replaced, QSaveFile often
// says only "Unknown error", so the system's own words are taken instead.
bool CommitSaved(QSaveFile& file, QString* error);
