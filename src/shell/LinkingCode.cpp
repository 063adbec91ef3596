// Step 5: the linking code of the published set in its three views.

#include "core/WizardSession.h"
#include "shell/Pages.h"
#include "web/EmbedCode.h"
#include "web/PublishedFiles.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {
const QString kCode = QStringLiteral("code");
const QString kEmail = QStringLiteral("email");
const QString kPage = QStringLiteral("page");
} // namespace

void TCodePage::Wire() {
    connect(PlayerCodeBtn, &QPushButton::clicked, this, [this] { ShowCodeView(kCode); });
    connect(EmailCodeBtn, &QPushButton::clicked, this, [this] { ShowCodeView(kEmail); });
    connect(PageCodeBtn, &QPushButton::clicked, this, [this] { ShowCodeView(kPage); });
    connect(ClipboardBtn, &QPushButton::clicked, this, &TCodePage::CopyToClipboard);
}

void TCodePage::GetCodeInfo() {
    const TPublishedFiles set(Host->SelectedRecording());
    const QString site = Host->SiteAddress();
    State->CodeLines = EmbedCodeLines(set, site);
    State->WebCodeLines = QStringList{PageCodeLine(set, site)};
    if (State->CodeMode == kCode)
        Memo1->setPlainText(State->CodeLines.join(QChar('\n')));
    else if (State->CodeMode == kPage)
        Memo1->setPlainText(State->WebCodeLines.join(QChar('\n')));
}

void TCodePage::GetEmailInfo() {
    State->EmailLines =
        QStringList{EmailLink(TPublishedFiles(Host->SelectedRecording()), Host->SiteAddress())};
    if (State->CodeMode == kEmail)
        Memo1->setPlainText(State->EmailLines.join(QChar('\n')));
}

void TCodePage::ShowCodeView(const QString& mode) {
    State->CodeMode = mode;
    const QStringList& lines = mode == kCode    ? State->CodeLines
                               : mode == kEmail ? State->EmailLines
                                                : State->WebCodeLines;
    ShowView(mode == kCode    ? PlayerView
             : mode == kEmail ? EmailView
                              : PageView,
             lines.join(QChar('\n')));
}

void TCodePage::PagesWritten() {
    if (State->CodeMode == kCode)
        Memo1->setPlainText(State->CodeLines.join(QChar('\n')));
    Memo1->moveCursor(QTextCursor::Start);
}
