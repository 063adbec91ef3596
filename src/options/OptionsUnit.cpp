/*
 * A modal recording-options dialog with three pages (folders, recording format, upload account),
 * chosen by page buttons. Each page ends in the same footer of a profile combo, Save, Delete, OK
 * and Cancel, whose handlers take the page index. The caller hands in values by SetValues or
 * ValuesSource; every non-spontaneous showing refills all pages from them and lists stored
 * profiles once. The Dlg* fields track the recording choices, while the radios and the bit-rate
 * combo apply the sample-rate rule. OK checks both folders, merges the pages into a copy of Given,
 * keeps it in Result, emits ValuesAccepted and closes.
 */
#include "options/OptionsUnit.h"

#include "options/OptionsRules.h"
#include "platform/Art.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "ui/Texts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Catalogue section of this dialog's own texts; kStrings names the section shared with the main
// window and the wizard's upload page, and the text and strings lambdas in LoadTexts pick between
// the two.
const QString kSection = QStringLiteral("RecOptionsForm");
const QString kStrings = QStringLiteral("Strings");
constexpr const char* kWindow = "TOptionsForm";
constexpr QSize kHelpSize(20, 20);
constexpr int kMessageOffset = 100;
// Caption of entry 0 in every page's profile combo, which stands for the values handed to the
// dialog rather than a stored profile: Delete refuses this exact name and OK puts ProfileName back
// to it.
const QString kCurrentSettings = QStringLiteral("Current Settings");

// Plain-text format keeps catalogue texts from being taken as rich text, so any markup in them
// shows as typed.
QLabel* PlainLabel(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A help icon of fixed size with no text of its own; its help is the tooltip LoadTexts gives it.
QLabel* HelpPicture(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setPixmap(ArtPixmap(QStringLiteral("help"), kHelpSize, parent));
    l->setFixedSize(kHelpSize);
    return l;
}

QLineEdit* Edit(const QString& name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// Every widget made here is a child of parent, so Qt's parent ownership deletes it with the
// dialog; the object name lets it be found by name.
template <class T> T* Named(const QString& name, QWidget* parent) {
    auto* w = new T(parent);
    w->setObjectName(name);
    return w;
}
} // namespace

TOptionsForm::TOptionsForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("OptionsForm"));
    // CustomizeWindowHint drops the default title-bar buttons, so only the title and the close
    // button stay; the size itself is fixed further down.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // The caption is part of the design, not of the catalogue.
    setWindowTitle(QStringLiteral("Recording Options"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);
    root->setSpacing(6);

    // heading strip
    auto* strip = Named<QWidget>(QStringLiteral("HeadingPanel"), this);
    strip->setAutoFillBackground(true);
    strip->setBackgroundRole(QPalette::Base);
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(12, 6, 12, 6);
    OptionsLabel = PlainLabel(QStringLiteral("OptionsLabel"), strip);
    QFont heading = OptionsLabel->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.6);
    OptionsLabel->setFont(heading);
    Logo = Named<QLabel>(QStringLiteral("Logo"), strip);
    Logo->setPixmap(ArtPixmap(QStringLiteral("logo"), QSize(53, 53), this));
    Logo->setFixedSize(53, 53);
    stripRow->addWidget(OptionsLabel, 1);
    stripRow->addWidget(Logo);
    root->addWidget(strip);

    // button bar: three page buttons, of which exactly one is down
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 0, 12, 0);
    PageButtons = new QButtonGroup(this);
    PageButtons->setExclusive(true);
    // Each page button's id in the exclusive group is its page index, which ShowPage relies on
    // when it checks PageButtons->button(page).
    const auto pageButton = [&](const QString& name, int id) {
        auto* b = Named<QToolButton>(name, this);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::StrongFocus);
        b->setMinimumWidth(90);
        PageButtons->addButton(b, id);
        bar->addWidget(b);
        return b;
    };
    FoldersBtn = pageButton(QStringLiteral("FoldersBtn"), FoldersPage);
    RecordingBtn = pageButton(QStringLiteral("RecordingBtn"), RecordingPage);
    FTPBtn = pageButton(QStringLiteral("FTPBtn"), FtpPage);
    bar->addStretch(1);
    ResetBtn = Named<QPushButton>(QStringLiteral("ResetBtn"), this);
    // Push buttons in a dialog become the default when focused; turning that off keeps Enter on
    // the page's OK button.
    ResetBtn->setAutoDefault(false);
    ImgHelp11 = HelpPicture(QStringLiteral("ImgHelp11"), this);
    bar->addWidget(ResetBtn);
    bar->addWidget(ImgHelp11);
    root->addLayout(bar);

    // page control without tabs: the page buttons choose the page
    PageControl = Named<QStackedWidget>(QStringLiteral("PageControl"), this);
    // The pages are built before any connect below, because the connections use widgets the
    // builders create: bitRateCombo, the radios and the footer arrays.
    Step0 = BuildFoldersPage();
    Step1 = BuildRecordingPage();
    Step2 = BuildFtpPage();
    PageControl->addWidget(Step0);
    PageControl->addWidget(Step1);
    PageControl->addWidget(Step2);
    root->addWidget(PageControl, 1);

    connect(FoldersBtn, &QToolButton::clicked, this, &TOptionsForm::FoldersBtnClick);
    connect(RecordingBtn, &QToolButton::clicked, this, &TOptionsForm::RecordingBtnClick);
    connect(FTPBtn, &QToolButton::clicked, this, &TOptionsForm::FTPBtnClick);
    connect(ResetBtn, &QPushButton::clicked, this, &TOptionsForm::ResetBtnClick);
    // Only the user picks a bit rate; selecting an entry by code runs no rule.
    connect(bitRateCombo, &QComboBox::activated, this, &TOptionsForm::bitRateComboChange);
    // A radio runs its rule whenever it becomes checked, by the user or by code.
    const auto onChecked = [this](QRadioButton* radio, void (TOptionsForm::*handler)()) {
        // toggled fires both for the radio being checked and for the one losing its check; only
        // the first runs its handler, so one change runs one rule.
        connect(radio, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                (this->*handler)();
        });
    };
    onChecked(hz44100radio, &TOptionsForm::hz44100radioClick);
    onChecked(hz22050Radio, &TOptionsForm::hz22050RadioClick);
    onChecked(hz11025Radio, &TOptionsForm::hz11025RadioClick);
    onChecked(chan1Radio, &TOptionsForm::chan1RadioClick);
    onChecked(Chan2Radio, &TOptionsForm::Chan2RadioClick);
    connect(DefaultsBtn1, &QPushButton::clicked, this, &TOptionsForm::DefaultsBtn1Click);
    connect(MP3Btn0, &QPushButton::clicked, this, &TOptionsForm::MP3Btn0Click);
    connect(ZEPBtn0, &QPushButton::clicked, this, &TOptionsForm::ZEPBtn0Click);
    // The three pages have identical footers; OK and Cancel share one handler each, while the
    // others carry the page index i.
    for (int i = 0; i < 3; ++i) {
        connect(OKBtn[i], &QPushButton::clicked, this, &TOptionsForm::OKBtn1Click);
        connect(CancelBtn[i], &QPushButton::clicked, this, &TOptionsForm::CancelBtn1Click);
        connect(SaveBtn[i], &QPushButton::clicked, this, [this, i] { SaveBtn0Click(i); });
        connect(DeleteBtn[i], &QPushButton::clicked, this, [this, i] { DeleteBtn0Click(i); });
        QComboBox* combo = SettingsCombo[i];
        // activated means the user picked a listed entry, so its index is remembered and later
        // lookups go by position.
        connect(combo, &QComboBox::activated, this, [this, i](int index) {
            SelectedEntry[i] = index;
            SettingsCombo0Change(i);
        });
        // lineEdit() exists because AddPageFooter made the combo editable. Typed text is no entry,
        // so -1 makes SettingsCombo0Change and Delete look the name up instead.
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, i] {
            SelectedEntry[i] = -1;
            SettingsCombo0Change(i);
        });
    }

    setTabOrder(FoldersBtn, RecordingBtn);
    setTabOrder(RecordingBtn, FTPBtn);
    setTabOrder(FTPBtn, ResetBtn);

    setFixedSize(660, 400);

    // The name Save would use until a combo change or a page switch replaces it.
    ProfileName = QStringLiteral("Current Settings");
    // False makes the first showing read the stored profile names into the combos.
    ProfilesListed = false;
    // Texts come after building, as LoadTexts writes into the widgets the pages created.
    LoadTexts();
    // Until the wizard picks a page, the dialog opens on the recording page
    // under the heading of the whole dialog.
    PageControl->setCurrentWidget(Step1);
    RecordingBtn->setChecked(true);
    OKBtn[RecordingPage]->setDefault(true);
}

