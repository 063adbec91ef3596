/*
 * Moves the wizard's state to and from named values in the settings store. Each load function
 * fills one group of WizardState fields from the "Settings", "Defaults" or "Alerts" section, using
 * a fixed default where a value is absent or is not an integer. SaveSettings queues every field
 * into one TSettingsBatch, so the whole set is written by a single commit. The file also parses,
 * clamps and formats the seven-part window-placement text. Each read on the store loads the file
 * anew, so the loaders take a fresh copy for every value rather than one snapshot.
 */
#include "core/SettingsIO.h"

#include <QStringList>

namespace {

// Section names; the store matches these, like value names, without regard to case.
const QString kSettings = QStringLiteral("Settings");
const QString kDefaults = QStringLiteral("Defaults");
const QString kAlerts = QStringLiteral("Alerts");

// The seven alert flags in their saved order.
struct AlertFlag {
    // Value name under the "Alerts" section.
    const char* Name;
    // Pointer to the WizardState member that the flag loads into and saves from, so this one table
    // serves both directions.
    bool WizardState::*Field;
};
// The load loop and the save loop both walk this array, so a new entry here is read and written
// with no other change; the order here is the order in which the flags are written.
constexpr AlertFlag kAlertFlags[] = {
    {"FTP Settings", &WizardState::AlertFtpSettings},
    {"File Settings", &WizardState::AlertFileSettings},
    {"Files Generated", &WizardState::AlertFilesGenerated},
    {"Recording Complete", &WizardState::AlertRecordingComplete},
    {"Upload Not Complete", &WizardState::AlertUploadNotComplete},
    {"Upload Complete", &WizardState::AlertUploadComplete},
    {"MP3 Folder Changed", &WizardState::AlertMp3FolderChanged},
};

// Appends '/' unless the folder already ends with either kind of slash, so "C:\app" becomes
// "C:\app/" and "C:\app\" stays as it is; an empty folder becomes "/".
QString WithSeparator(const QString& folder) {
    return folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
}

} // namespace

void LoadFolders(const TSettingsStore& store, WizardState& state, const QString& exeFolder) {
    // Builds the three default folders beside the executable, so "/opt/app" gives "/opt/app/MP3/",
    // "/opt/app/MRL/" and "/opt/app/SWF/", then hands them to the other overload.
    const QString exe = WithSeparator(exeFolder);
    TWorkingFolders beside;
    beside.Mp3 = exe + QLatin1String("MP3/");
    beside.Gen = exe + QLatin1String("MRL/");
    beside.Swf = exe + QLatin1String("SWF/");
    LoadFolders(store, state, beside);
}

void LoadFolders(const TSettingsStore& store, WizardState& state, const TWorkingFolders& defaults) {
    // The SWF folder is never read from the store: it always follows the defaults, and
    // SaveSettings writes no value for it.
    state.SwfFolder = defaults.Swf;
    state.Mp3Folder = store.ReadString(kSettings, QStringLiteral("MP3Path"), defaults.Mp3);
    state.GenFolder = store.ReadString(kSettings, QStringLiteral("MRLPath"), defaults.Gen);
}

void LoadRecordingFormat(const TSettingsStore& store, WizardState& state) {
    // The "Defaults" section is read first because its values are the fallbacks for the "Settings"
    // values below; with neither present the format is 22050 Hz, one channel and 32 kbit/s.
    state.DefSampleRate = store.ReadInteger(kDefaults, QStringLiteral("HZ"), 22050);
    state.DefChannels = store.ReadInteger(kDefaults, QStringLiteral("Channels"), 1);
    state.DefBitRate = store.ReadInteger(kDefaults, QStringLiteral("BitRate"), 32);
    // The MPEG version and the sample bits are fixed here and not read; "Res" is saved but never
    // loaded back.
    state.MpegVersion = 1;
    state.SampleRate = store.ReadInteger(kSettings, QStringLiteral("HZ"), state.DefSampleRate);
    state.SampleBits = 16;
    state.Channels = store.ReadInteger(kSettings, QStringLiteral("Channels"), state.DefChannels);
    // A stored 8 kbit/s at 22050 Hz is raised to 32, while 8 kbit/s at 11025 Hz is kept. The clamp
    // runs only after both values are read, and it never touches DefBitRate.
    state.BitRate = store.ReadInteger(kSettings, QStringLiteral("BitRate"), state.DefBitRate);
    // the low rates go only with 11025 Hz
    if (state.SampleRate != 11025 && state.BitRate < 32)
        state.BitRate = 32;
}

