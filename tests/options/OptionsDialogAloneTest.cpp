/*
 * Tests the options dialog built on its own, without a main window: its built-in wording, its
 * fixed choices, which catalogue section each text is read from, the page buttons, the OK and
 * Cancel results and the fixed-size layout. Destinations maps each single-text key to a getter for
 * the place its text is shown. OwnAndDecoys writes every such key, and every part of a joined
 * text, into all three sections. The owning section gets a value unique to it and the others get
 * "wrong", so a text read from the wrong section fails visibly. Tests run on the CatalogueFolder
 * fixture under the name OptionsDialog and write the catalogue before building the dialog.
 */
#include "CatalogueFolder.h"
#include "WindowFit.h"
#include "options/OptionsUnit.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <functional>

namespace {
// One catalogue entry, as section and key, and a getter that returns the text the dialog shows for
// it. One loop can then check every entry the same way.
struct Destination {
    const char* Section;
    const char* Key;
    std::function<QString(const TOptionsForm&)> Shown;
};

// Single-text keys and where their text ends up; the per-page controls are
// checked on every page.
const std::vector<Destination>& Destinations() {
    using F = const TOptionsForm&;
    // A function-local static, built on the first call and then shared. SaveBtn, CancelBtn and
    // SettingsLbl appear twice on purpose, because the same key must reach the control on more
    // than one page, for example SaveBtn on pages 0 and 2.
    static const std::vector<Destination> d = {
        {"RecOptionsForm", "RecOptionsLbl", [](F f) { return f.OptionsLabel->text(); }},
        {"RecOptionsForm", "FoldersBtn", [](F f) { return f.FoldersBtn->text(); }},
        {"RecOptionsForm", "FTPBtn", [](F f) { return f.FTPBtn->text(); }},
        {"RecOptionsForm", "ResetBtn", [](F f) { return f.ResetBtn->text(); }},
        {"RecOptionsForm", "SaveBtn", [](F f) { return f.SaveBtn[0]->text(); }},
        {"RecOptionsForm", "SaveBtn", [](F f) { return f.SaveBtn[2]->text(); }},
        {"RecOptionsForm", "DeleteBtn", [](F f) { return f.DeleteBtn[1]->text(); }},
        {"RecOptionsForm", "CancelBtn", [](F f) { return f.CancelBtn[0]->text(); }},
        {"RecOptionsForm", "CancelBtn", [](F f) { return f.CancelBtn[2]->text(); }},
        {"RecOptionsForm", "OKBtn", [](F f) { return f.OKBtn[1]->text(); }},
        {"RecOptionsForm", "SettingsLbl", [](F f) { return f.SettingsLbl[0]->text(); }},
        {"RecOptionsForm", "SettingsLbl", [](F f) { return f.SettingsLbl[2]->text(); }},
        {"RecOptionsForm", "MP3FolderLbl", [](F f) { return f.MP3FolderLbl->text(); }},
        {"RecOptionsForm", "GenFilesFolderLbl", [](F f) { return f.GenFilesFolderLbl->text(); }},
        {"RecOptionsForm", "MP3FilesimgHelpHint", [](F f) { return f.imgHelp9->toolTip(); }},
        {"RecOptionsForm", "GenFilesimgHelpHint", [](F f) { return f.imgHelp10->toolTip(); }},
        {"RecOptionsForm", "BitRateLbl", [](F f) { return f.BitRateLbl->text(); }},
        {"RecOptionsForm", "ChannelGrp", [](F f) { return f.ChannelGrp->title(); }},
        {"RecOptionsForm", "MonoRadGrp", [](F f) { return f.chan1Radio->text(); }},
        {"RecOptionsForm", "StereoRadGrp", [](F f) { return f.Chan2Radio->text(); }},
        {"RecOptionsForm", "SamRateGrp", [](F f) { return f.SamRateGrp->title(); }},
        {"RecOptionsForm", "DefBtn", [](F f) { return f.DefaultsBtn1->text(); }},
        {"RecOptionsForm", "UserNameimgHelpHint", [](F f) { return f.imgHelp5->toolTip(); }},
        {"RecOptionsForm", "PasswimgHelpHint", [](F f) { return f.imgHelp6->toolTip(); }},
        {"RecOptionsForm", "ErrorInvalidMp3PathDlg",
         [](F f) { return f.Messages.ErrorInvalidMp3PathDlg; }},
        {"RecOptionsForm", "ErrorInvalidGenFilesPathDlg",
         [](F f) { return f.Messages.ErrorInvalidGenFilesPathDlg; }},
        {"RecOptionsForm", "SelMp3FolderDlg", [](F f) { return f.Messages.SelMp3FolderDlg; }},
        {"RecOptionsForm", "SelGenFilesFolderDlg",
         [](F f) { return f.Messages.SelGenFilesFolderDlg; }},
        {"RecOptionsForm", "FoldersDlg", [](F f) { return f.Messages.FoldersDlg; }},
        {"RecOptionsForm", "RecOptionsDlg", [](F f) { return f.Messages.RecOptionsDlg; }},
        {"RecOptionsForm", "FTPOptionsDlg", [](F f) { return f.Messages.FTPOptionsDlg; }},
        {"RecOptionsForm", "ErrorMustEnterNameDlg",
         [](F f) { return f.Messages.ErrorMustEnterNameDlg; }},
        {"RecOptionsForm", "ErrorCannotDelNameDlg",
         [](F f) { return f.Messages.ErrorCannotDelNameDlg; }},
        {"Strings", "Step4FTPLbl", [](F f) { return f.FTPLabel->text(); }},
        {"Strings", "Step4HTTPLbl", [](F f) { return f.HTTPLabel->text(); }},
        {"Strings", "Step4FtpSiteNameLbl", [](F f) { return f.Label4->text(); }},
        {"Strings", "Step4UserNameLbl", [](F f) { return f.LMDLabel24->text(); }},
        {"Strings", "Step4PasswLbl", [](F f) { return f.PassLabel->text(); }},
        {"Strings", "Step4FolderLbl", [](F f) { return f.Label7->text(); }},
        {"Strings", "Step4UrlLbl", [](F f) { return f.Label8->text(); }},
        {"Strings", "Step4UrlimgHelpHint", [](F f) { return f.imgHelp8->toolTip(); }},
    };
    return d;
}

// Keys whose text is joined from parts.
const char* const kPartKeys[][2] = {
    {"RecOptionsForm", "AreaCommentLbl0"},       {"RecOptionsForm", "AreaCommentLbl1"},
    {"RecOptionsForm", "ResetAllimgHelpHint0"},  {"Strings", "ResetAllimgHelpHint1"},
    {"Strings", "Step4FtpSiteNameimgHelpHint0"}, {"Strings", "Step4FtpSiteNameimgHelpHint1"},
    {"Strings", "Step4FolderimgHelpHint0"},      {"Strings", "Step4FolderimgHelpHint1"},
    {"Strings", "Step4FolderimgHelpHint2"},      {"RecOptionsForm", "ChangePathDlg0"},
    {"RecOptionsForm", "ChangePathDlg1"},        {"RecOptionsForm", "ChangePathDlg2"},
    {"RecOptionsForm", "ChangePathDlg3"},        {"RecOptionsForm", "ChangePathDlg4"},
    {"RecOptionsForm", "ChangePathDlg5"},        {"RecOptionsForm", "ChangePathDlg6"},
    {"RecOptionsForm", "ChangePathDlg7"},
};

// Expected value of a key in its own section: the section's first letter, a dash, then the key.
// ("RecOptionsForm", "SaveBtn") gives "R-SaveBtn" and ("Strings", "Step4FTPLbl") gives
// "S-Step4FTPLbl".
QString Own(const char* section, const char* key) {
    return QStringLiteral("%1-%2").arg(QLatin1String(section).left(1), QLatin1String(key));
}

// Every key with a value of its own in its section, and a decoy in each
// other section the program knows.
QByteArray OwnAndDecoys() {
    // QMap keeps its keys sorted bytewise, so the file lists FTPUploadForm, RecOptionsForm and
    // Strings in that order.
    QMap<QByteArray, QByteArray> sections;
    // Writes the key once into each of the three known sections: the real value in the section
    // that owns it and the decoy in the other two.
    const auto add = [&](const char* section, const char* key) {
        for (const char* s : {"Strings", "RecOptionsForm", "FTPUploadForm"}) {
            // qstrcmp compares the characters, so the match does not depend on the two pointers
            // being the same string literal.
            const QByteArray value =
                qstrcmp(s, section) == 0 ? Own(section, key).toUtf8() : "wrong";
            // A key listed twice in Destinations is written twice with the same value, so the
            // duplicate line cannot change what is read.
            sections[s] += QByteArray(key) + "=" + value + "\n";
        }
    };
    for (const Destination& d : Destinations())
        add(d.Section, d.Key);
    for (const auto& p : kPartKeys)
        add(p[0], p[1]);
    QByteArray ini;
    for (auto it = sections.begin(); it != sections.end(); ++it)
        ini += "[" + it.key() + "]\n" + it.value();
    return ini;
}

// Sends only a key press, with no release, straight to the target through sendEvent. The dialog
// has reacted by the time this returns.
void PressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

using OptionsDialog = CatalogueFolder;
} // namespace