QWidget* TOptionsForm::BuildFoldersPage() {
    auto* page = Named<QWidget>(QStringLiteral("Step0"), this);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(12, 6, 12, 0);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    MP3FolderLbl = PlainLabel(QStringLiteral("MP3FolderLbl"), page);
    MP3Edit = Edit(QStringLiteral("MP3Edit"), page);
    MP3Btn0 = Named<QPushButton>(QStringLiteral("MP3Btn0"), page);
    MP3Btn0->setText(QStringLiteral("..."));
    MP3Btn0->setAutoDefault(false);
    MP3Btn0->setFixedWidth(32);
    imgHelp9 = HelpPicture(QStringLiteral("imgHelp9"), page);
    GenFilesFolderLbl = PlainLabel(QStringLiteral("GenFilesFolderLbl"), page);
    ZEPEdit = Edit(QStringLiteral("ZEPEdit"), page);
    ZEPBtn0 = Named<QPushButton>(QStringLiteral("ZEPBtn0"), page);
    ZEPBtn0->setText(QStringLiteral("..."));
    ZEPBtn0->setAutoDefault(false);
    ZEPBtn0->setFixedWidth(32);
    imgHelp10 = HelpPicture(QStringLiteral("imgHelp10"), page);
    grid->addWidget(MP3FolderLbl, 0, 0, 1, 3);
    grid->addWidget(MP3Edit, 1, 0);
    grid->addWidget(MP3Btn0, 1, 1);
    grid->addWidget(imgHelp9, 1, 2);
    grid->addWidget(GenFilesFolderLbl, 2, 0, 1, 3);
    grid->addWidget(ZEPEdit, 3, 0);
    grid->addWidget(ZEPBtn0, 3, 1);
    grid->addWidget(imgHelp10, 3, 2);
    grid->setColumnStretch(0, 1);
    v->addLayout(grid);
    LMDLabel1 = PlainLabel(QStringLiteral("LMDLabel1"), page);
    LMDLabel1->setWordWrap(true);
    v->addSpacing(8);
    v->addWidget(LMDLabel1);
    AddPageFooter(page, v, FoldersPage);
    return page;
}