void LoadAccountsAndOptions(
    const TSettingsStore& store, WizardState& state,
    const std::function<void(const QString& name, bool value)>& playerFlagRead) {
    // A text value that is absent becomes an empty string.
    auto text = [&](const char* name) {
        return store.ReadString(kSettings, QLatin1String(name), {});
    };
    state.FtpHost = text("FTP");
    state.FtpUser = text("User");
    state.FtpPass = text("Pass");
    state.FtpFolder = text("Folder");
    state.FtpUrl = text("URL");
    // Booleans are read through ReadInteger: any nonzero integer is true, and text that is not an
    // integer falls back to the default given.
    state.FtpPassive = store.ReadBool(kSettings, QStringLiteral("Passive"), false);
    state.FtpTls = store.ReadBool(kSettings, QStringLiteral("TLS"), false);
    state.FtpSftp = store.ReadBool(kSettings, QStringLiteral("SFTP"), false);
    state.Polish = store.ReadBool(kSettings, QStringLiteral("Polish"), false);
    state.HostedUser = text("UserMRL");
    state.HostedPass = text("PassMRL");
    state.HostedUrl = text("URLMRL");
    state.HostedFolder = text("FolderMRL");
    state.Affiliate = text("Affiliate");
    state.Reseller = store.ReadBool(kSettings, QStringLiteral("Reseller"), false);
    state.RemoveLink = store.ReadBool(kSettings, QStringLiteral("Link"), false);
    state.ImportPath = text("ImportPath");

    // Reads one player-button flag and reports it to the callback at once, so the caller sees each
    // flag with the value just stored in state; an empty callback is skipped.
    auto flag = [&](const char* name, bool def, bool& field) {
        field = store.ReadBool(kSettings, QLatin1String(name), def);
        if (playerFlagRead)
            playerFlagRead(QLatin1String(name), field);
    };
    flag("PlayBtn", true, state.PlayBtn);
    flag("StopBtn", true, state.StopBtn);
    flag("PauseBtn", true, state.PauseBtn);
    flag("AutoStart", false, state.AutoStart);

    // read under this spelling, saved as "FilesCopyPath": names are case-blind
    state.FilesCopyPath = text("filescopypath");

    // An alert flag that is absent defaults to on.
    for (const AlertFlag& a : kAlertFlags)
        state.*a.Field = store.ReadBool(kAlerts, QLatin1String(a.Name), true);
}

// Only queues changes: nothing reaches the file until the batch commits, and the commit loads the
// current file first, so values not named here are kept.
void SaveSettings(TSettingsBatch& batch, const WizardState& state, bool maximised) {
    auto integer = [&](const char* name, int v) {
        batch.WriteInteger(kSettings, QLatin1String(name), v);
    };
    auto text = [&](const char* name, const QString& v) {
        batch.WriteString(kSettings, QLatin1String(name), v);
    };
    auto boolean = [&](const char* name, bool v) {
        batch.WriteBool(kSettings, QLatin1String(name), v);
    };
    integer("HZ", state.SampleRate);
    integer("Res", state.SampleBits);
    integer("Channels", state.Channels);
    integer("BitRate", state.BitRate);
    // WS is 2 when maximised and 0 otherwise, which is the value ReadWindowStateWS returns.
    integer("WS", maximised ? 2 : 0);
    text("FTP", state.FtpHost);
    text("User", state.FtpUser);
    text("Pass", state.FtpPass);
    text("Folder", state.FtpFolder);
    text("URL", state.FtpUrl);
    text("UserMRL", state.HostedUser);
    text("PassMRL", state.HostedPass);
    text("FolderMRL", state.HostedFolder);
    text("URLMRL", state.HostedUrl);
    text("Affiliate", state.Affiliate);
    text("MP3Path", state.Mp3Folder);
    text("MRLPath", state.GenFolder);
    boolean("Reseller", state.Reseller);
    boolean("Link", state.RemoveLink);
    text("ImportPath", state.ImportPath);
    boolean("PlayBtn", state.PlayBtn);
    boolean("StopBtn", state.StopBtn);
    boolean("PauseBtn", state.PauseBtn);
    boolean("AutoStart", state.AutoStart);
    text("FilesCopyPath", state.FilesCopyPath);
    // our addition, after the designed values
    boolean("Passive", state.FtpPassive);
    boolean("TLS", state.FtpTls);
    boolean("SFTP", state.FtpSftp);
    boolean("Polish", state.Polish);
    // The alert flags go to their own section, in table order.
    for (const AlertFlag& a : kAlertFlags)
        batch.WriteBool(kAlerts, QLatin1String(a.Name), state.*a.Field);
}