// No catalogue is written here, so every text must be the built-in one.
TEST_F(OptionsDialog, WithoutCatalogueShowsTheDesignedWording) {
    TOptionsForm f;
    EXPECT_EQ(f.windowTitle(), "Recording Options");
    EXPECT_EQ(f.OptionsLabel->text(), "Recording Options");
    EXPECT_EQ(f.FoldersBtn->text(), "Folders");
    EXPECT_EQ(f.RecordingBtn->text(), "Recording");
    EXPECT_EQ(f.FTPBtn->text(), "FTP");
    // Each of the three pages has its own Settings label, Save, Delete, OK and Cancel buttons and
    // an editable settings combo, so all three copies are checked.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.SettingsLbl[i]->text(), "Settings:");
        EXPECT_EQ(f.SaveBtn[i]->text(), "Save");
        EXPECT_EQ(f.DeleteBtn[i]->text(), "Delete");
        EXPECT_EQ(f.OKBtn[i]->text(), "OK");
        EXPECT_EQ(f.CancelBtn[i]->text(), "Cancel");
        EXPECT_EQ(f.SettingsCombo[i]->currentText(), "Current Settings");
        EXPECT_TRUE(f.SettingsCombo[i]->isEditable());
    }
    EXPECT_EQ(f.Label7->text(), "Folder to Publish into");
    EXPECT_EQ(f.FTPLabel->text(), "ftp://");
    EXPECT_EQ(f.ImgHelp11->toolTip(),
              "This button will reset all the alert windows for them to be shown.\n\nYou can "
              "check the \"Not show me this message again\" checkbox to hide them again");
    EXPECT_TRUE(f.LMDLabel1->text().endsWith(
        "in a specific folder. You can define separate folder settings depending on the "
        "project you are working on."));
    EXPECT_TRUE(f.Messages.ChangePathDlg.startsWith(
        "You are about to change the path's where the software will store generated files."));
    // The profile name starts as the combo's text. ProfilesListed must stay false on a dialog that
    // has only been built and never shown.
    EXPECT_EQ(f.ProfileName, "Current Settings");
    EXPECT_FALSE(f.ProfilesListed);
}

