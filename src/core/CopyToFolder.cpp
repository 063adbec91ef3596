/*
 * Copies named files one by one into a folder through CopyOneFile.
 */
#include "core/CopyToFolder.h"

#include <QDir>

TFolderCopy CopyToFolder(const QString& from, const QStringList& names, const QString& to) {
    TFolderCopy run;
    for (const QString& name : names) {
        run.Files.append({name, CopyOneFile(from + name, QDir(to).filePath(name))});
        // SourceMissing is not Failed, so a missing file lets the run continue.
        if (run.Files.last().Outcome.State == TCopyOutcome::Failed)
            break;
    }
    return run;
}
