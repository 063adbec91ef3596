// The frame every page shares (banner and bottom bar) and the welcome page.

#include "core/TextCatalogue.h"
#include "core/WizardSession.h"
#include "shell/PageParts.h"
#include "shell/Pages.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

using namespace PageParts;

// The index becomes part of the page's object name, here "Step<index>", and of the names that
// BuildBottomBar gives the buttons.
TWizardPage::TWizardPage(int index) : Index(index) {
    setObjectName(QStringLiteral("Step%1").arg(index));
    setAutoFillBackground(true);
}

// Wire runs last because the handlers it connects read Host, Session and State, so all three must
// be set before any signal can arrive.
void TWizardPage::Attach(TPageHost& host) {
    Host = &host;
    Session = &host.Wizard();
    State = &Session->State();
    Wire();
}

// The title is required, and the subtitle and counter are optional out-parameters. The banner and
// its rule go into Stretched so Place widens them with the window, and the counter goes into
// AnchoredRight.
void TWizardPage::BuildBanner(QLabel*& title, QLabel** subtitle, QLabel** counter) {
    // white banner: logo, title, step counter
    auto* banner = named(new QFrame(this), "Banner");
    banner->setGeometry(0, 0, 610, kBannerH);
    banner->setAutoFillBackground(true);
    QPalette pal = banner->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, QColor(0x1c, 0x3f, 0x6e));
    banner->setPalette(pal);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(0, kBannerH, 610, 2);
    Stretched.push_back(banner);
    Stretched.push_back(rule);

    Logo = named(new QLabel(banner), "Logo");
    Logo->setGeometry(4, 3, 53, 53);
    title = new QLabel(banner);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.45);
    big.setBold(true);
    title->setFont(big);
    // A title without a subtitle sits lower, at y 14, so it is centred alone in the banner; with a
    // subtitle it moves up to y 6 to leave room below.
    title->setGeometry(66, subtitle ? 6 : 14, 420, 28);
    if (subtitle) {
        *subtitle = new QLabel(banner);
        (*subtitle)->setGeometry(84, 36, 430, 18);
    }
    if (counter) {
        *counter = new QLabel(banner);
        // This keeps the counter 110 px from the right edge, so in an 800 px wide window Place
        // moves it to x 690.
        AnchoredRight.push_back({*counter, 610 - 500});
        (*counter)->setGeometry(500, 8, 100, 20);
        (*counter)->setAlignment(Qt::AlignRight | Qt::AlignTop);
        QFont f = (*counter)->font();
        f.setBold(true);
        (*counter)->setFont(f);
    }
}

// A null closeBtn5 builds Finish, Next and Back. A non-null one builds Close, Back and Start Over
// instead, and then startOver must also be non-null.
void TWizardPage::BuildBottomBar(QPushButton** closeBtn5, QPushButton** startOver) {
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(8, 378, 594, 2);
    Stretched.push_back(rule);
    const int y = 388;
    // from the right: Close, Next, Back, Help (page 5: Close, Back, Start Over, Help)
    int x = 610 - 10 - kBtnW;
    // Each call hands out the current x and steps left by one button width plus a 6 px gap, so the
    // buttons fill the row from right to left.
    auto next = [&x] {
        const int at = x;
        x -= kBtnW + 6;
        return at;
    };
    // The child count is taken before any button is made, so the loop below anchors only the
    // buttons this call creates.
    const auto first = children().size();
    if (!closeBtn5) {
        FinishBtn = button(this, QStringLiteral("FinishBtn%1").arg(Index).toLatin1(),
                           {next(), y, kBtnW, kBtnH});
        NextBtn = button(this, QStringLiteral("NextBtn%1").arg(Index).toLatin1(),
                         {next(), y, kBtnW, kBtnH});
        NextBtn->setDefault(true);
        BackBtn = button(this, QStringLiteral("BackBtn%1").arg(Index).toLatin1(),
                         {next(), y, kBtnW, kBtnH});
    } else {
        *closeBtn5 = button(this, "CloseBtn5", {next(), y, kBtnW, kBtnH});
        BackBtn = button(this, "BackBtn5", {next(), y, kBtnW, kBtnH});
        *startOver = button(this, "StartOverBtn", {next(), y, kBtnW, kBtnH});
    }
    // The welcome page has index 0, so it never gets a Help button.
    if (Index >= 1)
        HelpBtn = button(this, QStringLiteral("HelpBtn%1").arg(Index).toLatin1(),
                         {next(), y, kBtnW, kBtnH});
    // the bar stays at the bottom right when the window grows
    const QObjectList& kids = children();
    for (auto k = first; k < kids.size(); ++k)
        if (auto* b = qobject_cast<QPushButton*>(kids[k])) {
            // Offsets are measured against the 610×425 layout, and Place subtracts them from the
            // real window size.
            AnchoredRight.push_back({b, 610 - b->x()});
            AnchoredBottom.push_back({b, 425 - b->y()});
        }
    AnchoredBottom.push_back({rule, 425 - rule->y()});
}