TEST_F(OptionsDialog, FixedChoicesOfTheRecordingAndFtpPages) {
    TOptionsForm f;
    QStringList rates;
    for (int i = 0; i < f.bitRateCombo->count(); ++i)
        rates << f.bitRateCombo->itemText(i);
    // The seventeen offered bit rates, in rising order from 8 to 320. The list is fixed, because
    // the combo must not be editable.
    EXPECT_EQ(rates, QStringList({"8", "16", "24", "32", "40", "48", "56", "64", "80", "96", "112",
                                  "128", "160", "192", "224", "256", "320"}));
    EXPECT_FALSE(f.bitRateCombo->isEditable());
    EXPECT_EQ(f.hz44100radio->text(), "44100");
    EXPECT_EQ(f.hz22050Radio->text(), "22050");
    EXPECT_EQ(f.hz11025Radio->text(), "11025");
    EXPECT_EQ(f.chan1Radio->text(), "mono");
    EXPECT_EQ(f.Chan2Radio->text(), "stereo");
    // channels and sample rate are two independent choices
    f.chan1Radio->setChecked(true);
    f.hz11025Radio->setChecked(true);
    // Mono stays checked after 11025 is chosen. If the radios shared one exclusive group, the
    // second click would have cleared the first.
    EXPECT_TRUE(f.chan1Radio->isChecked());
    EXPECT_EQ(f.PassEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.MP3Btn0->text(), "...");
    EXPECT_EQ(f.ZEPBtn0->text(), "...");
}

