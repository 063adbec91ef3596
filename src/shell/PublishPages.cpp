// Step 4 (the FTP account and the upload) and Step 5 (the linking code).

#include "core/TextCatalogue.h"
#include "core/WizardState.h"
#include "shell/PageParts.h"
#include "shell/Pages.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace PageParts;

// Lays out the step's form: a banner, five rows of caption, edit box, help image and small example
// text, the scheme labels beside two of the edits, and a right-hand column with the check text and
// three buttons, then the shared bottom bar.
TUploadPage::TUploadPage() : TWizardPage(4) {
    BuildBanner(LMDLabel21, nullptr, &LMDLabel20);
    named(LMDLabel21, "LMDLabel21");
    named(LMDLabel20, "LMDLabel20");
    // Each Row holds references to the page's own member pointers, so assigning r.caption, r.edit,
    // r.example or r.help in the loop below fills the matching member directly.
    struct Row {
        QLabel*& caption;
        const char* captionName;
        QLineEdit*& edit;
        const char* editName;
        QLabel*& example;
        const char* exampleName;
        const char* helpName;
        THelpImage*& help;
    };
    Row rows[] = {
        {Label4, "Label4", FTPEdit, "FTPEdit", Label1, "Label1", "imgHelp4", imgHelp4},
        {LMDLabel24, "LMDLabel24", UserEdit, "UserEdit", Label2, "Label2", "imgHelp5ZEP",
         imgHelp5ZEP},
        {PassLabel, "PassLabel", PassEdit, "PassEdit", Label3, "Label3", "imgHelp6ZEP",
         imgHelp6ZEP},
        {Label7, "Label7", FolderEdit, "FolderEdit", Label5, "Label5", "imgHelp7", imgHelp7},
        {Label8, "Label8", URLEdit, "URLEdit", Label6, "Label6", "imgHelp8", imgHelp8},
    };
    // Rows start at y 74 and step 50, giving 74, 124, 174, 224 and 274; the scheme labels placed
    // after the loop rely on the same spacing.
    int y = 74;
    for (Row& r : rows) {
        r.caption = label(this, r.captionName, {10, y + 4, 130, 18});
        r.edit = named(new QLineEdit(this), r.editName);
        r.edit->setGeometry(190, y, 180, 24);
        // The buddy lets the caption's shortcut put focus into its edit box.
        r.caption->setBuddy(r.edit);
        r.help = helpImage(this, r.helpName, {374, y + 2});
        r.example = label(this, r.exampleName, {190, y + 25, 260, 16});
        QFont f = r.example->font();
        // Example texts are shrunk to 85 percent of the label font, so 10 pt becomes 8.5 pt, and
        // greyed with the style's mid colour.
        f.setPointSizeF(f.pointSizeF() * 0.85);
        r.example->setFont(f);
        r.example->setStyleSheet(QStringLiteral("color: palette(mid);"));
        y += 50;
    }
    PassEdit->setEchoMode(QLineEdit::Password);
    // At y 78, the first row's 74 plus 4, and x 146 to 190, the scheme word sits between the site
    // caption and its edit; HTTPLabel uses 78 + 4 * 50 = 278, beside the fifth (URL) row.
    FTPLabel = label(this, "FTPLabel", {146, 78, 44, 18});
    HTTPLabel = label(this, "HTTPLabel", {146, 78 + 4 * 50, 44, 18});
    // The hosted-account hints of the design; no visible control uses them
    // while every upload goes to the user's own server.
    imgHelp5 = helpImage(this, "imgHelp5", {0, 0});
    imgHelp6 = helpImage(this, "imgHelp6", {0, 0});
    imgHelp5->hide();
    imgHelp6->hide();
    RightLabelFTP = label(this, "RightLabelFTP", {408, 74, 194, 120}, true);
    // The three buttons share the right column at x 408, below the check text that ends at y 194.
    FTPOptionsBtn = button(this, "FTPOptionsBtn", {408, 210, 110, kBtnH});
    UploadBtn = button(this, "UploadBtn", {408, 244, 110, kBtnH});
    LMDButton1 = button(this, "LMDButton1", {408, 290, 180, kBtnH});
    BuildBottomBar();
}

