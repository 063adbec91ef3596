/*
 * Implements modal advice dialogs and the upload reminder. TAlertFormBase builds the shared frame:
 * a bevelled panel with a plain-text message, a "don't show again" box and an OK button. Each
 * subclass places its buttons with ButtonRect and loads its texts from the program catalogue.
 * ShowAlert shows a dialog only while its flag is on and turns the flag off when the box was
 * ticked. The session overloads read the flag from the session before the dialog and write it back
 * afterwards. The upload reminder is a separate QDialog that reports its choice through
 * ReminderChoice.
 */
#include "ui/AlertForms.h"

#include "core/WizardSession.h"
#include "platform/Dialogs.h"
#include "ui/Texts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// These are the width and height of each lower-right button and the left and right margin of the
// panel and the button row.
constexpr int kButtonW = 75, kButtonH = 25, kMargin = 24;
}

// `client` is the fixed outer size and `panel` the panel's size; the panel is placed 24 px from
// the left and 16 px from the top.
TAlertFormBase::TAlertFormBase(QWidget* parent, QSize client, QSize panel) : QDialog(parent) {
    setFixedSize(client);
    setModal(true);
    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel->setLineWidth(2);
    Panel->setGeometry(kMargin, 16, panel.width(), panel.height());
    MessageLabel = new QLabel(Panel);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setWordWrap(true);
    // Messages carry users' file and folder names: never read them as markup.
    MessageLabel->setTextFormat(Qt::PlainText);
    MessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The label fills the panel with a 7 px inset on every side, so it never covers the bevel.
    MessageLabel->setGeometry(7, 7, panel.width() - 14, panel.height() - 14);
    MessageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    NotShowCheckBox = new QCheckBox(this);
    NotShowCheckBox->setObjectName(QStringLiteral("NotShowCheckBox"));
    OkButton = new QPushButton(this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    OkButton->setAutoDefault(true);
    connect(OkButton, &QPushButton::clicked, this, [this] { done(mrOk); });

    // The check box sits right under the panel at the left, the buttons at
    // the lower right just below its line, so its text is never cut short.
    NotShowCheckBox->setGeometry(kMargin, 16 + panel.height() + 5, panel.width(), 20);
}

// In a 338×187 form, index 0 gives x 338 − 24 − 75 = 239 and y 187 − 25 − 6 = 156. Index 1 lies 83
// px further left, at x 156.
QRect TAlertFormBase::ButtonRect(int indexFromRight) const {
    const int x = width() - kMargin - kButtonW - indexFromRight * (kButtonW + 8);
    return {x, height() - kButtonH - 6, kButtonW, kButtonH};
}

// Each showing starts unticked, so a tick applies only to the showing in which it was made.
void TAlertFormBase::FormShow() {
    NotShowCheckBox->setChecked(false);
}

void TAlertFormBase::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// When the close box is disabled, doing nothing here leaves the dialog open.
void TAlertFormBase::reject() {
    if (ClosableFromTitleBar)
        done(mrCancel);
}

void TAlertFormBase::closeEvent(QCloseEvent* e) {
    // QDialog's own close handling would reject with 0 after our Cancel;
    // ending here keeps one result for the close box.
    if (ClosableFromTitleBar && isVisible())
        done(mrCancel);
    // Ignoring the event is what keeps a dialog without a close box on screen.
    if (ClosableFromTitleBar)
        e->accept();
    else
        e->ignore();
}

void TAlertFormBase::keyPressEvent(QKeyEvent* e) {
    // Escape only cancels where there is a Cancel button; otherwise it does
    // nothing, as the close box rules say.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        // Only TMessageOKCancelForm sets EscapeCancels; in the other two forms Escape is
        // swallowed.
        if (EscapeCancels)
            done(mrCancel);
        return;
    }
    QDialog::keyPressEvent(e);
}

