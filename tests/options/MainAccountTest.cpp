// The upload page's account boxes keep the wizard state in step with what
// they show, whether the user types or code writes them.

#include "WindowTestSupport.h"

#include "shell/MainUnit1.h"

#include <QLineEdit>

namespace {

class MainAccountTest : public WindowTest {
  protected:
    // Deletes the main window before the base teardown runs. A test that never builds the window
    // leaves Main null, and deleting null does nothing.
    void TearDown() override {
        delete Main;
        WindowTest::TearDown();
    }
    TMainForm1* Main = nullptr;
};

// Pairs a name, used only in failure messages, with two pointers-to-member. One loop can then
// reach a box on the upload page and the wizard-state field it must keep in step.
struct AccountBox {
    const char* Name;
    QLineEdit* TUploadPage::*Edit;
    QString WizardState::*Field;
};
const AccountBox kBoxes[] = {
    {"FTPEdit", &TUploadPage::FTPEdit, &WizardState::FtpHost},
    {"UserEdit", &TUploadPage::UserEdit, &WizardState::FtpUser},
    {"PassEdit", &TUploadPage::PassEdit, &WizardState::FtpPass},
    {"FolderEdit", &TUploadPage::FolderEdit, &WizardState::FtpFolder},
};

TEST_F(MainAccountTest, EveryChangeOfABoxReachesTheState) {
    WriteSettings("Murmelo Settings Store 1\n"
                  "[Software\\Vantrel Software\\Murmelo.net\\Settings]\n"
                  "\"FTP\"=\"ftp.saved.example\"\n\"User\"=\"saved\"\n"
                  "\"Pass\"=\"p\"\n\"Folder\"=\"/www\"\n");
    Main = new TMainForm1;
    Main->show();
    // start-up wrote the stored account into the boxes
    EXPECT_EQ(Main->UploadPage().FTPEdit->text(), "ftp.saved.example");
    EXPECT_EQ(Main->Session.State().FtpFolder, "/www");
    // For each box the test writes text by code, then clears and inserts as typing does, then
    // clears. After each change the field must already hold the box's text, accents and brackets
    // included.
    for (const AccountBox& b : kBoxes) {
        QLineEdit* edit = Main->UploadPage().*b.Edit;
        edit->setText("by code " + QString::fromLatin1(b.Name));
        EXPECT_EQ(Main->Session.State().*b.Field, "by code " + QString::fromLatin1(b.Name))
            << b.Name;
        edit->clear();
        edit->insert("typed é [x]");
        EXPECT_EQ(Main->Session.State().*b.Field, "typed é [x]") << b.Name;
        edit->clear();
        EXPECT_EQ(Main->Session.State().*b.Field, "") << b.Name;
    }
}

TEST_F(MainAccountTest, OutsideOwnServerModeTheBoxesChangeNoAccount) {
    Main = new TMainForm1;
    Main->show();
    // With own-server mode switched off, writing into any box must leave its state field empty.
    ChangeAccounts(Main->Session, [](TUploadAccounts& a) { a.OwnServerMode = false; });
    for (const AccountBox& b : kBoxes) {
        (Main->UploadPage().*b.Edit)->setText("ignored");
        EXPECT_EQ(Main->Session.State().*b.Field, "") << b.Name;
    }
}

} // namespace