QWidget* TOptionsForm::BuildRecordingPage() {
    auto* page = Named<QWidget>(QStringLiteral("Step1"), this);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(12, 6, 12, 0);

    auto* rateRow = new QHBoxLayout;
    BitRateLbl = PlainLabel(QStringLiteral("BitRateLbl"), page);
    bitRateCombo = Named<QComboBox>(QStringLiteral("bitRateCombo"), page);
    // a fixed list: only these rates can be chosen
    bitRateCombo->setEditable(false);
    // Kept as text; ShowBitRate and bitRateComboChange convert between these entries and kbit/s
    // numbers.
    bitRateCombo->addItems({"8", "16", "24", "32", "40", "48", "56", "64", "80", "96", "112", "128",
                            "160", "192", "224", "256", "320"});
    bitRateCombo->setCurrentIndex(-1); // nothing chosen until values are loaded
    bitRateCombo->setMinimumWidth(90);
    rateRow->addWidget(BitRateLbl);
    rateRow->addWidget(bitRateCombo);
    rateRow->addStretch(1);
    v->addLayout(rateRow);

    auto* groups = new QHBoxLayout;
    ChannelGrp = Named<QGroupBox>(QStringLiteral("ChannelGrp"), page);
    auto* cv = new QVBoxLayout(ChannelGrp);
    chan1Radio = Named<QRadioButton>(QStringLiteral("chan1Radio"), ChannelGrp);
    Chan2Radio = Named<QRadioButton>(QStringLiteral("Chan2Radio"), ChannelGrp);
    cv->addWidget(chan1Radio);
    cv->addWidget(Chan2Radio);
    cv->addStretch(1);
    SamRateGrp = Named<QGroupBox>(QStringLiteral("SamRateGrp"), page);
    auto* sv = new QVBoxLayout(SamRateGrp);
    hz44100radio = Named<QRadioButton>(QStringLiteral("hz44100radio"), SamRateGrp);
    hz22050Radio = Named<QRadioButton>(QStringLiteral("hz22050Radio"), SamRateGrp);
    hz11025Radio = Named<QRadioButton>(QStringLiteral("hz11025Radio"), SamRateGrp);
    hz44100radio->setText(QStringLiteral("44100"));
    hz22050Radio->setText(QStringLiteral("22050"));
    hz11025Radio->setText(QStringLiteral("11025"));
    sv->addWidget(hz44100radio);
    sv->addWidget(hz22050Radio);
    sv->addWidget(hz11025Radio);
    groups->addWidget(ChannelGrp, 1);
    groups->addWidget(SamRateGrp, 1);
    v->addLayout(groups);

    auto* defaultsRow = new QHBoxLayout;
    DefaultsBtn1 = Named<QPushButton>(QStringLiteral("DefaultsBtn1"), page);
    DefaultsBtn1->setAutoDefault(false);
    defaultsRow->addStretch(1);
    defaultsRow->addWidget(DefaultsBtn1);
    v->addLayout(defaultsRow);
    AddPageFooter(page, v, RecordingPage);
    return page;
}

QWidget* TOptionsForm::BuildFtpPage() {
    auto* page = Named<QWidget>(QStringLiteral("Step2"), this);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(12, 6, 12, 0);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // Fills one grid row: label in column 0, an optional prefix label in column 1, the edit in
    // column 2 and its help icon in column 3; the pointer references store the new widgets in the
    // members passed.
    const auto row = [&](int r, QLabel*& label, const QString& labelName, QLabel** prefix,
                         const QString& prefixName, QLineEdit*& edit, const QString& editName,
                         QLabel*& help, const QString& helpName) {
        label = PlainLabel(labelName, page);
        edit = Edit(editName, page);
        help = HelpPicture(helpName, page);
        grid->addWidget(label, r, 0);
        if (prefix) {
            *prefix = PlainLabel(prefixName, page);
            grid->addWidget(*prefix, r, 1);
        }
        grid->addWidget(edit, r, 2);
        grid->addWidget(help, r, 3);
    };
    row(0, Label4, QStringLiteral("Label4"), &FTPLabel, QStringLiteral("FTPLabel"), FTPEdit,
        QStringLiteral("FTPEdit"), imgHelp4, QStringLiteral("imgHelp4"));
    row(1, LMDLabel24, QStringLiteral("LMDLabel24"), nullptr, {}, UserEdit,
        QStringLiteral("UserEdit"), imgHelp5, QStringLiteral("imgHelp5"));
    row(2, PassLabel, QStringLiteral("PassLabel"), nullptr, {}, PassEdit,
        QStringLiteral("PassEdit"), imgHelp6, QStringLiteral("imgHelp6"));
    row(3, Label7, QStringLiteral("Label7"), nullptr, {}, FolderEdit, QStringLiteral("FolderEdit"),
        imgHelp7, QStringLiteral("imgHelp7"));
    row(4, Label8, QStringLiteral("Label8"), &HTTPLabel, QStringLiteral("HTTPLabel"), URLEdit,
        QStringLiteral("URLEdit"), imgHelp8, QStringLiteral("imgHelp8"));
    PassEdit->setEchoMode(QLineEdit::Password);
    PassiveCheck = new QCheckBox(page);
    PassiveCheck->setObjectName(QStringLiteral("PassiveCheck"));
    grid->addWidget(PassiveCheck, 5, 2, 1, 2);
    TlsCheck = new QCheckBox(page);
    TlsCheck->setObjectName(QStringLiteral("TlsCheck"));
    grid->addWidget(TlsCheck, 6, 2, 1, 2);
    SftpCheck = new QCheckBox(page);
    SftpCheck->setObjectName(QStringLiteral("SftpCheck"));
    grid->addWidget(SftpCheck, 7, 2, 1, 2);
    // FTP's own choices mean nothing over SSH
    connect(SftpCheck, &QCheckBox::toggled, this, [this](bool sftp) {
        // Passive mode and TLS are greyed out while SFTP is ticked; their ticks are kept and still
        // go into FtpPageAccount.
        PassiveCheck->setEnabled(!sftp);
        TlsCheck->setEnabled(!sftp);
        ShowSiteScheme();
    });
    grid->setColumnStretch(2, 1);
    v->addLayout(grid);
    AddPageFooter(page, v, FtpPage);
    return page;
}

