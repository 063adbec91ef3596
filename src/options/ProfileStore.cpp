#include "options/ProfileStore.h"

namespace {
// value names inside a profile key
const QString kHz = QStringLiteral("HZ");
const QString kChannels = QStringLiteral("Channels");
const QString kBitRate = QStringLiteral("BitRate");
const QString kMp3Path = QStringLiteral("MP3Path");
const QString kGenPath = QStringLiteral("ZEPPath");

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

bool WriteFtpAccount(TSettingsStore& store, const QString& key, const TFtpAccount& a) {
    bool ok = store.WriteString(key, QStringLiteral("FTP"), a.Host);
    ok = store.WriteString(key, QStringLiteral("User"), a.User) && ok;
    ok = store.WriteString(key, QStringLiteral("Pass"), a.Pass) && ok;
    ok = store.WriteString(key, QStringLiteral("Folder"), a.Folder) && ok;
    ok = store.WriteString(key, QStringLiteral("URL"), a.Url) && ok;
    ok = store.WriteBool(key, QStringLiteral("Passive"), a.Passive) && ok;
    ok = store.WriteBool(key, QStringLiteral("TLS"), a.Tls) && ok;
    ok = store.WriteBool(key, QStringLiteral("SFTP"), a.Sftp) && ok;
    return ok;
}
} // namespace

TProfileStore::TProfileStore(QString filePath)
    : m_multiple(std::move(filePath), QStringLiteral("Multiple")) {}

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
    TSettingsStore s = PageStore(page);
    // Goes on after a failed write so that as much as possible is kept.
    bool ok = s.WriteInteger(name, kHz, v.SampleRate);
    ok = s.WriteInteger(name, kChannels, v.Channels) && ok;
    ok = s.WriteInteger(name, kBitRate, v.BitRate) && ok;
    ok = WriteFtpAccount(s, name, v.Ftp) && ok;
    ok = s.WriteString(name, kMp3Path, v.Mp3Path) && ok;
    ok = s.WriteString(name, kGenPath, v.GenPath) && ok;
    return ok;
}

bool TProfileStore::Remove(int page, const QString& name) {
    if (name.isEmpty())
        return true;
    TSettingsStore s = PageStore(page);
    return s.EraseSection(name);
}
