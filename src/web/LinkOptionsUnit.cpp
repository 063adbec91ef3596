/*
 * Builds the end-of-play link dialog in code and keeps a working copy of its link options. The
 * owner sets the starting values with SetValues. Each showing reloads the controls from those
 * values through FormShow, and each control's change handler writes its field into Work. OK and
 * Cancel close the dialog with mrOk or mrCancel, and Escape and the close box take the Cancel path
 * through reject. The "Tell me more" button and the sign-up label hand the reseller pages to
 * Launcher::Open.
 */
#include "web/LinkOptionsUnit.h"

#include "platform/Dialogs.h"
#include "platform/Launcher.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Plain text format keeps characters such as "<" or "&" in the fixed wording from being read as
// markup.
QLabel* PlainLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Creates a child of type T under parent and names it, so each widget's object name matches the
// member it is stored in.
template <class T> T* Named(const QString& name, QWidget* parent) {
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}
} // namespace

TLinkOptionsForm::TLinkOptionsForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LinkOptionsForm"));
    // CustomizeWindowHint with only the title and close-button hints leaves out the minimise and
    // maximise buttons, and the fixed-size hint asks Windows for a frame that cannot be resized.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setWindowTitle(QStringLiteral("LinkOptionsForm"));

    auto* root = new QVBoxLayout(this);
    // With no top or side margins the heading band reaches the dialog's edges; only the buttons
    // keep 10 pixels below them.
    root->setContentsMargins(0, 0, 0, 10);
    root->setSpacing(8);
    // The dialog is exactly as large as its fixed texts need.
    root->setSizeConstraint(QLayout::SetFixedSize);

    // top panel
    auto* top = Named<QWidget>(QStringLiteral("TopPanel"), this);
    top->setAutoFillBackground(true);
    // The Base role gives the heading band the colour of text fields, which sets it apart from the
    // window colour.
    top->setBackgroundRole(QPalette::Base);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(12, 6, 12, 6);
    LMDLabel21 = PlainLabel(QStringLiteral("LMDLabel21"),
                            QStringLiteral("End of Play Linking Options"), top);
    QFont heading = LMDLabel21->font();
    heading.setBold(true);
    // Example: a 9-point font becomes 14.4 points.
    heading.setPointSizeF(heading.pointSizeF() * 1.6);
    LMDLabel21->setFont(heading);
    Logo = Named<QLabel>(QStringLiteral("Logo"), top);
    Logo->setFixedSize(53, 53);
    Logo->setScaledContents(true);
    topRow->addWidget(LMDLabel21, 1);
    topRow->addWidget(Logo);
    root->addWidget(top);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 0, 12, 0);
    body->setSpacing(10);

    // left: what the link is
    chanGroup = Named<QGroupBox>(QStringLiteral("chanGroup"), this);
    auto* left = new QVBoxLayout(chanGroup);
    LMDLabel12 = PlainLabel(
        QStringLiteral("LMDLabel12"),
        QStringList{
            QStringLiteral("At the end of playing your sound file, a link to our website is "
                           "shown. Here you can add your"),
            QStringLiteral("affiliate link to this area, and earn commissions from anyone who "
                           "clicks on this link and "),
            QStringLiteral("purchases our software."), QString(),
            QStringLiteral("Additionally, if you prefer, you can remove this link all together, "
                           "and no link to our website will be"),
            QStringLiteral("shown.")}
            .join(QChar('\n')),
        chanGroup);
    LMDLabel12->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TellMeMoreBtn = Named<QPushButton>(QStringLiteral("TellMeMoreBtn"), chanGroup);
    TellMeMoreBtn->setText(QStringLiteral("Tell me more..."));
    // Without auto-default, focusing this button would let it take Enter away from OK.
    TellMeMoreBtn->setAutoDefault(false);
    left->addWidget(LMDLabel12);
    // The stretch keeps the button at the bottom of the group however tall the right column makes
    // the row.
    left->addStretch(1);
    left->addWidget(TellMeMoreBtn, 0, Qt::AlignLeft);
    body->addWidget(chanGroup);

    // right: the reseller's link, and no link at all
    auto* right = new QVBoxLayout;
    LMDGroupBox1 = Named<QGroupBox>(QStringLiteral("LMDGroupBox1"), this);
    auto* g1 = new QVBoxLayout(LMDGroupBox1);
    auto* resellerRow = new QHBoxLayout;
    ResellerCheck = Named<QCheckBox>(QStringLiteral("ResellerCheck"), LMDGroupBox1);
    LMDLabel3 = PlainLabel(
        QStringLiteral("LMDLabel3"),
        QStringLiteral("I want to be a reseller and earn commision on referrals!"), LMDGroupBox1);
    resellerRow->addWidget(ResellerCheck);
    resellerRow->addWidget(LMDLabel3, 1);
    g1->addLayout(resellerRow);
    auto* signUpRow = new QHBoxLayout;
    // Zero spacing keeps the sign-up link and the text after it reading as one sentence.
    signUpRow->setSpacing(0);
    LMDSimpleLabel1 = PlainLabel(QStringLiteral("LMDSimpleLabel1"),
                                 QStringLiteral("Click Here to SIGN UP"), LMDGroupBox1);
    QFont link = LMDSimpleLabel1->font();
    link.setUnderline(true);
    LMDSimpleLabel1->setFont(link);
    QPalette linkPalette = LMDSimpleLabel1->palette();
    // Using the palette's Link colour for the text makes the label look like a hyperlink;
    // eventFilter handles its click.
    linkPalette.setColor(QPalette::WindowText, linkPalette.color(QPalette::Link));
    LMDSimpleLabel1->setPalette(linkPalette);
    LMDSimpleLabel1->setCursor(Qt::PointingHandCursor);
    LMDLabel2 =
        PlainLabel(QStringLiteral("LMDLabel2"),
                   QStringLiteral(", then enter your affiliate link below..."), LMDGroupBox1);
    signUpRow->addWidget(LMDSimpleLabel1);
    signUpRow->addWidget(LMDLabel2, 1);
    g1->addLayout(signUpRow);
    AffiliateEdit = Named<QLineEdit>(QStringLiteral("AffiliateEdit"), LMDGroupBox1);
    g1->addWidget(AffiliateEdit);
    LMDLabel1 = PlainLabel(QStringLiteral("LMDLabel1"),
                           QStringLiteral("Note: after your voice file plays, the link to our "
                                          "website\nwill now include your affiliate link!"),
                           LMDGroupBox1);
    g1->addWidget(LMDLabel1);
    right->addWidget(LMDGroupBox1);

    LMDGroupBox2 = Named<QGroupBox>(QStringLiteral("LMDGroupBox2"), this);
    auto* g2 = new QVBoxLayout(LMDGroupBox2);
    LinkCheck = Named<QCheckBox>(QStringLiteral("LinkCheck"), LMDGroupBox2);
    LinkCheck->setText(QStringLiteral("I don't want any link to your website!"));
    g2->addWidget(LinkCheck);
    right->addWidget(LMDGroupBox2);
    right->addStretch(1);
    body->addLayout(right);
    root->addLayout(body);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 0, 12, 0);
    buttons->addStretch(1);
    OKBtn = Named<QPushButton>(QStringLiteral("OKBtn"), this);
    OKBtn->setText(QStringLiteral("OK"));
    // As the default button, OK is pressed by Enter in the line edit or on a check box.
    OKBtn->setDefault(true);
    OKBtn->setMinimumWidth(80);
    CancelBtn = Named<QPushButton>(QStringLiteral("CancelBtn"), this);
    CancelBtn->setText(QStringLiteral("Cancel"));
    CancelBtn->setAutoDefault(false);
    CancelBtn->setMinimumWidth(80);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    root->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TLinkOptionsForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TLinkOptionsForm::CancelBtnClick);
    connect(TellMeMoreBtn, &QPushButton::clicked, this, &TLinkOptionsForm::TellMeMoreBtnClick);
    connect(AffiliateEdit, &QLineEdit::textChanged, this, &TLinkOptionsForm::AffiliateEditChange);
    connect(ResellerCheck, &QCheckBox::toggled, this, &TLinkOptionsForm::ResellerCheckChange);
    connect(LinkCheck, &QCheckBox::toggled, this, &TLinkOptionsForm::LinkCheckChange);
    // A label has no click signal, so this filter routes its mouse releases to eventFilter below.
    LMDSimpleLabel1->installEventFilter(this);

    // left column first, then the right one, then the buttons
    setTabOrder(TellMeMoreBtn, ResellerCheck);
    setTabOrder(ResellerCheck, AffiliateEdit);
    setTabOrder(AffiliateEdit, LinkCheck);
    setTabOrder(LinkCheck, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
}

