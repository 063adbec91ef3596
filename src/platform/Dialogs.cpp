#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace {
TDialogResponder* g_responder = nullptr;
QString g_title = QStringLiteral("Murmelo.NET");

struct ButtonMap {
    TMsgDlgBtn Btn;
    QMessageBox::StandardButton Std;
    int Result;
};
constexpr ButtonMap kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},
    {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
};
} // namespace

void SetDialogResponder(TDialogResponder* responder) {
    g_responder = responder;
}
TDialogResponder* DialogResponder() {
    return g_responder;
}

void SetApplicationTitle(const QString& title) {
    g_title = title;
}
QString ApplicationTitle() {
    return g_title;
}

QString MessageKindCaption(TMsgDlgType kind) {
    switch (kind) {
    case TMsgDlgType::mtWarning:
        return QStringLiteral("Warning");
    case TMsgDlgType::mtError:
        return QStringLiteral("Error");
    case TMsgDlgType::mtInformation:
        return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation:
        return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom:
        break;
    }
    return g_title;
}

namespace {
// A window kept above all others keeps the boxes it owns above itself only
// when they carry the same hint; the window system places owned windows
// above their owner.
void StayWithOwner(QWidget* box, const QWidget* owner) {
    if (owner && owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}
} // namespace

int MessageDlgPos(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int x, int y,
                  QWidget* owner, TMsgDlgButtons defaultButton) {
    QWidget* window = owner ? owner->window() : nullptr;
    if (g_responder)
        return g_responder->Message({text, kind, buttons, x, y, window, defaultButton});

    QMessageBox box(window);
    StayWithOwner(&box, window);
    box.setWindowTitle(MessageKindCaption(kind));
    // The boxes carry texts with bare carriage returns as line breaks.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    // Texts name users' files and folders; never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    switch (kind) {
    case TMsgDlgType::mtWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMsgDlgType::mtError:
        box.setIcon(QMessageBox::Critical);
        break;
    case TMsgDlgType::mtInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case TMsgDlgType::mtConfirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case TMsgDlgType::mtCustom:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    QMessageBox::StandardButtons std;
    for (const auto& b : kButtons)
        if (buttons & b.Btn)
            std |= b.Std;
    if (!std)
        std = QMessageBox::Ok;
    box.setStandardButtons(std);
    // Default button: the one asked for, else the first of OK / Yes present,
    // as the standard box does.
    if (!(defaultButton & buttons))
        defaultButton = (buttons & mbOK) ? mbOK : (buttons & mbYes);
    for (const auto& b : kButtons)
        if (defaultButton == b.Btn)
            box.setDefaultButton(b.Std);

    box.adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    box.move(MessageBoxPos(box.frameGeometry().size(), area, x, y));
    const int pressed = box.exec();
    for (const auto& b : kButtons)
        if (pressed == b.Std)
            return b.Result;
    return (buttons & mbCancel) ? mrCancel : mrNone;
}

QPoint MessageBoxPos(QSize size, const QRect& area, int x, int y) {
    // A box not yet shown sits at (0, 0): start from the centred default so a
    // negative coordinate keeps it rather than the screen's edge.
    QPoint p(area.left() + (area.width() - size.width()) / 2,
             area.top() + (area.height() - size.height()) / 2);
    if (x >= 0)
        p.setX(x);
    if (y >= 0)
        p.setY(y);
    return p;
}

QPoint StandardMessagePos(const QRect& frame, int offset) {
    // Integer halves, fraction dropped, as the placement has always been.
    return {frame.left() + frame.width() / 2 - offset, frame.top() + frame.height() / 2 - 30};
}

QPoint StandardMessagePos(const QWidget* window, int offset) {
    return StandardMessagePos(window->frameGeometry(), offset);
}

int ShowAlertModal(QDialog* dialog, QWidget* owner) {
    // Lent to the owner's window while shown; it goes back to its own window
    // afterwards, where it lives.
    QWidget* home = dialog->parentWidget();
    const Qt::WindowFlags flags = dialog->windowFlags();
    QWidget* window = owner ? owner->window() : nullptr;
    const bool lend = window && window != home;
    if (lend) {
        const QPoint at = dialog->pos();
        dialog->setParent(window, flags);
        StayWithOwner(dialog, window);
        dialog->move(at);
    }
    int r;
    if (g_responder) {
        // Run the dialog's own show logic so responders see what a user sees.
        if (dialog->metaObject()->indexOfMethod("FormShow()") >= 0)
            QMetaObject::invokeMethod(dialog, "FormShow", Qt::DirectConnection);
        r = g_responder->Alert(dialog);
        dialog->setResult(r);
    } else {
        r = dialog->exec();
    }
    if (lend)
        dialog->setParent(home, flags);
    return r;
}

void CentreOn(QWidget* dialog, const QWidget* owner) {
    const QSize size =
        dialog->frameGeometry().size().isValid() ? dialog->frameGeometry().size() : dialog->size();
    QRect ownerFrame = owner ? owner->frameGeometry()
                             : (QGuiApplication::primaryScreen()
                                    ? QGuiApplication::primaryScreen()->availableGeometry()
                                    : QRect(0, 0, 1024, 768));
    QRect r(QPoint(0, 0), size);
    r.moveCenter(ownerFrame.center());
    dialog->move(r.topLeft());
}

QStringList OpenFilesDialog(QWidget* parent, const TOpenFilesCall& call) {
    if (g_responder)
        return g_responder->OpenFiles(call);
    QFileDialog dlg(parent, call.Title, call.InitialDir, call.Filter);
    dlg.setFileMode(call.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setDefaultSuffix(call.DefaultExt);
    dlg.setOption(QFileDialog::ReadOnly, false);
    dlg.setSizeGripEnabled(true);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.selectedFiles();
}

QString BrowseFolderDialog(QWidget* parent, const TFolderCall& call) {
    if (g_responder)
        return g_responder->BrowseFolder(call);
    return QFileDialog::getExistingDirectory(parent, call.Title, call.InitialDir);
}
