// Step 5: the linking code of the published set in its three views.

#include "core/PublishedFiles.h"
#include "core/WizardSession.h"
#include "shell/Pages.h"
#include "web/EmbedCode.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// These strings name the three views. They are stored as State->CodeMode and compared with the
// view that CodeChanged reports.
const QString kCode = QStringLiteral("code");
const QString kEmail = QStringLiteral("email");
const QString kPage = QStringLiteral("page");
} // namespace

void TCodePage::Wire() {
    connect(PlayerCodeBtn, &QPushButton::clicked, this, [this] { ShowCodeView(kCode); });
    connect(EmailCodeBtn, &QPushButton::clicked, this, [this] { ShowCodeView(kEmail); });
    connect(PageCodeBtn, &QPushButton::clicked, this, [this] { ShowCodeView(kPage); });
    connect(ClipboardBtn, &QPushButton::clicked, this, &TCodePage::CopyToClipboard);
    // the box follows new lines of the view it shows
    connect(Session, &TWizardSession::CodeChanged, this, [this](const QString& view) {
        // Lines that change for a view not on screen are left in State and shown when that view is
        // picked.
        if (State->CodeMode != view)
            return;
        // Any mode other than code or email falls through to the page view's lines.
        const QStringList& lines = view == kCode    ? State->CodeLines
                                   : view == kEmail ? State->EmailLines
                                                    : State->WebCodeLines;
        Memo1->setPlainText(lines.join(QChar('\n')));
    });
}

void TCodePage::GetCodeInfo() {
    const TPublishedFiles set(Host->SelectedRecording());
    const QString site = Host->SiteAddress();
    // The embed lines and the page line are handed to the session together, built from the same
    // set and site address.
    Session->SetCode(EmbedCodeLines(set, site), PageCodeLine(set, site));
}

void TCodePage::GetEmailInfo() {
    Session->SetEmailLink(
        EmailLink(TPublishedFiles(Host->SelectedRecording()), Host->SiteAddress()));
}

// The mode is recorded first so that CodeChanged for this view refreshes the box afterwards.
void TCodePage::ShowCodeView(const QString& mode) {
    Session->SetCodeMode(mode);
    const QStringList& lines = mode == kCode    ? State->CodeLines
                               : mode == kEmail ? State->EmailLines
                                                : State->WebCodeLines;
    ShowView(mode == kCode    ? PlayerView
             : mode == kEmail ? EmailView
                              : PageView,
             lines.join(QChar('\n')));
}

// Only the code view is refilled here, but the cursor goes back to the start whichever view is
// showing.
void TCodePage::PagesWritten() {
    if (State->CodeMode == kCode)
        Memo1->setPlainText(State->CodeLines.join(QChar('\n')));
    Memo1->moveCursor(QTextCursor::Start);
}