TEST_F(OptionsDialog, ReadsEveryTextFromItsSection) {
    // Besides the decoys, a RecordingBtn entry is written that the dialog must ignore, as the last
    // checks show.
    WriteCatalogue(OwnAndDecoys() + "[RecOptionsForm]\nRecordingBtn=R-RecordingBtn\n");
    TOptionsForm f;
    // Each text must be its own-section value. A decoy shows as "wrong", and the message names the
    // failing section and key.
    for (const Destination& d : Destinations())
        EXPECT_EQ(d.Shown(f), Own(d.Section, d.Key)) << d.Section << " " << d.Key;

    // joined texts: no separator, or a blank line between hint paragraphs
    EXPECT_EQ(f.LMDLabel1->text(), "R-AreaCommentLbl0R-AreaCommentLbl1");
    // The Reset hint takes part 0 from RecOptionsForm and part 1 from Strings, hence the R- and S-
    // prefixes in one text.
    EXPECT_EQ(f.ImgHelp11->toolTip(), "R-ResetAllimgHelpHint0\n\nS-ResetAllimgHelpHint1");
    EXPECT_EQ(f.imgHelp4->toolTip(),
              "S-Step4FtpSiteNameimgHelpHint0\n\nS-Step4FtpSiteNameimgHelpHint1");
    EXPECT_EQ(f.imgHelp7->toolTip(), "S-Step4FolderimgHelpHint0\n\nS-Step4FolderimgHelpHint1"
                                     "\n\nS-Step4FolderimgHelpHint2");
    QString change;
    // ChangePathDlg0 to ChangePathDlg7 are eight parts joined with no separator, all from
    // RecOptionsForm.
    for (int i = 0; i < 8; ++i)
        change += QStringLiteral("R-ChangePathDlg%1").arg(i);
    EXPECT_EQ(f.Messages.ChangePathDlg, change);

    // neither the caption nor the recording page's button come from the catalogue
    EXPECT_EQ(f.RecordingBtn->text(), "Recording");
    EXPECT_EQ(f.windowTitle(), "Recording Options");
}

TEST_F(OptionsDialog, PageButtonsShowTheirPageAndHeading) {
    // Only the FTP heading is in the catalogue, so the other two headings must fall back to their
    // built-in wording.
    WriteCatalogue("[RecOptionsForm]\nFTPOptionsDlg=Your Account\n");
    struct Case {
        const char* Button;
        TOptionsForm::Page Page;
        const char* Heading;
    };
    // Folders comes again at the end, to check that coming back from another page restores its
    // page and heading.
    const Case cases[] = {
        {"FoldersBtn", TOptionsForm::FoldersPage, "Folders"},
        {"FTPBtn", TOptionsForm::FtpPage, "Your Account"},
        {"RecordingBtn", TOptionsForm::RecordingPage, "Recording Options"},
        {"FoldersBtn", TOptionsForm::FoldersPage, "Folders"},
    };
    TOptionsForm f;
    // Both arrays are indexed by the Page value. They therefore assume FoldersPage, RecordingPage
    // and FtpPage are 0, 1 and 2, matching Step0 to Step2.
    const QWidget* pages[] = {f.Step0, f.Step1, f.Step2};
    const QToolButton* buttons[] = {f.FoldersBtn, f.RecordingBtn, f.FTPBtn};
    f.show();
    for (const Case& c : cases) {
        // The button is looked up by object name, so a renamed object also fails here.
        auto* b = f.findChild<QToolButton*>(QLatin1String(c.Button));
        ASSERT_NE(b, nullptr) << c.Button;
        b->click();
        EXPECT_EQ(f.PageControl->currentWidget(), pages[c.Page]) << c.Button;
        EXPECT_EQ(f.OptionsLabel->text(), c.Heading);
        // Exactly one page button, the current page's, may be checked.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(buttons[i]->isChecked(), i == c.Page) << c.Button << " " << i;
        // The OK button of the shown page must be visible and the default button, which is what
        // lets Enter in an edit box reach it.
        EXPECT_TRUE(f.OKBtn[c.Page]->isVisible());
        EXPECT_TRUE(f.OKBtn[c.Page]->isDefault());
    }
}