// FtpScheme and SftpScheme are only filled by LoadTexts, so this shows the prefix for the tick
// state at the moment it is called.
void TOptionsForm::ShowSiteScheme() {
    FTPLabel->setText(SftpCheck->isChecked() ? SftpScheme : FtpScheme);
}

// index is both the suffix of the object names and the slot in the footer arrays, so it must be 0,
// 1 or 2 as the page enum gives. The stretch added first pushes the footer to the page's bottom.
void TOptionsForm::AddPageFooter(QWidget* page, QVBoxLayout* layout, int index) {
    layout->addStretch(1);
    const QString n = QString::number(index);
    auto* group = Named<QGroupBox>(QStringLiteral("SettingsGroup") + n, page);
    auto* g = new QHBoxLayout(group);
    g->setContentsMargins(8, 6, 8, 6);
    SettingsGroup[index] = group;
    SettingsLbl[index] = PlainLabel(QStringLiteral("SettingsLbl") + n, group);
    SettingsCombo[index] = Named<QComboBox>(QStringLiteral("SettingsCombo") + n, group);
    // editable: typing a new name is how a profile gets its name
    SettingsCombo[index]->setEditable(true);
    // Enter in the box adds nothing; entries only appear through ListProfiles or through
    // SaveBtn0Click after a successful write.
    SettingsCombo[index]->setInsertPolicy(QComboBox::NoInsert);
    // what is typed stays as typed: it is the name Save will use
    SettingsCombo[index]->setCompleter(nullptr);
    SettingsCombo[index]->addItem(QStringLiteral("Current Settings"));
    SettingsCombo[index]->setMinimumWidth(160);
    SaveBtn[index] = Named<QPushButton>(QStringLiteral("SaveBtn") + n, group);
    DeleteBtn[index] = Named<QPushButton>(QStringLiteral("DeleteBtn") + n, group);
    SaveBtn[index]->setAutoDefault(false);
    DeleteBtn[index]->setAutoDefault(false);
    g->addWidget(SettingsLbl[index]);
    g->addWidget(SettingsCombo[index], 1);
    g->addWidget(SaveBtn[index]);
    g->addWidget(DeleteBtn[index]);

    OKBtn[index] = Named<QPushButton>(QStringLiteral("OKBtn") + n, page);
    CancelBtn[index] = Named<QPushButton>(QStringLiteral("CancelBtn") + n, page);
    OKBtn[index]->setMinimumWidth(80);
    CancelBtn[index]->setMinimumWidth(80);

    auto* footer = new QHBoxLayout;
    footer->addWidget(group, 1);
    footer->addSpacing(12);
    footer->addWidget(OKBtn[index], 0, Qt::AlignBottom);
    footer->addWidget(CancelBtn[index], 0, Qt::AlignBottom);
    layout->addLayout(footer);
}