// One load and one save for the whole set; false when the file is unreadable, is foreign, or
// cannot be saved.
bool SaveSettings(TSettingsStore& store, const WizardState& state, bool maximised) {
    TSettingsBatch batch(store);
    SaveSettings(batch, state, maximised);
    return batch.Commit();
}

int ReadWindowStateWS(const TSettingsStore& store) {
    return store.ReadInteger(kSettings, QStringLiteral("WS"), 0);
}

// Only the exact text "1" counts, so "01" or "true" give false, unlike ReadBool.
bool ShowMorePlayersLink(const TSettingsStore& store) {
    return store.ReadString(kSettings, QStringLiteral("ShowMorePlayersLink"),
                            QStringLiteral("0")) == QLatin1String("1");
}

// For example, "200,0,1,10,20,110,220" gives a rectangle at (10, 20) that is 100 wide and 200
// high. The flags and show-command parts are only counted, not checked.
std::optional<QRect> ParseWindowValue(const QString& text) {
    const QStringList parts = text.split(u',');
    if (parts.size() != 7 || parts[0] != QLatin1String("200"))
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i)
        if (!TSettingsStore::ParseInteger(parts[3 + i], v[i]))
            return std::nullopt;
    // The extents are computed in 64 bits so that right minus left cannot overflow int; a zero,
    // negative or oversized extent gives nullopt.
    const qint64 w = qint64(v[2]) - v[0];
    const qint64 h = qint64(v[3]) - v[1];
    if (w <= 0 || h <= 0 || w > INT_MAX || h > INT_MAX)
        return std::nullopt;
    return QRect(v[0], v[1], int(w), int(h));
}

QRect FitOnDesktop(QRect r, const QRect& desktop) {
    // The desktop edges are computed in 64 bits so that x plus width cannot overflow.
    const qint64 right = qint64(desktop.x()) + desktop.width();
    const qint64 bottom = qint64(desktop.y()) + desktop.height();
    // On a 1920-wide desktop at x 0, a 400-wide window at x 1800 moves to x 1520 and keeps its
    // width.
    if (qint64(r.x()) + r.width() > right)
        r.moveLeft(int(right - r.width()));
    if (qint64(r.y()) + r.height() > bottom)
        r.moveTop(int(bottom - r.height()));
    // a window wider than the desktop, or one left on a screen that is gone,
    // would otherwise open with its title bar out of reach
    if (r.x() < desktop.x())
        r.moveLeft(desktop.x());
    if (r.y() < desktop.y())
        r.moveTop(desktop.y());
    return r;
}

QRect FitOnDesktop(QRect r, QSize desktop) {
    return FitOnDesktop(r, QRect(QPoint(0, 0), desktop));
}

// Inverse of ParseWindowValue: right and bottom are x + width and y + height, computed in 64 bits,
// so a formatted rectangle parses back to the same rectangle.
QString FormatWindowValue(int flags, int showCmd, QRect r) {
    return QStringLiteral("200,%1,%2,%3,%4,%5,%6")
        .arg(flags)
        .arg(showCmd)
        .arg(r.x())
        .arg(r.y())
        .arg(qint64(r.x()) + r.width())
        .arg(qint64(r.y()) + r.height());
}