TMessageForm::TMessageForm(QWidget* parent)
    : TAlertFormBase(parent, QSize(338, 187), QSize(289, 113)) {
    setObjectName(QStringLiteral("MessageForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    OkButton->setGeometry(ButtonRect(0));
    LoadTexts();
}

void TMessageForm::LoadTexts() {
    const TTextCatalogue cat = ProgramCatalogue();
    setWindowTitle(cat.Text("MessageForm", "MessageFormCpt"));
    NotShowCheckBox->setText(cat.Text("MessageForm", "NotShowChk"));
    OkButton->setText(cat.Text("MessageForm", "OkBtn"));
}

TMessageOKCancelForm::TMessageOKCancelForm(QWidget* parent)
    : TAlertFormBase(parent, QSize(421, 208), QSize(374, 134)) {
    setObjectName(QStringLiteral("MessageOKCancelForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Turning auto-default off keeps Enter on the OK button even when Cancel has the focus.
    Button1->setAutoDefault(false);
    EscapeCancels = true;
    connect(Button1, &QPushButton::clicked, this, [this] { done(mrCancel); });
    OkButton->setGeometry(ButtonRect(1));
    Button1->setGeometry(ButtonRect(0));
    LoadTexts();
}

void TMessageOKCancelForm::LoadTexts() {
    const TTextCatalogue cat = ProgramCatalogue();
    setWindowTitle(cat.Text("MessageOKCancelForm", "MessageOKCancelFormCpt"));
    NotShowCheckBox->setText(cat.Text("MessageOKCancelForm", "NotShowChk"));
    Button1->setText(cat.Text("MessageOKCancelForm", "CancelBtn"));
    OkButton->setText(cat.Text("MessageOKCancelForm", "OkButton"));
}

TMessageCloseForm::TMessageCloseForm(QWidget* parent)
    : TAlertFormBase(parent, QSize(411, 240), QSize(366, 156)) {
    setObjectName(QStringLiteral("MessageCloseForm"));
    // No title-bar buttons at all: only OK ends it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // With this flag false, reject and closeEvent both leave the dialog open, so only OK ends it.
    ClosableFromTitleBar = false;
    OkButton->setGeometry(ButtonRect(0));
    LoadTexts();
}

void TMessageCloseForm::LoadTexts() {
    const TTextCatalogue cat = ProgramCatalogue();
    setWindowTitle(cat.Text("MessageOKCancelForm", "MessageOKCancelFormCpt"));
    NotShowCheckBox->setText(cat.Text("MessageOKCancelForm", "NotShowChk"));
    // Same section as the Continue/Cancel dialog, but its own default "OK".
    OkButton->setText(cat.Read("MessageOKCancelForm", "OkButton", QStringLiteral("OK")));
}

// This dialog does not derive from TAlertFormBase: it has its own fixed 327×214 layout and its own
// check box, and no panel.
TAlertUploadForm::TAlertUploadForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AlertUploadForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(327, 214);
    setModal(true);
    AlertUploadLabel = new QLabel(this);
    AlertUploadLabel->setObjectName(QStringLiteral("AlertUploadLabel"));
    AlertUploadLabel->setWordWrap(true);
    AlertUploadLabel->setTextFormat(Qt::PlainText);
    AlertUploadLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    AlertUploadLabel->setGeometry(16, 12, 295, 96);
    FtpInfoButton = new QPushButton(this);
    FtpInfoButton->setObjectName(QStringLiteral("FtpInfoButton"));
    FtpInfoButton->setGeometry(56, 114, 215, 25);
    ContinueButton = new QPushButton(this);
    ContinueButton->setObjectName(QStringLiteral("ContinueButton"));
    ContinueButton->setGeometry(56, 146, 215, 25);
    ContinueButton->setDefault(true);
    RemindCheckBox = new QCheckBox(this);
    RemindCheckBox->setObjectName(QStringLiteral("RemindCheckBox"));
    RemindCheckBox->setGeometry(16, 182, 295, 22);
    connect(FtpInfoButton, &QPushButton::clicked, this, &TAlertUploadForm::FtpInfoButtonClick);
    connect(ContinueButton, &QPushButton::clicked, this, &TAlertUploadForm::ContinueButtonClick);
    LoadTexts();
}

void TAlertUploadForm::LoadTexts() {
    const TTextCatalogue cat = ProgramCatalogue();
    setWindowTitle(cat.Text("AlertUploadForm", "AlertUploadFormCpt"));
    FtpInfoButton->setText(cat.Text("AlertUploadForm", "FtpInfoBtn"));
    ContinueButton->setText(cat.Text("AlertUploadForm", "ContinueBtn"));
    RemindCheckBox->setText(cat.Text("AlertUploadForm", "RemindChk"));
}

void TAlertUploadForm::FormShow() {
    RemindCheckBox->setChecked(false);
}

void TAlertUploadForm::showEvent(QShowEvent* e) {
    FormShow();
    QDialog::showEvent(e);
}

// The close box ends the dialog with Cancel and leaves ReminderChoice as it was.
void TAlertUploadForm::reject() {
    done(mrCancel);
}

void TAlertUploadForm::keyPressEvent(QKeyEvent* e) {
    // No Cancel button, so Escape does nothing; the close box still closes.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TAlertUploadForm::FtpInfoButtonClick() {
    // ShowUploadReminder treats only 3 as going on, so this button counts as not continuing.
    ReminderChoice = 1;
    done(mrOk);
}

void TAlertUploadForm::ContinueButtonClick() {
    ReminderChoice = 3;
    done(mrOk);
}

// While the flag is off, nothing is shown and mrOk is returned, so callers carry on as though OK
// had been pressed. The flag is cleared after any result, including Cancel.
int ShowAlert(TAlertFormBase* dialog, bool& flag, const QString& text, QWidget* owner,
              QWidget* centreOn) {
    if (!flag)
        return mrOk;
    dialog->MessageLabel->setText(DisplayText(text));
    dialog->adjustSize();
    CentreOn(dialog, centreOn ? centreOn : owner);
    const int result = ShowAlertModal(dialog, owner);
    if (dialog->NotShowCheckBox->isChecked())
        flag = false;
    return result;
}

// The flag is not checked here, so the reminder always shows; the flag only records a tick in
// RemindCheckBox.
bool ShowUploadReminder(TAlertUploadForm* dialog, bool& flag, const QString& text, QWidget* owner) {
    dialog->AlertUploadLabel->setText(DisplayText(text));
    CentreOn(dialog, owner);
    ShowAlertModal(dialog, owner);
    if (dialog->RemindCheckBox->isChecked())
        flag = false;
    return dialog->ReminderChoice == 3;
}

// The flag is copied from the session and written back after the dialog, even when it did not
// change.
int ShowAlert(TAlertFormBase* dialog, TWizardSession& session, TAlert alert, const QString& text,
              QWidget* owner, QWidget* centreOn) {
    bool on = session.AlertOn(alert);
    const int result = ShowAlert(dialog, on, text, owner, centreOn);
    session.SetAlert(alert, on);
    return result;
}

bool ShowUploadReminder(TAlertUploadForm* dialog, TWizardSession& session, TAlert alert,
                        const QString& text, QWidget* owner) {
    bool on = session.AlertOn(alert);
    const bool goOn = ShowUploadReminder(dialog, on, text, owner);
    session.SetAlert(alert, on);
    return goOn;
}