void TOptionsForm::LoadTexts() {
    const TTextCatalogue cat = ProgramCatalogue();
    // text reads this dialog's section and strings the shared one; both pass kWindow as the third
    // argument.
    const auto text = [&cat](const char* key) {
        return cat.Text(kSection, QLatin1String(key), kWindow);
    };
    const auto strings = [&cat](const char* key) {
        return cat.Text(kStrings, QLatin1String(key), kWindow);
    };

    OptionsLabel->setText(LabelText(text("RecOptionsLbl")));
    FoldersBtn->setText(text("FoldersBtn"));
    // RecordingBtn has no key of its own: its caption is fixed.
    RecordingBtn->setText(QStringLiteral("Recording"));
    FTPBtn->setText(text("FTPBtn"));
    ResetBtn->setText(text("ResetBtn"));
    const QString save = text("SaveBtn"), del = text("DeleteBtn"), cancel = text("CancelBtn"),
                  ok = text("OKBtn"), settings = LabelText(text("SettingsLbl"));
    for (int i = 0; i < 3; ++i) {
        SaveBtn[i]->setText(save);
        DeleteBtn[i]->setText(del);
        CancelBtn[i]->setText(cancel);
        OKBtn[i]->setText(ok);
        SettingsLbl[i]->setText(settings);
    }
    MP3FolderLbl->setText(LabelText(text("MP3FolderLbl")));
    GenFilesFolderLbl->setText(LabelText(text("GenFilesFolderLbl")));
    // The comment text is stored under two keys and joined with nothing between them.
    LMDLabel1->setText(LabelText(text("AreaCommentLbl0") + text("AreaCommentLbl1")));
    PassiveCheck->setText(text("PassiveCheck"));
    PassiveCheck->setToolTip(DisplayText(text("PassiveCheckHint")));
    TlsCheck->setText(text("TlsCheck"));
    TlsCheck->setToolTip(DisplayText(text("TlsCheckHint")));
    SftpCheck->setText(text("SftpCheck"));
    SftpCheck->setToolTip(DisplayText(text("SftpCheckHint")));
    imgHelp9->setToolTip(DisplayText(text("MP3FilesimgHelpHint")));
    imgHelp10->setToolTip(DisplayText(text("GenFilesimgHelpHint")));
    // The second paragraph of this hint lives with the main window's texts.
    ImgHelp11->setToolTip(
        DisplayText(JoinCR({text("ResetAllimgHelpHint0"), strings("ResetAllimgHelpHint1")}, 2)));
    BitRateLbl->setText(LabelText(text("BitRateLbl")));
    ChannelGrp->setTitle(text("ChannelGrp"));
    chan1Radio->setText(text("MonoRadGrp"));
    Chan2Radio->setText(text("StereoRadGrp"));
    SamRateGrp->setTitle(text("SamRateGrp"));
    DefaultsBtn1->setText(text("DefBtn"));
    imgHelp5->setToolTip(DisplayText(text("UserNameimgHelpHint")));
    imgHelp6->setToolTip(DisplayText(text("PasswimgHelpHint")));

    // The FTP page repeats the wording of the wizard's upload page.
    FtpScheme = LabelText(strings("Step4FTPLbl"));
    SftpScheme = LabelText(strings("Step4SFTPLbl"));
    // The SFTP box's toggled handler only runs on a change, so the prefix label is set here for
    // the state the box has now.
    ShowSiteScheme();
    HTTPLabel->setText(LabelText(strings("Step4HTTPLbl")));
    Label4->setText(LabelText(strings("Step4FtpSiteNameLbl")));
    LMDLabel24->setText(LabelText(strings("Step4UserNameLbl")));
    PassLabel->setText(LabelText(strings("Step4PasswLbl")));
    Label7->setText(LabelText(strings("Step4FolderLbl")));
    Label8->setText(LabelText(strings("Step4UrlLbl")));
    imgHelp4->setToolTip(DisplayText(JoinCR(
        {strings("Step4FtpSiteNameimgHelpHint0"), strings("Step4FtpSiteNameimgHelpHint1")}, 2)));
    imgHelp7->setToolTip(
        DisplayText(JoinCR({strings("Step4FolderimgHelpHint0"), strings("Step4FolderimgHelpHint1"),
                            strings("Step4FolderimgHelpHint2")},
                           2)));
    imgHelp8->setToolTip(DisplayText(strings("Step4UrlimgHelpHint")));

    Messages.ErrorInvalidMp3PathDlg = text("ErrorInvalidMp3PathDlg");
    Messages.ErrorInvalidGenFilesPathDlg = text("ErrorInvalidGenFilesPathDlg");
    Messages.ChangePathDlg.clear();
    // ChangePathDlg0 to ChangePathDlg7 are joined in order into one message text.
    for (int i = 0; i < 8; ++i)
        Messages.ChangePathDlg +=
            cat.Text(kSection, QStringLiteral("ChangePathDlg%1").arg(i), kWindow);
    Messages.SelMp3FolderDlg = text("SelMp3FolderDlg");
    Messages.SelGenFilesFolderDlg = text("SelGenFilesFolderDlg");
    Messages.FoldersDlg = text("FoldersDlg");
    Messages.RecOptionsDlg = text("RecOptionsDlg");
    Messages.FTPOptionsDlg = text("FTPOptionsDlg");
    Messages.ErrorMustEnterNameDlg = text("ErrorMustEnterNameDlg");
    Messages.ErrorCannotDelNameDlg = text("ErrorCannotDelNameDlg");
    Messages.ErrorSettingsNotSavedDlg = text("ErrorSettingsNotSavedDlg");
}

// Switching page also makes that page's combo text the name Save will use, since Save reads
// ProfileName and not the combo of its own page.
void TOptionsForm::ShowPage(Page page, const QString& heading) {
    PageControl->setCurrentIndex(page);
    PageButtons->button(page)->setChecked(true);
    ProfileName = SettingsCombo[page]->currentText();
    OptionsLabel->setText(LabelText(heading));
    // Enter answers the OK button of the page in sight.
    OKBtn[page]->setDefault(true);
}

void TOptionsForm::FoldersBtnClick() {
    ShowPage(FoldersPage, Messages.FoldersDlg);
}
void TOptionsForm::RecordingBtnClick() {
    ShowPage(RecordingPage, Messages.RecOptionsDlg);
}
void TOptionsForm::FTPBtnClick() {
    ShowPage(FtpPage, Messages.FTPOptionsDlg);
}

// Escape and the window's close button come here, so they end the dialog the same way as Cancel.
void TOptionsForm::reject() {
    CancelBtn1Click();
}

// --- showing and loading ----------------------------------------------------

