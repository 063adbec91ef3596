#pragma once
// The upload window: shows one FTP session's progress and outcome, with the
// protocol log hidden below. Created once at start-up and reused for every
// session, so its wording is loaded once, at creation.

#include "publish/FtpSession.h"
#include "publish/UploadRequest.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QFrame;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class TMessageForm;

// What one upload takes from the wizard, given when the upload starts.
struct TUploadSettings {
    TUploadAccount Account; // as the upload page shows it
    bool Passive = false;
    bool Tls = false;
    bool Sftp = false;
    // the completion alert's "don't show this again"; a change comes back
    // through CompletionAlertSwitched
    bool AlertUploadComplete = true;
};

class TFTPSendForm : public QWidget, private TFtpSessionView {
    Q_OBJECT
  public:
    static constexpr int LogHiddenHeight = 250;
    static constexpr int LogShownHeight = 500;
    static constexpr int FormWidth = 480;

    // The window it is centred on is its parent.
    explicit TFTPSendForm(QWidget* parent = nullptr);

    // the account and modes of the next session; set before SendAllFiles
    TUploadSettings Settings;
    // where the completion alert shows; none, no alert
    QPointer<TMessageForm> CompletionForm;

    void LoadTexts();
    void FormKeyDown(QKeyEvent* e);
    void FormClose();

    // Starts a session for UploadFiles; returns once the folder pre-step is
    // over and the connection attempt has begun.
    void SendAllFiles();
    void CancelBtnClick();

    // the session and its data, under the window's names
    TFtpSession Session;
    QStringList& UploadFiles; // full local paths, in sending order
    int& FileIndex;
    qint64& FileSize;
    bool& UploadOk;
    TFTPSendMessages& Messages;

    // controls
    QLabel* LMDLabel21 = nullptr; // heading
    QLabel* Label1 = nullptr;     // status line
    QLabel* ErrorLabel = nullptr;
    QLabel* MessageLabel = nullptr;
    QPushButton* CancelBtn = nullptr;
    QStatusBar* StatusBar = nullptr;
    QProgressBar* ProgressBar = nullptr; // first status panel
    QLabel* StatusText = nullptr;        // second status panel: the byte count
    QFrame* BackPanel = nullptr;
    QPlainTextEdit* LogMemo = nullptr;

  signals:
    // The window came into sight for a session, and went out of it: the
    // wizard's upload page keeps its buttons off in between.
    void SessionShown();
    void WindowClosed();
    // The session is over, with its outcome; the window closes next.
    void SessionEnded(bool uploadOk);
    // The user ticked "don't show this again" on the completion alert (or
    // the reverse).
    void CompletionAlertSwitched(bool show);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    // what the session shows here
    QString GetFtpHost() override;
    QString GetFtpUser() override;
    QString GetFtpPass() override;
    QString GetFtpFolder() override;
    bool UsePassiveMode() override;
    bool UseTls() override;
    bool UseSftp() override;
    bool TrustHostKey(const QString& server, const QString& type,
                      const QString& fingerprint) override;
    bool TrustCertificate(const TServerCertificate& certificate, const QString& question) override;
    void PlaceWindow() override;
    void ResetDisplay() override;
    void SessionStarting() override;
    void SetStatus(const QString& text) override;
    void AddLogLine(const QString& line) override;
    void ShowServerMessage(const QString& line) override;
    void StartFileProgress(qint64 size) override;
    void ShowProgress(qint64 sent, const QString& text) override;
    void ShowError(int code, const TFtpErrorMessage& message) override;
    void ShowCompleted() override;
    void CloseWindow() override;
    int ProgressShift = 0; // sizes beyond the bar's range are scaled down
    QString CancelCaption;
};
