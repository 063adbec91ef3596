#pragma once
// The upload window: a view of an upload job, showing each job's progress
// and outcome with the protocol log hidden below, and asking the job's
// questions. Created once at start-up and reused for every job, so its
// wording is loaded once, at creation; the job takes the same words.

#include "publish/UploadJob.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class TMessageForm;

class TFTPSendForm : public QWidget, private TUploadQuestions {
    Q_OBJECT
  public:
    static constexpr int LogHiddenHeight = 250;
    static constexpr int LogShownHeight = 500;
    static constexpr int FormWidth = 480;

    // Shows what `job` does from now on. The window it is centred on is its
    // parent.
    explicit TFTPSendForm(TUploadJob& job, QWidget* parent = nullptr);

    // Where the completion alert shows; none, no alert.
    void SetCompletionForm(TMessageForm* form);
    // One job at a time: a running one is brought back to sight, and true
    // says there was one.
    bool BringBackRunning();
    // Starts the job on `request` and shows it; `alertWhenDone` is the
    // completion alert's "show this again", whose change comes back through
    // CompletionAlertSwitched.
    void Upload(const TUploadRequest& request, bool alertWhenDone);

  signals:
    // The window came into sight for a job, and went out of it: the
    // wizard's upload page keeps its buttons off in between.
    void SessionShown();
    void WindowClosed();
    // The user ticked "don't show this again" on the completion alert (or
    // the reverse).
    void CompletionAlertSwitched(bool show);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void LoadTexts();
    void CancelBtnClick();
    // what the job shows here
    bool TrustHostKey(const QString& server, const QString& type,
                      const QString& fingerprint) override;
    bool TrustCertificate(const TServerCertificate& certificate, const QString& question) override;
    void JobStarted();
    void SetStatus(const QString& text);
    void AddLogLine(const QString& line);
    void ShowServerMessage(const QString& line);
    void StartFileProgress(qint64 size);
    void ShowProgress(qint64 sent, const QString& text);
    void ShowError(int code, const TUploadErrorMessage& message);
    void JobFinished(const TUploadOutcome& outcome);
    void ShowCompleted();

    QPointer<TUploadJob> Job;
    QPointer<TMessageForm> CompletionForm;
    bool AlertWhenDone = true;
    int ProgressShift = 0; // sizes beyond the bar's range are scaled down
    QString CancelCaption;
    QString StartingText; // the status while the connection is made

    QLabel* Heading = nullptr;
    QLabel* StatusLine = nullptr;
    QLabel* MessageCaption = nullptr; // "Message:"
    QLabel* MessageLabel = nullptr;
    QPushButton* CancelBtn = nullptr;
    QStatusBar* StatusBar = nullptr;
    QProgressBar* ProgressBar = nullptr; // first status panel
    QLabel* StatusText = nullptr;        // second status panel: the byte count
    QFrame* BackPanel = nullptr;
    QPlainTextEdit* LogMemo = nullptr;
};