// The FTP account's way between the wizard's accounts and the FTP page; a
// new account value is added here and in the two functions below.
namespace {
// The braces follow TFtpAccount's member order, which SetOwnAccount spells out: Host, User, Pass,
// Folder, Url, Passive, Tls, Sftp.
TFtpAccount OwnAccount(const TUploadAccounts& s) {
    return {s.FtpHost, s.FtpUser,    s.FtpPass, s.FtpFolder,
            s.FtpUrl,  s.FtpPassive, s.FtpTls,  s.FtpSftp};
}

void SetOwnAccount(TUploadAccounts& s, const TFtpAccount& a) {
    s.FtpHost = a.Host;
    s.FtpUser = a.User;
    s.FtpPass = a.Pass;
    s.FtpFolder = a.Folder;
    s.FtpUrl = a.Url;
    s.FtpPassive = a.Passive;
    s.FtpTls = a.Tls;
    s.FtpSftp = a.Sftp;
}
} // namespace

void TOptionsForm::showEvent(QShowEvent* e) {
    // A window coming back from the task bar is no new showing.
    if (!e->spontaneous())
        FormShow();
    QDialog::showEvent(e);
}

// Only stored for the next showing; when ValuesSource is set, FormShow replaces these values with
// its result anyway.
void TOptionsForm::SetValues(const TOptionsValues& values) {
    Given = values;
}

// Order matters. Given is refreshed first, then every combo goes back to entry 0 by code, which
// emits no activated and so loads nothing, and then all pages are filled from Given. Stored names
// are added only on the first showing; later showings keep the lists as they are.
void TOptionsForm::FormShow() {
    if (ValuesSource)
        Given = ValuesSource();
    for (int i = 0; i < 3; ++i)
        SelectSetting(i, 0);
    // ProfileName is the entry-0 text here, which ListProfiles compares the stored names against.
    ProfileName = SettingsCombo[FoldersPage]->currentText();
    GetCurrentSettings();
    if (!ProfilesListed)
        ListProfiles();
}

void TOptionsForm::GetCurrentSettings() {
    const TRecordingFormat& f = Given.Format;
    LoadFormat(f.SampleRate, f.SampleBits, f.Channels, f.BitRate);
    SetFtpPageAccount(OwnAccount(Given.Accounts));
    MP3Edit->setText(Given.Folders.Mp3Folder);
    ZEPEdit->setText(Given.Folders.GenFolder);
}

// One profile refills all three pages, whichever page it was stored for. A profile carries no
// sample size, so the one in Given is kept.
void TOptionsForm::GetRegistrySettings(const QString& name, int page) {
    const TProfileValues v = TProfileStore().Read(page, name, Defaults());
    LoadFormat(v.SampleRate, Given.Format.SampleBits, v.Channels, v.BitRate);
    SetFtpPageAccount(v.Ftp);
    MP3Edit->setText(v.Mp3Path);
    ZEPEdit->setText(v.GenPath);
}

// The bit rate comes last: a sample-rate radio's rule may change it on the
// way, and the loaded value must win.
void TOptionsForm::LoadFormat(int sampleRate, int sampleBits, int channels, int bitRate) {
    // Example: with DlgBitRate 24 and 22050 Hz showing, loading 44100 Hz at 16 kbit/s checks the
    // 44100 radio, whose rule raises DlgBitRate to 32 and shows 32; the last two steps then put
    // back 16. When the radio is already checked no signal comes and no rule runs.
    DlgSampleRate = sampleRate;
    ShowSampleRate(sampleRate);
    DlgSampleBits = sampleBits;
    DlgChannels = channels;
    ShowChannels(channels);
    DlgBitRate = bitRate;
    ShowBitRate(bitRate);
}