// A stretched widget keeps its left margin on both sides: the bottom rule at x 8 in a 700 px
// window becomes 700 − 16 = 684 wide.
void TWizardPage::Place(QSize window) {
    for (QWidget* w : Stretched)
        w->resize(window.width() - 2 * w->x(), w->height());
    for (const auto& [w, fromRight] : AnchoredRight)
        w->move(window.width() - fromRight, w->y());
    for (const auto& [w, fromBottom] : AnchoredBottom)
        w->move(w->x(), window.height() - fromBottom);
}

// Only buttons this page built get a text; the Finish button shows the "CloseBtn" entry.
void TWizardPage::LoadTexts(const TTextCatalogue& cat) {
    // each navigation key is looked up once per button
    if (BackBtn)
        BackBtn->setText(cat.Text("Strings", "BackBtn"));
    if (NextBtn)
        NextBtn->setText(cat.Text("Strings", "NextBtn"));
    if (FinishBtn)
        FinishBtn->setText(cat.Text("Strings", "CloseBtn"));
    if (HelpBtn)
        HelpBtn->setText(cat.Text("Strings", "HelpBtn"));
}

TWelcomePage::TWelcomePage() : TWizardPage(0) {
    QLabel* title = nullptr;
    BuildBanner(title, nullptr, nullptr);
    LMDLabel5 = named(title, "LMDLabel5");
    LMDLabel4 = label(this, "LMDLabel4", {60, 100, 480, 50}, true);
    QFont f = LMDLabel4->font();
    f.setPointSizeF(f.pointSizeF() * 1.25);
    LMDLabel4->setFont(f);
    LMDLabel6 = label(this, "LMDLabel6", {60, 160, 480, 20});
    LMDLabel33 = label(this, "LMDLabel33", {380, 215, 200, 18});
    LMDLabel34 = label(this, "LMDLabel34", {380, 233, 200, 18});
    Image2 = named(new TImageButton(this), "Image2");
    Image2->setGeometry(400, 256, 64, 64);
    Image2->setArt(QStringLiteral("tour"), QSize(64, 64));
    // The About button is made after the bar, so the bar's loop never sees it. It is anchored only
    // to the bottom here and keeps x 10 at the left.
    BuildBottomBar();
    AboutBtn = button(this, "AboutBtn", {10, 388, kBtnW, kBtnH});
    AnchoredBottom.push_back({AboutBtn, 425 - AboutBtn->y()});
    // there is no step before the welcome
    BackBtn->setEnabled(false);
}

void TWelcomePage::LoadTexts(const TTextCatalogue& cat) {
    TWizardPage::LoadTexts(cat);
    const auto T = StringsOf(cat);
    const auto parts = PartsOf(cat);
    caption(LMDLabel5, T("Step0CreateVoiceFileBtn"));
    caption(LMDLabel6, T("Step0ClickNextLbl"));
    caption(LMDLabel4, JoinCR(parts({"Step0AddContentLbl0", "Step0AddContentLbl1"}), 1));
    caption(LMDLabel33, T("Step0WYoulikeToViewLbl"));
    caption(LMDLabel34, T("Step0TheTourLbl"));
    AboutBtn->setText(T("Step0AboutBtn"));
}
