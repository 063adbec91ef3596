/*
 * Shows one upload job at a time in a reusable window. The constructor builds the layout and loads
 * the catalogue texts once. It then registers the form as the job's question handler and connects
 * each job signal to a slot that updates the labels, log or progress bar. Upload starts a job
 * unless one is already running. JobStarted resets the window and shows it. JobFinished closes it,
 * first calling ShowCompleted when the outcome is Ok. Ctrl+Alt+T switches the fixed height between
 * the hidden-log and shown-log sizes.
 */
#include "publish/FTPSendUnit.h"

#include "platform/Dialogs.h"
#include "publish/SystemSound.h"
#include "ui/AlertForms.h"
#include "ui/Texts.h"

#include <QCloseEvent>

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// These are the catalogue section and window name that LoadTexts passes to every text lookup.
const QString kSection = QStringLiteral("FTPUploadForm");
constexpr const char* kWindow = "TFTPSendForm";

// Catalogue texts are shown literally; a server reply or a translated text
// must never be taken for markup.
QLabel* PlainLabel(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}
} // namespace

// Job is held as a QPointer, so if the job is deleted, the null checks in BringBackRunning, Upload
// and CancelBtnClick turn those calls into no-ops.
TFTPSendForm::TFTPSendForm(TUploadJob& job, QWidget* parent) : QWidget(parent), Job(&job) {
    setObjectName(QStringLiteral("FTPSendForm"));
    // Fixed single border with only a close box, above every other window so
    // the progress stays in sight while the user works elsewhere.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("TopPanel"));
    auto* top = new QVBoxLayout(content);
    top->setContentsMargins(16, 12, 16, 8);
    top->setSpacing(8);

    Heading = PlainLabel(QStringLiteral("LMDLabel21"), content);
    QFont heading = Heading->font();
    heading.setBold(true);
    // The heading is scaled by 1.6: for example, a 9-point font becomes 14.4 points.
    heading.setPointSizeF(heading.pointSizeF() * 1.6);
    Heading->setFont(heading);
    top->addWidget(Heading);

    StatusLine = PlainLabel(QStringLiteral("Label1"), content);
    StatusLine->setWordWrap(true);
    top->addWidget(StatusLine);

    auto* messageRow = new QHBoxLayout;
    MessageCaption = PlainLabel(QStringLiteral("ErrorLabel"), content);
    MessageCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MessageLabel = PlainLabel(QStringLiteral("MessageLabel"), content);
    MessageLabel->setWordWrap(true);
    MessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Making the server's message selectable lets the user copy it.
    MessageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = MessageLabel->font();
    bold.setBold(true);
    MessageLabel->setFont(bold);
    messageRow->addWidget(MessageCaption, 0, Qt::AlignTop);
    messageRow->addWidget(MessageLabel, 1);
    top->addLayout(messageRow);
    top->addStretch(1);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    CancelBtn = new QPushButton(content);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setMinimumWidth(90);
    buttonRow->addWidget(CancelBtn);
    top->addLayout(buttonRow);

    BackPanel = new QFrame(this);
    BackPanel->setObjectName(QStringLiteral("BackPanel"));
    BackPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* back = new QVBoxLayout(BackPanel);
    back->setContentsMargins(4, 4, 4, 4);
    LogMemo = new QPlainTextEdit(BackPanel);
    LogMemo->setObjectName(QStringLiteral("LogMemo"));
    LogMemo->setReadOnly(true);
    // With no wrapping and a permanent scroll bar, long protocol lines scroll sideways instead of
    // breaking.
    LogMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    back->addWidget(LogMemo);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    ProgressBar = new QProgressBar(StatusBar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    // The bar takes half the fixed width, 240 of 480 pixels.
    ProgressBar->setFixedWidth(FormWidth / 2);
    StatusText = PlainLabel(QStringLiteral("StatusText"), StatusBar);
    StatusBar->addWidget(ProgressBar);
    StatusBar->addWidget(StatusText, 1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(content);
    root->addWidget(BackPanel, 1);
    root->addWidget(StatusBar);

    // The upper part keeps its place whether or not the log is revealed below it.
    content->setFixedHeight(LogHiddenHeight - StatusBar->sizeHint().height());
    // The window starts at 250 high with the log panel hidden. keyPressEvent later switches
    // between 250 and 500.
    setFixedSize(FormWidth, LogHiddenHeight);
    BackPanel->hide();
    MessageCaption->hide();
    MessageLabel->hide();

    // LoadTexts must run before any job starts, because it fills CancelCaption, StartingText and
    // the job's Messages, which JobStarted and the trust questions use.
    LoadTexts();
    connect(CancelBtn, &QPushButton::clicked, this, &TFTPSendForm::CancelBtnClick);

    // Registering here routes the job's host-key and certificate questions to TrustHostKey and
    // TrustCertificate on this form.
    job.SetQuestions(this);
    connect(&job, &TUploadJob::Started, this, &TFTPSendForm::JobStarted);
    connect(&job, &TUploadJob::Status, this, &TFTPSendForm::SetStatus);
    connect(&job, &TUploadJob::LogLine, this, &TFTPSendForm::AddLogLine);
    connect(&job, &TUploadJob::ServerMessage, this, &TFTPSendForm::ShowServerMessage);
    connect(&job, &TUploadJob::FileStarted, this, &TFTPSendForm::StartFileProgress);
    connect(&job, &TUploadJob::Progress, this, &TFTPSendForm::ShowProgress);
    connect(&job, &TUploadJob::Failed, this, &TFTPSendForm::ShowError);
    connect(&job, &TUploadJob::Finished, this, &TFTPSendForm::JobFinished);
}

void TFTPSendForm::LoadTexts() {
    const TTextCatalogue cat = ProgramCatalogue();
    const auto text = [&cat](const char* key) {
        return cat.Text(kSection, QLatin1String(key), kWindow);
    };

    Heading->setText(LabelText(text("UploadFilesLbl")));
    setWindowTitle(text("FormCpt"));
    StatusLine->setText(LabelText(text("UploadingWaitLbl")));
    MessageCaption->setText(LabelText(text("MessageLbl")));
    MessageLabel->setText(LabelText(text("MessageListLbl")));
    CancelBtn->setText(text("CancelBtn"));

    // the job speaks in the window's words
    Job->Messages.Load(cat);
    // The caption is read back after LoadTexts sets it, so JobStarted can restore it after
    // ShowCompleted has replaced it with the close text.
    CancelCaption = CancelBtn->text();
    // what the wizard's upload page said here when it started a job
    StartingText = LabelText(
        cat.Text(QStringLiteral("Strings"), QStringLiteral("MainFormUploadingFilesCpt")));
}

void TFTPSendForm::keyPressEvent(QKeyEvent* e) {
    // Ctrl+Alt+T reveals or hides the protocol log; Shift does not matter.
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (e->key() != Qt::Key_T || !(mods & Qt::ControlModifier) || !(mods & Qt::AltModifier)) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    // The threshold of 260 lies between 250 and 500, so the current height decides the toggle. The
    // panel is hidden before the window shrinks and shown only after it has grown.
    if (height() >= 260) {
        BackPanel->hide();
        setFixedHeight(LogHiddenHeight);
    } else {
        setFixedHeight(LogShownHeight);
        BackPanel->show();
    }
}

void TFTPSendForm::closeEvent(QCloseEvent* e) {
    // The close box only hides the window; a running job goes on.
    emit WindowClosed();
    // The base handler accepts the event, so the window hides. Nothing here stops the job.
    QWidget::closeEvent(e);
}

void TFTPSendForm::SetCompletionForm(TMessageForm* form) {
    CompletionForm = form;
}

bool TFTPSendForm::BringBackRunning() {
    // With no job, or an idle one, this returns false and shows nothing.
    if (!Job || !Job->Running())
        return false;
    emit SessionShown();
    show();
    raise();
    return true;
}

void TFTPSendForm::Upload(const TUploadRequest& request, bool alertWhenDone) {
    // While a job runs, a second Upload only brings the window back into sight, and the new
    // request is dropped.
    if (!Job || BringBackRunning())
        return;
    AlertWhenDone = alertWhenDone;
    Job->Start(request);
}

void TFTPSendForm::CancelBtnClick() {
    if (Job && Job->Running())
        Job->Cancel();
    else
        close();
}

// --- what the job shows -------------------------------------------------------

bool TFTPSendForm::TrustHostKey(const QString& server, const QString& type,
                                const QString& fingerprint) {
    // The box is placed left of the window's centre. For an outer frame at (100, 100) of 480 by
    // 250, the centre is (340, 225), so the corner lands at (100, 195). Any answer other than Yes,
    // including closing the box, counts as refusal.
    const QPoint p = StandardMessagePos(this, 240);
    // trusting takes a deliberate Yes: Enter alone leaves the key unrecorded
    return MessageDlgPos(Job->Messages.HostKeyQuestionDlg.arg(server, type, fingerprint),
                         TMsgDlgType::mtConfirmation, mbYes | mbNo, p.x(), p.y(), this,
                         mbNo) == mrYes;
}

bool TFTPSendForm::TrustCertificate(const TServerCertificate&, const QString& question) {
    const QPoint p = StandardMessagePos(this, 240);
    // as with an unknown SSH key: Enter alone trusts nothing
    return MessageDlgPos(question, TMsgDlgType::mtConfirmation, mbYes | mbNo, p.x(), p.y(), this,
                         mbNo) == mrYes;
}

void TFTPSendForm::JobStarted() {
    // The window is centred only when it has a parent to centre on.
    if (parentWidget())
        CentreOn(this, parentWidget());
    StatusLine->setText(StartingText);
    LogMemo->clear();
    ProgressBar->setValue(0);
    StatusText->clear();
    MessageLabel->hide();
    // The label is primed with the done text while hidden. ShowCompleted reveals it, unless
    // ShowServerMessage has replaced it in the meantime.
    MessageLabel->setText(LabelText(Job->Messages.UploadDoneDlg));
    MessageCaption->hide();
    // a finished job left "Close" on the button
    CancelBtn->setText(CancelCaption);
    emit SessionShown();
    show();
    raise();
}

void TFTPSendForm::SetStatus(const QString& text) {
    StatusLine->setText(LabelText(text));
}

void TFTPSendForm::AddLogLine(const QString& line) {
    LogMemo->appendPlainText(line);
}

void TFTPSendForm::ShowServerMessage(const QString& line) {
    // The server's line is shown without LabelText; the plain-text format keeps it from being read
    // as markup.
    MessageLabel->setText(line);
    MessageLabel->show();
    MessageCaption->show();
}

void TFTPSendForm::StartFileProgress(qint64 size) {
    ProgressShift = 0;
    // The size is halved until it fits an int. For 5,000,000,000 bytes, one shift still gives
    // 2,500,000,000, but two give 1,250,000,000, so the range becomes 0 to 1,250,000,000.
    while ((size >> ProgressShift) > std::numeric_limits<int>::max())
        ++ProgressShift;
    ProgressBar->setRange(0, int(size >> ProgressShift));
    ProgressBar->setValue(0);
}

void TFTPSendForm::ShowProgress(qint64 sent, const QString& text) {
    StatusText->setText(text);
    // Sent counts get the same shift and are clamped, so a count past the announced size stops at
    // the bar's maximum.
    ProgressBar->setValue(int(std::min<qint64>(sent >> ProgressShift, ProgressBar->maximum())));
}

void TFTPSendForm::ShowError(int, const TUploadErrorMessage& message) {
    // The error code is not used; each message carries its own horizontal offset for placing the
    // box.
    const QPoint p = StandardMessagePos(this, message.Offset);
    MessageDlgPos(message.Text, TMsgDlgType::mtError, mbOK, p.x(), p.y(), this);
}

void TFTPSendForm::JobFinished(const TUploadOutcome& outcome) {
    // The window closes after every job. Only a successful one shows the completion state and
    // alert first.
    if (outcome.Ok)
        ShowCompleted();
    close();
}

void TFTPSendForm::ShowCompleted() {
    CancelBtn->setText(Job->Messages.CloseBtn);
    MessageLabel->show();
    MessageCaption->show();
    SystemSound::Play(QStringLiteral("SYSTEMEXCLAMATION"));
    // Without a completion form, the sound and the revealed message are the whole completion
    // notice.
    if (!CompletionForm)
        return;
    // above this window, centred on the wizard
    bool show = AlertWhenDone;
    ShowAlert(CompletionForm, show, Job->Messages.UploadedClickNextDlg, this, parentWidget());
    // ShowAlert can hand back a changed show flag from the alert's check box. Only an actual
    // change is stored and reported through CompletionAlertSwitched.
    if (show != AlertWhenDone) {
        AlertWhenDone = show;
        emit CompletionAlertSwitched(show);
    }
}
