/*
 * Builds the About dialog by hand at fixed positions and sizes, then fills every word from the
 * catalogue through LoadTexts, which runs last in the constructor and can run again. The e-mail
 * and web labels hold rich-text links whose clicks go to Launcher::Open. The libraries link opens
 * a message listing each library with its licence and where the licence texts lie. That message is
 * built from the catalogue at each click rather than kept.
 */
#include "shell/About.h"

#include "platform/Art.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "shell/Libraries.h"
#include "ui/Texts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {
// The label's position and size are set absolutely, and its text is left empty until LoadTexts
// runs.
QLabel* makeLabel(QWidget* parent, const char* name, QRect geom) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geom);
    return l;
}
} // namespace

TAboutFrm::TAboutFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutFrm"));
    // Fixed size, system menu only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The layout below uses fixed coordinates, so a resizable window would only show empty space.
    setFixedSize(435, 297);
    setModal(true);

    LogoImage = makeLabel(this, "Logo", QRect(20, 20, 53, 53));
    LogoImage->setPixmap(ArtPixmap(QStringLiteral("logo"), QSize(53, 53), this));
    MurmeloLbl = makeLabel(this, "MurmeloLbl", QRect(90, 20, 330, 24));
    QFont big = MurmeloLbl->font();
    // The title takes the label's default font, enlarged by 1.3 and made bold.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    MurmeloLbl->setFont(big);
    VantrelLbl = makeLabel(this, "VantrelLbl", QRect(90, 52, 330, 18));
    StreetLbl = makeLabel(this, "StreetLbl", QRect(90, 72, 330, 18));
    CityLbl = makeLabel(this, "CityLbl", QRect(90, 92, 330, 18));
    EMailLbl = makeLabel(this, "EMailLbl", QRect(90, 116, 330, 18));
    URLLbl = makeLabel(this, "URLLbl", QRect(90, 136, 330, 18));
    // The labels do not open links themselves, so every click goes through the lambda, and
    // Launcher::Open chooses how the target is opened.
    for (QLabel* link : {EMailLbl, URLLbl}) {
        link->setCursor(Qt::PointingHandCursor);
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        link->setOpenExternalLinks(false);
        connect(link, &QLabel::linkActivated, this,
                [](const QString& target) { Launcher::Open(target); });
    }
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(20, 164, 395, 2);
    WarningLbl = makeLabel(this, "WarningLbl", QRect(20, 172, 395, 78));
    WarningLbl->setWordWrap(true);
    WarningLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small = WarningLbl->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    WarningLbl->setFont(small);
    LibrariesLbl = makeLabel(this, "LibrariesLbl", QRect(20, 264, 300, 18));
    LibrariesLbl->setTextFormat(Qt::RichText);
    LibrariesLbl->setCursor(Qt::PointingHandCursor);
    LibrariesLbl->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                          Qt::LinksAccessibleByKeyboard);
    LibrariesLbl->setFont(small);
    // The text is built at each click from the current catalogue and library list, and
    // LicencesDlg's %1 takes the licence folder.
    connect(LibrariesLbl, &QLabel::linkActivated, this, [this] {
        const TTextCatalogue cat = ProgramCatalogue();
        const QString text = cat.Text("AboutForm", "LibrariesDlg") + QStringLiteral("\n\n") +
                             LibraryLines() + QStringLiteral("\n\n") +
                             cat.Text("AboutForm", "LicencesDlg").arg(LicenceFolder());
        MessageDlgPos(text, TMsgDlgType::mtInformation, mbOK, -1, -1, this);
    });
    // OKBtn0 is the default button, so Enter closes the dialog with mrOk as well.
    OKBtn0 = new QPushButton(this);
    OKBtn0->setObjectName(QStringLiteral("OKBtn0"));
    OKBtn0->setGeometry(340, 260, 75, 25);
    OKBtn0->setText(QStringLiteral("OK")); // the designed caption; the catalogue has no key for it
    OKBtn0->setDefault(true);
    connect(OKBtn0, &QPushButton::clicked, this, [this] { done(mrOk); });
    // This must come after every label exists, because LoadTexts writes to each of them.
    LoadTexts();
}

void TAboutFrm::LoadTexts() {
    const TTextCatalogue cat = ProgramCatalogue();
    const char* s = "AboutForm";
    setWindowTitle(cat.Text(s, "AboutFormCpt"));
    MurmeloLbl->setText(LabelText(cat.Text(s, "MurmeloLbl")));
    VantrelLbl->setText(LabelText(cat.Text(s, "VantrelLbl")));
    StreetLbl->setText(LabelText(cat.Text(s, "StreetLbl")));
    CityLbl->setText(LabelText(cat.Text(s, "CityLbl")));
    const QString mail = cat.Text(s, "EMailLbl");
    // The same escaped address serves as both the mailto target and the visible text.
    EMailLbl->setText(QStringLiteral("<a href=\"mailto:%1\">%2</a>")
                          .arg(mail.toHtmlEscaped(), mail.toHtmlEscaped()));
    // The link target has its own key, apart from the visible text, and is kept in UrlLink.
    UrlLink = cat.Text(s, "URLLblLink");
    URLLbl->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                        .arg(UrlLink.toHtmlEscaped(), cat.Text(s, "URLLbl").toHtmlEscaped()));
    // The warning is stored as two keys and shown as one wrapped paragraph.
    WarningLbl->setText(DisplayText(cat.Text(s, "WarningLbl0") + cat.Text(s, "WarningLbl1")));
    // The "#" target is never opened; the activation lambda in the constructor shows the libraries
    // message whatever the target is.
    LibrariesLbl->setText(QStringLiteral("<a href=\"#\">%1</a>")
                              .arg(cat.Text(s, "LibrariesLbl").toHtmlEscaped()));
}
