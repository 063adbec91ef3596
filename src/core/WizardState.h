#pragma once
// The data every step of the wizard shares, in groups that a dialog can take
// and give back whole (a dialog edits its own copy of a group; the owner takes
// the result). The session owns one; it is written to the settings store only
// when the main window closes.

#include <QString>
#include <QStringList>

// folders (paths end with a separator)
struct TWizardFolders {
    QString Mp3Folder;
    QString GenFolder;
    QString SwfFolder;
    QString ImportPath;
    QString FilesCopyPath;
    bool operator==(const TWizardFolders&) const = default;
};

struct TRecordingFormat {
    int SampleRate = 22050;
    int Channels = 1;
    int BitRate = 32;
    int SampleBits = 16;
    int MpegVersion = 1;
    int DefSampleRate = 22050;
    int DefChannels = 1;
    int DefBitRate = 32;
    // new recordings are trimmed and brought to web loudness before encoding
    bool Polish = false;
    bool operator==(const TRecordingFormat&) const = default;
};

// own-server FTP account and the hosted account
struct TUploadAccounts {
    bool OwnServerMode = true;
    QString FtpHost, FtpUser, FtpPass, FtpFolder, FtpUrl;
    QString HostedUser, HostedPass, HostedFolder, HostedUrl;
    // data connections opened by us (passive mode) instead of by the server
    bool FtpPassive = false;
    // explicit FTP over TLS for the own-server account
    bool FtpTls = false;
    // SFTP instead of FTP for the own-server account
    bool FtpSftp = false;
    // The modes belong to the own server's account; the hosting service's
    // server is not the user's to configure.
    bool UsesSftp() const { return OwnServerMode && FtpSftp; }
    bool UsesTls() const { return OwnServerMode && FtpTls && !FtpSftp; }
    bool operator==(const TUploadAccounts&) const = default;
};

// the player chosen on Step 2 and its buttons
struct TPlayerChoice {
    QString TemplateFileName;
    bool PlayBtn = true;
    bool StopBtn = true;
    bool PauseBtn = true;
    bool AutoStart = false;
    // A player keeps a Play button or starts by itself: turning one of the
    // two off turns the other on.
    void SetPlayBtn(bool on) {
        PlayBtn = on;
        if (!on)
            AutoStart = true;
    }
    void SetAutoStart(bool on) {
        AutoStart = on;
        if (!on)
            PlayBtn = true;
    }
    bool operator==(const TPlayerChoice&) const = default;
};

// end-of-play link options
struct TLinkOptions {
    bool Reseller = false;
    bool RemoveLink = false;
    QString Affiliate;
    bool operator==(const TLinkOptions&) const = default;
};

// "don't show me this message again" memory of the alert dialogs
struct TAlertFlags {
    bool AlertFtpSettings = true;
    bool AlertFileSettings = true;
    bool AlertFilesGenerated = true;
    bool AlertRecordingComplete = true;
    bool AlertUploadNotComplete = true;
    bool AlertUploadComplete = true;
    bool AlertMp3FolderChanged = true;
    bool operator==(const TAlertFlags&) const = default;
};

// what Step 3 generated and Step 5 shows
struct TPublishedOutput {
    bool Generated = false;
    QStringList PageLines, CodeLines, EmailLines, ParamLines;
    // the one-line web page code, built with the other two ("page" view)
    QStringList WebCodeLines;
    QString CodeMode = QStringLiteral("email");
    bool operator==(const TPublishedOutput&) const = default;
};

// The groups are bases, so each field keeps its one name (State.Mp3Folder)
// and a group is taken or given whole (static_cast<TLinkOptions&>(State)).
struct WizardState : TWizardFolders,
                     TRecordingFormat,
                     TUploadAccounts,
                     TPlayerChoice,
                     TLinkOptions,
                     TAlertFlags,
                     TPublishedOutput {
    // the recording or file the steps work on
    QString PlayFileName;
    QString RecFileName;
    QString TempWavName;
    QString ImportedName;
    bool SelectAfterImport = false;
    QString SourceMode = QStringLiteral("rec");

    bool Playing = false;
    bool Paused = false;
    int CaptureDevice = -1;

    // The audio objects (capture stream, WAV writer, level lock, spectrum
    // queue and band levels) belong to the recorder and the level meter that
    // the main window owns.
};