void TUploadPage::LoadTexts(const TTextCatalogue& cat) {
    TWizardPage::LoadTexts(cat);
    const auto T = StringsOf(cat);
    const auto parts = PartsOf(cat);
    caption(LMDLabel21, T("Step4UploadLbl"));
    caption(LMDLabel20, T("Step4Step4Lbl"));
    FTPOptionsBtn->setText(T("Step4FTPOptionsBtn"));
    UploadBtn->setText(T("Step4UploadBtn"));
    // Both scheme words are kept, not just shown, so ShowSiteScheme can switch the label later
    // without the catalogue.
    FtpScheme = T("Step4FTPLbl");
    SftpScheme = T("Step4SFTPLbl");
    ShowSiteScheme();
    caption(HTTPLabel, T("Step4HTTPLbl"));
    Label4->setText(T("Step4FtpSiteNameLbl"));
    LMDLabel24->setText(T("Step4UserNameLbl"));
    PassLabel->setText(T("Step4PasswLbl"));
    Label7->setText(T("Step4FolderLbl"));
    Label8->setText(T("Step4UrlLbl"));
    caption(Label1, T("Step4ExpFtpNameLbl"));
    caption(Label2, T("Step4ExpUserNameLbl"));
    caption(Label3, T("Step4ExpPassLbl"));
    caption(Label5, T("Step4ExpFolderLbl"));
    caption(Label6, T("Step4ExpUrlLbl"));
    LMDButton1->setText(T("Step4CopyFilesToPCBtn"));
    // Multi-line hints are built from numbered catalogue parts in the listed order.
    hint(imgHelp4,
         JoinCR(parts({"Step4FtpSiteNameimgHelpHint0", "Step4FtpSiteNameimgHelpHint1"}), 2));
    hint(imgHelp5ZEP, JoinCR(parts({"Step4UserNameimgHelpHint0", "Step4UserNameimgHelpHint1"}), 2));
    hint(imgHelp6ZEP, JoinCR(parts({"Step4PasswimgHelpHint0", "Step4PasswimgHelpHint1",
                                    "Step4PasswimgHelpHint2"}),
                             2));
    hint(imgHelp7, JoinCR(parts({"Step4FolderimgHelpHint0", "Step4FolderimgHelpHint1",
                                 "Step4FolderimgHelpHint2"}),
                          2));
    hint(imgHelp8, T("Step4UrlimgHelpHint"));
    caption(RightLabelFTP, JoinCR(parts({"Step4PleaseCheckLbl0", "Step4PleaseCheckLbl1"}), 2));
}

void TUploadPage::ShowSiteScheme() {
    // Without a State the FTP word is shown; with one, UsesSftp chooses between the two stored
    // words.
    caption(FTPLabel, State && State->UsesSftp() ? SftpScheme : FtpScheme);
}

void TUploadPage::SetButtonsEnabled(bool enabled) {
    // FTPOptionsBtn is not in this list, so it keeps whatever enabled state it has.
    for (QWidget* w : std::initializer_list<QWidget*>{HelpBtn, BackBtn, NextBtn, FinishBtn,
                                                      UploadBtn, LMDButton1})
        w->setEnabled(enabled);
}

void TUploadPage::ShowUploadGoingOn() {
    // Everything is switched off first, then Help, Finish and Upload come back, leaving Back, Next
    // and the copy-to-PC button off while the upload runs.
    SetButtonsEnabled(false);
    // Upload brings the window back to sight
    for (QWidget* w : std::initializer_list<QWidget*>{HelpBtn, FinishBtn, UploadBtn})
        w->setEnabled(true);
}

