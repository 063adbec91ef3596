/*
 * The folder rules of the options dialog; OKBtn1Click passes FolderWithSeparator's result to
 * FolderUsable, so an empty box stays empty and is refused.
 */
#include "options/OptionsRules.h"

#include <QDir>
#include <QFileInfo>

namespace OptionsRules {

QString FolderWithSeparator(const QString& text) {
    if (text.isEmpty() || text.endsWith(QLatin1Char('/')) || text.endsWith(QDir::separator()))
        return text;
    return text + QLatin1Char('/');
}

bool FolderUsable(const QString& folder) {
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return false;
    return QFileInfo(folder).isDir();
}

} // namespace OptionsRules
