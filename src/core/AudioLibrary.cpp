#include "core/AudioLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TReplacePolicy::TDecision TReplacePolicy::Decide(bool exists,
                                                 const std::function<TAnswer()>& ask) {
    if (!exists)
        return Copy;
    if (!AskUser)
        return ReplaceAll ? Copy : Skip;
    switch (ask()) {
    case Yes:
        return Copy;
    case YesToAll:
        AskUser = false;
        ReplaceAll = true;
        return Copy;
    case NoToAll:
        AskUser = false;
        ReplaceAll = false;
        return Skip;
    case Cancel:
        return Stop;
    case No:
        break;
    }
    return Skip;
}

QStringList TAudioLibrary::Entries() const {
    QStringList names;
    QDir dir(S.Mp3Folder);
    // any case of the extension, hidden and system entries included
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.mp3")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& fi : entries) {
        // "a.mp3" beside "a.MP3" is one entry: both would be the same recording
        if (!names.contains(fi.completeBaseName()))
            names << fi.completeBaseName();
    }
    return names;
}

QString TAudioLibrary::ProposeName() const {
    const QString base = QStringLiteral("My New File Name");
    QString name = base;
    // nor a name whose files another recording publishes already
    for (int n = 1; QFileInfo::exists(FileOf(name)) || !SharesFilesWith(name).isEmpty(); ++n)
        name = base + ' ' + QString::number(n);
    return name;
}

QString TAudioLibrary::SharesFilesWith(const QString& name) const {
    if (!PublishedAs)
        return {};
    const QStringList mine = PublishedAs(name);
    for (const QString& entry : Entries()) {
        // the recording of this very name is replaced, not overwritten by another
        if (entry == name)
            continue;
        for (const QString& file : PublishedAs(entry))
            if (mine.contains(file))
                return entry;
    }
    return {};
}

TGuardAnswer TAudioLibrary::NameRefusal(const QString& name) const {
    switch (CheckName ? CheckName(name) : TNameProblem::None) {
    case TNameProblem::None:
        break;
    case TNameProblem::Empty:
        return TGuardAnswer::Refuse("MainNameEmptyDlg");
    case TNameProblem::Separator:
        return TGuardAnswer::Refuse("MainNameSeparatorDlg");
    case TNameProblem::Control:
        return TGuardAnswer::Refuse("MainNameControlDlg");
    case TNameProblem::TooLong:
        // what a file's own name may use: the rest is its temporary's
        return TGuardAnswer::Refuse("MainNameTooLongDlg",
                                    {QString::number(kMaxFileNameBytes - kReplaceTempBytes)});
    }
    // one message's published files must never take the place of another's,
    // in the generated folder or on the server
    if (const QString other = SharesFilesWith(name); !other.isEmpty())
        return TGuardAnswer::Refuse("MainNameSharedFilesDlg", {other});
    return TGuardAnswer::Allow();
}

TGuardAnswer TAudioLibrary::CanRecord(const QString& typed) const {
    if (S.CaptureDevice == -1)
        return TGuardAnswer::Refuse("MainFormNotWaveDlg");
    if (typed.trimmed().isEmpty())
        return TGuardAnswer::Refuse("MainFormProvideFileNameDlg");
    if (TGuardAnswer refusal = NameRefusal(typed); !refusal.IsAllowed())
        return refusal;
    // the name may have been typed before the file appeared (or in another
    // letter case of its extension): looked at now
    if (QFileInfo::exists(FileOf(typed)))
        return TGuardAnswer::Ask("MainFormFileExistsReplaceDlg");
    return TGuardAnswer::Allow();
}

bool TAudioLibrary::Import(const QStringList& files, const TImportHooks& hooks) {
    S.SelectAfterImport = false;
    if (files.isEmpty())
        return true;
    S.ImportPath = QFileInfo(files.first()).absolutePath() + '/';
    TReplacePolicy policy;
    for (const QString& file : files) {
        const QFileInfo fi(file);
        const QString name = fi.completeBaseName();
        if (const TGuardAnswer refusal = NameRefusal(name); !refusal.IsAllowed()) {
            if (hooks.NameRefused)
                hooks.NameRefused(file, refusal);
            continue;
        }
        if (hooks.Acceptable && !hooks.Acceptable(file))
            continue;
        // a file already listed under this name is the one replaced, whatever
        // the letter case of its extension
        const QString listed = FileOf(name);
        const QString target = QFileInfo::exists(listed) ? listed : S.Mp3Folder + fi.fileName();
        const TReplacePolicy::TDecision decision =
            policy.Decide(QFileInfo::exists(target), hooks.AskReplace);
        if (decision == TReplacePolicy::Stop)
            return false;
        if (decision == TReplacePolicy::Skip)
            continue;
        // a file chosen from the MP3 folder itself is already in place
        const QString canonical = fi.canonicalFilePath();
        const bool inPlace =
            !canonical.isEmpty() && canonical == QFileInfo(target).canonicalFilePath();
        QString why;
        if (!inPlace && !hooks.Copy(file, target, &why) && hooks.CopyFailed)
            hooks.CopyFailed(file, why);
        S.SelectAfterImport = true;
        S.ImportedName = name;
    }
    return true;
}

bool TAudioLibrary::Delete(const QString& entry, const QStringList& companions) {
    if (!QFile::remove(FileOf(entry)))
        return false;
    for (const QString& file : companions)
        QFile::remove(file);
    return true;
}