// The three explanation labels share one rectangle and are swapped by visibility; below them a
// monospaced memo holds the code, with the copy button and its help under it.
TCodePage::TCodePage() : TWizardPage(5) {
    BuildBanner(LMDLabel18, nullptr, &LMDLabel17);
    named(LMDLabel18, "LMDLabel18");
    named(LMDLabel17, "LMDLabel17");
    PlayerCodeBtn = button(this, "PlayerCodeBtn", {10, 74, 110, kBtnH});
    EmailCodeBtn = button(this, "EmailCodeBtn", {126, 74, 110, kBtnH});
    PageCodeBtn = button(this, "PageCodeBtn", {242, 74, 110, kBtnH});
    PlayerLabel = label(this, "PlayerLabel", {10, 106, 590, 52}, true);
    EmailLabel = label(this, "EmailLabel", {10, 106, 590, 52}, true);
    PageCodeLabel = label(this, "PageCodeLabel", {10, 106, 590, 52}, true);
    // one explanation shows at a time; the e-mail link comes first
    PlayerLabel->hide();
    PageCodeLabel->hide();
    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setGeometry(10, 162, 590, 140);
    // The Monospace style hint lets Qt pick another fixed-width font when Courier New is not
    // installed.
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    Memo1->setFont(mono);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ClipboardBtn = button(this, "ClipboardBtn", {10, 308, 130, kBtnH});
    imgHelp9 = helpImage(this, "imgHelp9", {146, 310});
    BuildBottomBar(&CloseBtn5, &StartOverBtn);

    // exactly one view's button is down, the e-mail link first
    auto* views = new QButtonGroup(this);
    // With an exclusive group, checking one view button unchecks the other two, which ShowView
    // relies on.
    views->setExclusive(true);
    for (QPushButton* b : {PlayerCodeBtn, EmailCodeBtn, PageCodeBtn}) {
        b->setCheckable(true);
        views->addButton(b);
    }
    // This matches EmailLabel being the one label left visible above.
    EmailCodeBtn->setChecked(true);
}

void TCodePage::LoadTexts(const TTextCatalogue& cat) {
    TWizardPage::LoadTexts(cat);
    const auto T = StringsOf(cat);
    const auto parts = PartsOf(cat);
    caption(LMDLabel18, T("Step5LinkingCodeLbl"));
    caption(LMDLabel17, T("Step5Step5Lbl"));
    ClipboardBtn->setText(T("Step5ClipboardBtn"));
    CloseBtn5->setText(T("CloseBtn"));
    StartOverBtn->setText(T("Step5StartOverBtn"));
    PlayerCodeBtn->setText(T("Step5HTMLCodeBtn"));
    EmailCodeBtn->setText(T("Step5EmailCodeBtn"));
    PageCodeBtn->setText(T("Step5PageCodeBtn"));
    caption(PageCodeLabel, T("Step5PageCodeLbl"));
    caption(EmailLabel, T("Step5EMailLbl"));
    caption(PlayerLabel, JoinCR(parts({"Step5PlayerLbl0", "Step5PlayerLbl1"}), 2));
    hint(imgHelp9, JoinCR(parts({"Step5CopyCodeHelpHint0", "Step5CopyCodeHelpHint1"}), 2));
}

void TCodePage::ShowView(TView view, const QString& code) {
    // New code replaces the memo's text and the cursor goes to the start, so a long block is shown
    // from its first line.
    Memo1->setPlainText(code);
    Memo1->moveCursor(QTextCursor::Start);
    PlayerLabel->setVisible(view == PlayerView);
    EmailLabel->setVisible(view == EmailView);
    PageCodeLabel->setVisible(view == PageView);
    (view == PlayerView  ? PlayerCodeBtn
     : view == EmailView ? EmailCodeBtn
                         : PageCodeBtn)
        ->setChecked(true);
}

// Does nothing on an empty memo, leaving the clipboard as it was; otherwise all text is selected
// so the user sees what was taken.
void TCodePage::CopyToClipboard() {
    const QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return;
    Memo1->selectAll();
    QString crlf = text;
    // QPlainTextEdit gives line breaks as \n; each becomes \r\n, so "a\nb" goes to the clipboard
    // as "a\r\nb".
    crlf.replace(QChar('\n'), QStringLiteral("\r\n"));
    QGuiApplication::clipboard()->setText(crlf);
}
