#include "core/RecordingFiles.h"

#include <QDir>
#include <QFileInfo>

QString Mp3FileOf(const QString& mp3Folder, const QString& entry) {
    const QString exact = mp3Folder + entry + QStringLiteral(".mp3");
    if (QFileInfo::exists(exact))
        return exact;
    // the entry is matched as it is, never as a pattern: names may hold "?" or "["
    const QStringList names = QDir(mp3Folder).entryList({QStringLiteral("*.mp3")},
                                                        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (name.size() == entry.size() + 4 && name.startsWith(entry) &&
            name.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive))
            return mp3Folder + name;
    }
    return exact;
}