// Calling a handler directly must act like a user click: check the button, switch the page and set
// the heading. ProfileName follows the combo of the page now shown, so "Site A" typed on the FTP
// page's combo becomes the name. Going back to Folders brings back page 0's "Current Settings".
TEST_F(OptionsDialog, HandlersCalledByTheWizardPressTheirButton) {
    TOptionsForm f;
    f.SettingsCombo[TOptionsForm::FtpPage]->setEditText("Site A");
    f.FTPBtnClick();
    EXPECT_TRUE(f.FTPBtn->isChecked());
    EXPECT_FALSE(f.RecordingBtn->isChecked());
    EXPECT_EQ(f.PageControl->currentWidget(), f.Step2);
    EXPECT_EQ(f.OptionsLabel->text(), "FTP Options");
    EXPECT_EQ(f.ProfileName, "Site A");
    f.FoldersBtnClick();
    EXPECT_EQ(f.PageControl->currentWidget(), f.Step0);
    EXPECT_EQ(f.ProfileName, "Current Settings");
}

TEST_F(OptionsDialog, OkAndCancelCloseWithTheirResults) {
    struct Case {
        TOptionsForm::Page Page;
        std::function<void(TOptionsForm&)> Act;
        int Result;
    };
    // Each case chooses the page to show, one action, and the result the dialog must end with.
    const Case cases[] = {
        {TOptionsForm::FtpPage, [](TOptionsForm& f) { f.OKBtn[2]->click(); }, mrOk},
        {TOptionsForm::FoldersPage, [](TOptionsForm& f) { f.CancelBtn[0]->click(); }, mrCancel},
        // Enter in an edit box answers the OK button of the page in sight
        {TOptionsForm::FtpPage, [](TOptionsForm& f) { PressKey(f.URLEdit, Qt::Key_Return); }, mrOk},
        {TOptionsForm::FoldersPage, [](TOptionsForm& f) { PressKey(f.MP3Edit, Qt::Key_Enter); },
         mrOk},
        {TOptionsForm::RecordingPage,
         [](TOptionsForm& f) { PressKey(f.bitRateCombo, Qt::Key_Escape); }, mrCancel},
        {TOptionsForm::FtpPage, [](TOptionsForm& f) { f.close(); }, mrCancel},
    };
    for (const Case& c : cases) {
        TOptionsForm f;
        // Indexed by Page value, like the arrays in the page-button test.
        const std::function<void()> pick[] = {
            [&] { f.FoldersBtnClick(); }, [&] { f.RecordingBtnClick(); }, [&] { f.FTPBtnClick(); }};
        pick[c.Page]();
        // The dialog is shown before acting, so the isVisible check afterwards proves that the
        // action hid it.
        f.show();
        // OK closes only over existing folders
        f.MP3Edit->setText(Dir.path());
        f.ZEPEdit->setText(Dir.path());
        c.Act(f);
        EXPECT_FALSE(f.isVisible()) << c.Page;
        EXPECT_EQ(f.result(), c.Result) << c.Page;
    }
}

// The dialog must have one fixed size. Each page is made current in turn, and processEvents lets
// the layout settle before it is measured.
TEST_F(OptionsDialog, EveryPageFitsTheFixedSize) {
    TOptionsForm f;
    f.show();
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    for (QWidget* page : {f.Step0, f.Step1, f.Step2}) {
        f.PageControl->setCurrentWidget(page);
        QApplication::processEvents();
        EXPECT_TRUE(LayoutFits(&f)) << page->objectName().toStdString();
        EXPECT_TRUE(LayoutFits(page)) << page->objectName().toStdString();
    }
    // The long folders-page label must be at least as tall as heightForWidth asks for its current
    // width, so none of its text is cut off.
    EXPECT_GE(f.LMDLabel1->height(), f.LMDLabel1->heightForWidth(f.LMDLabel1->width()));
}