void TLinkOptionsForm::FormCreate(const QPixmap& mainLogo) {
    Logo->setPixmap(mainLogo);
}

const char* const TLinkOptionsForm::kResellerInfoUrl = "http://www.murmelo.net/resellers/";
const char* const TLinkOptionsForm::kResellerSignUpUrl = "http://www.murmelo.net/resellers/signup/";

void TLinkOptionsForm::reject() {
    // Escape and the close box therefore end with mrCancel, the same result as the Cancel button,
    // instead of QDialog's own Rejected.
    CancelBtnClick();
}

void TLinkOptionsForm::showEvent(QShowEvent* e) {
    // The controls are filled before the base handler runs, so the dialog appears with the given
    // values already in place.
    FormShow();
    QDialog::showEvent(e);
}

void TLinkOptionsForm::SetValues(const TLinkOptions& values) {
    Given = values;
}

void TLinkOptionsForm::FormShow() {
    // each opening starts from the values given, whatever the last one left
    const TLinkOptions given = Given;
    AffiliateEdit->setText(given.Affiliate);
    ResellerCheck->setChecked(given.Reseller);
    LinkCheck->setChecked(given.RemoveLink);
    // The setters above fire the change handlers only for controls whose state actually changed.
    // This assignment makes Work equal the given values as a whole.
    Work = given;
}

void TLinkOptionsForm::AffiliateEditChange() {
    // Each handler copies its control's current state into Work, so after FormShow, Work follows
    // the controls while the dialog is open.
    Work.Affiliate = AffiliateEdit->text();
}

void TLinkOptionsForm::ResellerCheckChange() {
    Work.Reseller = ResellerCheck->isChecked();
}

void TLinkOptionsForm::LinkCheckChange() {
    Work.RemoveLink = LinkCheck->isChecked();
}

void TLinkOptionsForm::OKBtnClick() {
    // exec() returns mrOk, and Work keeps the edits for the owner to read through Values().
    done(mrOk);
}

void TLinkOptionsForm::CancelBtnClick() {
    // Given is left untouched, so the next opening starts again from the owner's values.
    done(mrCancel);
}

void TLinkOptionsForm::TellMeMoreBtnClick() {
    Launcher::Open(QString::fromLatin1(kResellerInfoUrl));
}

void TLinkOptionsForm::SignUpClick() {
    Launcher::Open(QString::fromLatin1(kResellerSignUpUrl));
}

bool TLinkOptionsForm::eventFilter(QObject* watched, QEvent* e) {
    // Only a left-button release on the sign-up label counts as a click. Returning true keeps the
    // label from handling it, and every other event goes on to the dialog's usual filtering.
    if (watched == LMDSimpleLabel1 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        SignUpClick();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}