namespace {
// Checks one radio of a group, or none when `radio` is null.
void CheckOnly(std::initializer_list<QRadioButton*> group, QRadioButton* radio) {
    // A value with no radio, such as 48000 Hz or three channels, leaves the whole group unchecked
    // while the Dlg field still holds the number.
    if (radio) {
        radio->setChecked(true);
        return;
    }
    for (QRadioButton* r : group) {
        // an exclusive radio cannot be unchecked directly
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
}
} // namespace

void TOptionsForm::ShowSampleRate(int hz) {
    QRadioButton* r = hz == 11025   ? hz11025Radio
                      : hz == 22050 ? hz22050Radio
                      : hz == 44100 ? hz44100radio
                                    : nullptr;
    CheckOnly({hz11025Radio, hz22050Radio, hz44100radio}, r);
}

void TOptionsForm::ShowChannels(int channels) {
    QRadioButton* r = channels == 1 ? chan1Radio : channels == 2 ? Chan2Radio : nullptr;
    CheckOnly({chan1Radio, Chan2Radio}, r);
}

void TOptionsForm::ShowBitRate(int kbps) {
    // findText gives -1 for a rate not in the list, say 100, and that clears the shown selection;
    // DlgBitRate keeps the number.
    bitRateCombo->setCurrentIndex(bitRateCombo->findText(QString::number(kbps)));
}

// --- recording format -------------------------------------------------------

void TOptionsForm::bitRateComboChange() {
    // Only the user's pick comes here, from activated or from DefaultsBtn1Click; an empty
    // selection fails toInt and changes nothing.
    bool ok = false;
    const int v = bitRateCombo->currentText().toInt(&ok);
    if (!ok)
        return;
    DlgBitRate = v;
    // Example: picking 16 while 44100 Hz is set checks the 11025 radio, whose handler sets
    // DlgSampleRate to 11025; the bit rate stays 16.
    if (OptionsRules::BitRateNeedsLowSampleRate(v) && DlgSampleRate != OptionsRules::kLowRateHz) {
        // setChecked on a radio that is already checked emits no toggled, so its handler is called
        // directly to bring DlgSampleRate to 11025 all the same.
        if (hz11025Radio->isChecked())
            hz11025RadioClick();
        else
            hz11025Radio->setChecked(true);
    }
}

namespace {
constexpr int kHighRates[] = {44100, 22050};
}

void TOptionsForm::hz44100radioClick() {
    DlgSampleRate = kHighRates[0];
    // Example: at 44100 Hz a bit rate of 8, 16 or 24 becomes 32 and the combo shows it; 64 stays
    // as it is, and then the combo is not touched.
    const int kbps = OptionsRules::BitRateForSampleRate(DlgSampleRate, DlgBitRate);
    if (kbps != DlgBitRate) {
        DlgBitRate = kbps;
        ShowBitRate(kbps);
    }
}

void TOptionsForm::hz22050RadioClick() {
    DlgSampleRate = kHighRates[1];
    // Same rule as at 44100 Hz: anything below 32 kbit/s is raised to 32.
    const int kbps = OptionsRules::BitRateForSampleRate(DlgSampleRate, DlgBitRate);
    if (kbps != DlgBitRate) {
        DlgBitRate = kbps;
        ShowBitRate(kbps);
    }
}

void TOptionsForm::hz11025RadioClick() {
    // 11025 Hz allows every bit rate, so the rate is left alone.
    DlgSampleRate = OptionsRules::kLowRateHz;
}

void TOptionsForm::chan1RadioClick() {
    DlgChannels = 1;
}

void TOptionsForm::Chan2RadioClick() {
    DlgChannels = 2;
}

TProfileDefaults TOptionsForm::Defaults() const {
    const TRecordingFormat& f = Given.Format;
    // The default fields of the given format, not the current ones.
    return {f.DefSampleRate, f.DefChannels, f.DefBitRate};
}

void TOptionsForm::DefaultsBtn1Click() {
    const TProfileDefaults d = Defaults();
    // The sample size is always reset to 16 here.
    LoadFormat(d.SampleRate, 16, d.Channels, d.BitRate);
    // as if the user had picked the default bit rate
    if (bitRateCombo->currentIndex() >= 0)
        bitRateComboChange();
}

// --- folders ----------------------------------------------------------------

void TOptionsForm::BrowseFolder(QLineEdit* edit, const QString& title) {
    // The folder dialog starts at the box's folder when that exists, else at the program's folder;
    // an empty result, as from cancelling, leaves the box unchanged.
    QString initial = edit->text();
    if (initial.isEmpty() || !QFileInfo(initial).isDir())
        initial = ProgramFolder();
    const QString chosen = BrowseFolderDialog(this, {title, initial});
    if (!chosen.isEmpty())
        edit->setText(QDir::toNativeSeparators(chosen));
}

void TOptionsForm::MP3Btn0Click() {
    BrowseFolder(MP3Edit, Messages.SelMp3FolderDlg);
}

void TOptionsForm::ZEPBtn0Click() {
    BrowseFolder(ZEPEdit, Messages.SelGenFilesFolderDlg);
}

void TOptionsForm::ShowError(const QString& text) {
    // Error boxes are placed by StandardMessagePos from this dialog and kMessageOffset.
    const QPoint p = StandardMessagePos(this, kMessageOffset);
    MessageDlgPos(text, TMsgDlgType::mtError, mbOK, p.x(), p.y());
}

// --- OK, Cancel, Reset ------------------------------------------------------

TFtpAccount TOptionsForm::FtpPageAccount() const {
    // Passive and TLS are read even while the SFTP tick disables them.
    return {FTPEdit->text(),    UserEdit->text(), PassEdit->text(),
            FolderEdit->text(), URLEdit->text(),  PassiveCheck->isChecked(),
            TlsCheck->isChecked(), SftpCheck->isChecked()};
}

void TOptionsForm::SetFtpPageAccount(const TFtpAccount& a) {
    FTPEdit->setText(a.Host);
    UserEdit->setText(a.User);
    PassEdit->setText(a.Pass);
    FolderEdit->setText(a.Folder);
    URLEdit->setText(a.Url);
    // Setting SftpCheck may fire its toggled handler, which updates the other two boxes' enabled
    // state and the site prefix.
    PassiveCheck->setChecked(a.Passive);
    TlsCheck->setChecked(a.Tls);
    SftpCheck->setChecked(a.Sftp);
}

// One handler serves the OK button of all three pages. Nothing is written to Result or emitted
// until both folders pass.
void TOptionsForm::OKBtn1Click() {
    // Both folders are checked before anything is applied.
    const QString mp3 = OptionsRules::FolderWithSeparator(MP3Edit->text());
    if (!OptionsRules::FolderUsable(mp3)) {
        ShowError(Messages.ErrorInvalidMp3PathDlg);
        return;
    }
    const QString gen = OptionsRules::FolderWithSeparator(ZEPEdit->text());
    if (!OptionsRules::FolderUsable(gen)) {
        ShowError(Messages.ErrorInvalidGenFilesPathDlg);
        return;
    }
    // Starting from a copy of Given keeps every field the pages do not show as it was.
    TOptionsValues v = Given;
    SetOwnAccount(v.Accounts, FtpPageAccount());
    // The folders are stored with their separator appended, not as typed.
    v.Folders.Mp3Folder = mp3;
    v.Folders.GenFolder = gen;
    v.Format.SampleRate = DlgSampleRate;
    v.Format.SampleBits = DlgSampleBits;
    v.Format.BitRate = DlgBitRate;
    v.Format.Channels = DlgChannels;
    Result = v;
    ProfileName = kCurrentSettings;
    // Listeners get the values before done() ends the modal loop.
    emit ValuesAccepted(v);
    done(mrOk);
}

void TOptionsForm::CancelBtn1Click() {
    done(mrCancel);
}

// Only signals; the pages and the profile lists stay as they are.
void TOptionsForm::ResetBtnClick() {
    emit AlertsReset();
}

// --- named profiles ---------------------------------------------------------

void TOptionsForm::SelectSetting(int page, int index) {
    // The index is read back from the combo, so SelectedEntry holds what the combo actually shows.
    SettingsCombo[page]->setCurrentIndex(index);
    SelectedEntry[page] = SettingsCombo[page]->currentIndex();
}

// Each page's stored names are appended after entry 0, and a page with none keeps its one entry.
// The first entry of each page is then selected by code, which loads nothing.
void TOptionsForm::ListProfiles() {
    const TProfileStore store;
    for (int page = 0; page < 3; ++page) {
        const QStringList names = store.Names(page);
        if (names.isEmpty())
            continue;
        QComboBox* combo = SettingsCombo[page];
        // A profile saved under the first entry's own name takes its place.
        if (names.contains(ProfileName, Qt::CaseInsensitive))
            combo->clear();
        combo->addItems(names);
        SelectSetting(page, 0);
    }
    ProfilesListed = true;
}

// The page index goes to the store separately; sample size is not part of a profile.
TProfileValues TOptionsForm::DialogValues() const {
    TProfileValues v;
    v.SampleRate = DlgSampleRate;
    v.Channels = DlgChannels;
    v.BitRate = DlgBitRate;
    v.Ftp = FtpPageAccount();
    v.Mp3Path = MP3Edit->text();
    v.GenPath = ZEPEdit->text();
    return v;
}

namespace {
// Names match without regard to case, as the store's keys do.
int EntryOf(const QComboBox* combo, const QString& name) {
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

// The name is ProfileName: the last combo text taken or the page switched to, not the text read
// from this page's combo at click time.
void TOptionsForm::SaveBtn0Click(int page) {
    if (ProfileName.isEmpty()) {
        ShowError(Messages.ErrorMustEnterNameDlg);
        return;
    }
    TProfileStore store;
    // The store is written first; on failure the combo is left alone and the error names the
    // settings file.
    if (!store.Write(page, ProfileName, DialogValues())) {
        ShowError(Messages.ErrorSettingsNotSavedDlg +
                  QDir::toNativeSeparators(TSettingsStore::DefaultFilePath()));
        return;
    }
    QComboBox* combo = SettingsCombo[page];
    // A name already listed in any case is reselected, not added twice.
    int entry = EntryOf(combo, ProfileName);
    if (entry < 0) {
        combo->addItem(ProfileName);
        entry = combo->count() - 1;
    }
    SelectSetting(page, entry);
}

void TOptionsForm::DeleteBtn0Click(int page) {
    QComboBox* combo = SettingsCombo[page];
    ProfileName = combo->currentText();
    // The entry-0 name is compared exactly, and only after the combo's text has been taken as the
    // name.
    if (ProfileName == kCurrentSettings) {
        ShowError(Messages.ErrorCannotDelNameDlg);
        return;
    }
    if (ProfileName.isEmpty()) {
        ShowError(Messages.ErrorMustEnterNameDlg);
        return;
    }
    TProfileStore store;
    if (!store.Remove(page, ProfileName)) {
        ShowError(Messages.ErrorSettingsNotSavedDlg +
                  QDir::toNativeSeparators(TSettingsStore::DefaultFilePath()));
        return;
    }
    // A typed name that matches an entry removes that entry, so the list
    // never offers a profile that is gone.
    int entry = SelectedEntry[page];
    if (entry < 0)
        entry = EntryOf(combo, ProfileName);
    if (entry >= 0)
        combo->removeItem(entry);
    // Selected by the dialog: nothing is loaded, the values stay as they are.
    SelectSetting(page, 0);
}

void TOptionsForm::SettingsCombo0Change(int page) {
    QComboBox* combo = SettingsCombo[page];
    const QString text = combo->currentText();
    // A picked entry is used by position; typed text is looked up by name. So typing loud loads
    // the stored Loud as soon as the text matches, while text matching nothing loads nothing.
    const int entry = SelectedEntry[page] >= 0 ? SelectedEntry[page] : EntryOf(combo, text);
    // Entry 0 restores the values handed to the dialog; any other entry reads the stored profile
    // of that name for this page.
    if (entry == 0)
        GetCurrentSettings();
    else if (entry > 0)
        GetRegistrySettings(text, page);
    // The text is kept either way, as the name a later Save uses.
    ProfileName = text;
}
