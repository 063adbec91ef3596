#pragma once
// Named settings profiles: one set of folders, recording format and FTP
// account per name, kept in the settings store below "Multiple", in one list
// per page of the options dialog ("Folders", "Recording", "Ftp"). A profile's
// key is named exactly as the user typed it.

#include "core/SettingsStore.h"

#include <QString>
#include <QStringList>

// The FTP account as the options dialog edits it. Its values are read and
// written in this file only, so a new account value is added here once.
struct TFtpAccount {
    QString Host, User, Pass, Folder, Url;
    bool Passive = false; // a profile saved before these existed reads them as off
    bool Tls = false;
    bool Sftp = false;
    bool operator==(const TFtpAccount&) const = default;
};

// Everything a profile holds.
struct TProfileValues {
    int SampleRate = 22050;
    int Channels = 1;
    int BitRate = 32;
    TFtpAccount Ftp;
    QString Mp3Path; // the folders as typed in the dialog's boxes
    QString GenPath;
    bool operator==(const TProfileValues&) const = default;
};

// Fallbacks for integers a profile lacks or holds as text that is no number.
struct TProfileDefaults {
    int SampleRate = 22050;
    int Channels = 1;
    int BitRate = 32;
};

class TProfileStore {
  public:
    enum Page { Folders = 0, Recording = 1, Ftp = 2 };

    // The store file; profiles live under "...\Murmelo.net\Multiple".
    explicit TProfileStore(QString filePath = TSettingsStore::DefaultFilePath());

    static QString PageKey(int page);

    // Profile names of a page, in the store's order; none when the page's key
    // is missing.
    QStringList Names(int page) const;
    TProfileValues Read(int page, const QString& name, const TProfileDefaults& defaults) const;
    // Writes every value of the profile in one replace of the store file,
    // creating it when missing; false when the file could not be written.
    bool Write(int page, const QString& name, const TProfileValues& values);
    // Removes the profile; true also when there was none.
    bool Remove(int page, const QString& name);

  private:
    TSettingsStore PageStore(int page) const;
    TSettingsStore m_multiple;
};
