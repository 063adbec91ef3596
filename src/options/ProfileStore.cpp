/*
 * Reads, writes and removes named profiles, each as a section named by the profile under its
 * page's key ("Folders", "Recording" or "Ftp") below the store's "Multiple" section. Read lets the
 * integers fall back to the caller's defaults, while strings come back empty and flags off. Write
 * stages every value in one TSettingsBatch and commits once. The two FTP helpers are the only
 * place the account's eight value names appear, so reading and writing stay in step.
 */
#include "options/ProfileStore.h"

namespace {
// value names inside a profile key
const QString kHz = QStringLiteral("HZ");
const QString kChannels = QStringLiteral("Channels");
const QString kBitRate = QStringLiteral("BitRate");
const QString kMp3Path = QStringLiteral("MP3Path");
const QString kGenPath = QStringLiteral("ZEPPath");

// The value names here must match WriteFtpAccount's exactly, or a saved account would read back
// empty.
TFtpAccount ReadFtpAccount(const TSettingsStore& store, const QString& key) {
    TFtpAccount a;
    a.Host = store.ReadString(key, QStringLiteral("FTP"), {});
    a.User = store.ReadString(key, QStringLiteral("User"), {});
    a.Pass = store.ReadString(key, QStringLiteral("Pass"), {});
    a.Folder = store.ReadString(key, QStringLiteral("Folder"), {});
    a.Url = store.ReadString(key, QStringLiteral("URL"), {});
    a.Passive = store.ReadBool(key, QStringLiteral("Passive"), false);
    a.Tls = store.ReadBool(key, QStringLiteral("TLS"), false);
    a.Sftp = store.ReadBool(key, QStringLiteral("SFTP"), false);
    return a;
}

void WriteFtpAccount(TSettingsBatch& batch, const QString& key, const TFtpAccount& a) {
    batch.WriteString(key, QStringLiteral("FTP"), a.Host);
    batch.WriteString(key, QStringLiteral("User"), a.User);
    batch.WriteString(key, QStringLiteral("Pass"), a.Pass);
    batch.WriteString(key, QStringLiteral("Folder"), a.Folder);
    batch.WriteString(key, QStringLiteral("URL"), a.Url);
    batch.WriteBool(key, QStringLiteral("Passive"), a.Passive);
    batch.WriteBool(key, QStringLiteral("TLS"), a.Tls);
    batch.WriteBool(key, QStringLiteral("SFTP"), a.Sftp);
}
} // namespace

TProfileStore::TProfileStore(QString filePath)
    : m_multiple(std::move(filePath), QStringLiteral("Multiple")) {}

// Any page other than 0 or 1 maps to "Ftp", so an out-of-range page number addresses the FTP list.
QString TProfileStore::PageKey(int page) {
    switch (page) {
    case Folders:
        return QStringLiteral("Folders");
    case Recording:
        return QStringLiteral("Recording");
    default:
        return QStringLiteral("Ftp");
    }
}

TSettingsStore TProfileStore::PageStore(int page) const {
    return m_multiple.Below(PageKey(page));
}

QStringList TProfileStore::Names(int page) const {
    return m_multiple.SubSections(PageKey(page));
}

// Every profile holds all values whatever its page, so a Recording profile still carries folder
// paths and an account.
TProfileValues TProfileStore::Read(int page, const QString& name,
                                   const TProfileDefaults& defaults) const {
    const TSettingsStore s = PageStore(page);
    TProfileValues v;
    v.SampleRate = s.ReadInteger(name, kHz, defaults.SampleRate);
    v.Channels = s.ReadInteger(name, kChannels, defaults.Channels);
    v.BitRate = s.ReadInteger(name, kBitRate, defaults.BitRate);
    v.Ftp = ReadFtpAccount(s, name);
    v.Mp3Path = s.ReadString(name, kMp3Path, {});
    v.GenPath = s.ReadString(name, kGenPath, {});
    return v;
}

bool TProfileStore::Write(int page, const QString& name, const TProfileValues& v) {
    if (name.isEmpty())
        return false; // an empty name would address the page's own key
    // one replace: a profile is never left half old, half new
    TSettingsBatch batch(PageStore(page));
    batch.WriteInteger(name, kHz, v.SampleRate);
    batch.WriteInteger(name, kChannels, v.Channels);
    batch.WriteInteger(name, kBitRate, v.BitRate);
    WriteFtpAccount(batch, name, v.Ftp);
    batch.WriteString(name, kMp3Path, v.Mp3Path);
    batch.WriteString(name, kGenPath, v.GenPath);
    // Nothing reaches the file before Commit, and its result is the one Write returns.
    return batch.Commit();
}

bool TProfileStore::Remove(int page, const QString& name) {
    // An empty name erases nothing, for the same reason Write refuses it, and counts as success.
    if (name.isEmpty())
        return true;
    TSettingsStore s = PageStore(page);
    return s.EraseSection(name);
}
