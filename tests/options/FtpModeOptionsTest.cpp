// The passive-mode and TLS boxes of the FTP page: shown from the wizard,
// applied by OK only, and kept by the FTP profiles (older profiles read as
// off).

#include "OptionsFixture.h"

#include "options/ProfileStore.h"
#include "core/SettingsStore.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace {

using FtpModeOptionsTest = OptionsTest;

// ChangeAccounts sets the stored values before ShowDialog, so the boxes are shown loaded from the
// session. Cancel must then leave the session as it was, while OK copies both boxes into it.
TEST_F(FtpModeOptionsTest, BoxesFollowTheWizardAndOnlyOkAppliesThem) {
    Open();
    EXPECT_EQ(Opt->PassiveCheck->text(), "Passive mode (use this behind a router)");
    EXPECT_EQ(Opt->TlsCheck->text(), "Secure connection (FTP over TLS)");
    EXPECT_FALSE(Opt->PassiveCheck->toolTip().isEmpty());
    EXPECT_FALSE(Opt->TlsCheck->toolTip().isEmpty());
    ChangeAccounts(Main->Session, [](TUploadAccounts& a) { a.FtpPassive = true; });
    ChangeAccounts(Main->Session, [](TUploadAccounts& a) { a.FtpTls = false; });
    ShowDialog();
    EXPECT_TRUE(Opt->PassiveCheck->isChecked());
    EXPECT_FALSE(Opt->TlsCheck->isChecked());
    Opt->PassiveCheck->setChecked(false);
    Opt->TlsCheck->setChecked(true);
    Opt->CancelBtn[2]->click();
    EXPECT_TRUE(Main->Session.State().FtpPassive);
    EXPECT_FALSE(Main->Session.State().FtpTls);
    // Reopening after Cancel shows the stored TLS value again, not the unapplied tick.
    ShowDialog();
    EXPECT_FALSE(Opt->TlsCheck->isChecked());
    Opt->PassiveCheck->setChecked(false);
    Opt->TlsCheck->setChecked(true);
    Opt->OKBtn[2]->click();
    EXPECT_FALSE(Main->Session.State().FtpPassive);
    EXPECT_TRUE(Main->Session.State().FtpTls);

    // SFTP greys FTP's own choices while it is chosen, and OK applies it;
    // the site name's label names the protocol, here and on Step 4
    EXPECT_EQ(Opt->SftpCheck->text(), "Upload over SSH (SFTP)");
    ShowDialog();
    EXPECT_TRUE(Opt->PassiveCheck->isEnabled() && Opt->TlsCheck->isEnabled());
    EXPECT_EQ(Opt->FTPLabel->text(), "ftp://");
    EXPECT_EQ(Main->UploadPage().FTPLabel->text(), "ftp://");
    // Ticking SFTP greys both FTP boxes and switches the dialog's label at once, before OK. The
    // wizard's Step 4 label only changes once OK applies it.
    Opt->SftpCheck->setChecked(true);
    EXPECT_FALSE(Opt->PassiveCheck->isEnabled());
    EXPECT_FALSE(Opt->TlsCheck->isEnabled());
    EXPECT_EQ(Opt->FTPLabel->text(), "sftp://");
    Opt->OKBtn[2]->click();
    EXPECT_TRUE(Main->Session.State().FtpSftp);
    EXPECT_EQ(Main->UploadPage().FTPLabel->text(), "sftp://");
    ShowDialog();
    EXPECT_TRUE(Opt->SftpCheck->isChecked());
    EXPECT_FALSE(Opt->TlsCheck->isEnabled());
    EXPECT_EQ(Opt->FTPLabel->text(), "sftp://");
    Opt->SftpCheck->setChecked(false);
    EXPECT_TRUE(Opt->TlsCheck->isEnabled());
    EXPECT_EQ(Opt->FTPLabel->text(), "ftp://");
    Opt->CancelBtn[2]->click();
    EXPECT_TRUE(Main->Session.State().FtpSftp);
    EXPECT_EQ(Main->UploadPage().FTPLabel->text(), "sftp://");
}

TEST_F(FtpModeOptionsTest, AStoredSftpChoiceNamesItsProtocolOnStepFourFromTheStart) {
    // A settings file in the store's text format, holding only the SFTP value under the settings
    // key, is written before the wizard opens.
    WriteSettings("Murmelo Settings Store 1\n"
                  "[Software\\Vantrel Software\\Murmelo.net\\Settings]\n"
                  "\"SFTP\"=\"1\"\n");
    Open();
    ASSERT_TRUE(Main->Session.State().FtpSftp);
    // The Step 4 label follows the stored choice as soon as the wizard opens, without the options
    // dialog being shown.
    EXPECT_EQ(Main->UploadPage().FTPLabel->text(), "sftp://");
}

TEST_F(FtpModeOptionsTest, FtpProfilesCarryTheBox) {
    TProfileStore profiles(SettingsFile());
    TProfileValues v;
    v.Ftp.Host = "ftp.one.test";
    v.Ftp.Passive = true;
    v.Ftp.Tls = true;
    v.Ftp.Sftp = true;
    // Round trip: all three flags written into a named FTP profile must read back set.
    ASSERT_TRUE(profiles.Write(TProfileStore::Ftp, "behind router", v));
    const TFtpAccount back = profiles.Read(TProfileStore::Ftp, "behind router", {}).Ftp;
    EXPECT_TRUE(back.Passive);
    EXPECT_TRUE(back.Tls);
    EXPECT_TRUE(back.Sftp);
    // a profile saved before the box existed
    TSettingsStore(SettingsFile(), "Multiple")
        .Below("Ftp")
        .WriteString("old one", "FTP", "ftp.old.test");
    const TProfileValues old = profiles.Read(TProfileStore::Ftp, "old one", {});
    EXPECT_EQ(old.Ftp.Host, "ftp.old.test");
    EXPECT_FALSE(old.Ftp.Passive);
    EXPECT_FALSE(old.Ftp.Tls);
    EXPECT_FALSE(old.Ftp.Sftp);
}

} // namespace
