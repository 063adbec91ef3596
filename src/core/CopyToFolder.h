#pragma once
// The published set copied to a folder of the user's choice (Step 4's
// alternative to an upload), file by file.

#include "core/FileCopy.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TFolderCopy {
    struct TFile {
        QString Name;
        TCopyOutcome Outcome;
    };
    // every file tried, in the order given; the run ends at the first failure
    QList<TFile> Files;
    // the copy that ended the run, or null when none failed
    const TFile* Failure() const {
        return !Files.isEmpty() && Files.last().Outcome.State == TCopyOutcome::Failed
                   ? &Files.last()
                   : nullptr;
    }
};

// Copies each of `names` from the folder `from` (ending with a separator) into
// the folder `to`. A file missing from `from` is passed over (reported as
// SourceMissing); the first file that cannot be copied ends the run.
TFolderCopy CopyToFolder(const QString& from, const QStringList& names, const QString& to);
