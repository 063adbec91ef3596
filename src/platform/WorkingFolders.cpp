/*
 * Decides where the working folders go and keeps the per-user player copy current.
 * DefaultWorkingFolders tests the program folder with FolderIsWritable and then builds MP3/, MRL/
 * and SWF/ either beside the program or under UserDataFolder. RefreshPlayerCopy mirrors the
 * program's SWF/ into the user's copy. withSeparator gives every folder a trailing "/" so that
 * names can be appended directly.
 */
#include "platform/WorkingFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
QString withSeparator(QString f) {
    // The slash is added only when it is missing, so a folder that already ends in "/" never gets
    // a doubled separator.
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

bool sameContent(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    // Sizes are compared first, so files of different length are never read. A file that cannot be
    // opened counts as different, which makes the caller copy it again.
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    return fa.readAll() == fb.readAll();
}
} // namespace

bool FolderIsWritable(const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return false;
    // QTemporaryFile replaces XXXXXX with a unique suffix, so two probes of the same folder do not
    // clash.
    QTemporaryFile probe(withSeparator(folder) + QStringLiteral(".murmelo-probe-XXXXXX"));
    return probe.open(); // removed again when it goes out of scope
}

QString UserDataFolder() {
    return withSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
           QStringLiteral("Murmelo/");
}

TWorkingFolders DefaultWorkingFolders(const QString& programFolder) {
    const QString exe = withSeparator(programFolder);
    TWorkingFolders f;
    f.PerUser = !FolderIsWritable(exe);
    const QString base = f.PerUser ? UserDataFolder() : exe;
    f.Mp3 = base + QStringLiteral("MP3/");
    f.Gen = base + QStringLiteral("MRL/");
    f.Swf = base + QStringLiteral("SWF/");
    return f;
}

bool RefreshPlayerCopy(const QString& programSwf, const QString& userSwf) {
    // mkpath also succeeds when the folder already exists, and it creates any missing parents.
    if (!QDir().mkpath(userSwf))
        return false;
    bool ok = true;
    const QDir from(programSwf);
    for (const QFileInfo& fi : from.entryInfoList(QDir::Files)) {
        // .txt files in any letter case are skipped, so the parameter files in the user's copy are
        // never overwritten.
        if (fi.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
            continue;
        const QString target = withSeparator(userSwf) + fi.fileName();
        if (QFileInfo::exists(target) && sameContent(fi.filePath(), target))
            continue;
        // The old copy is removed first because QFile::copy will not overwrite an existing target.
        QFile::remove(target);
        if (!QFile::copy(fi.filePath(), target)) {
            // One failed file makes the result false, but the loop goes on so that the remaining
            // files are still brought up to date.
            ok = false;
            continue;
        }
        // the installed files may be read-only; the copy is the user's
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    return ok;
}
