// The passive-mode box of the FTP page: shown from the wizard, applied by OK
// only, and kept by the FTP profiles (older profiles read as off).

#include "OptionsFixture.h"

#include "options/ProfileStore.h"
#include "shell/SettingsStore.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

using PassiveOptionTest = OptionsTest;

TEST_F(PassiveOptionTest, BoxFollowsTheWizardAndOnlyOkAppliesIt) {
    Open();
    EXPECT_EQ(Opt->PassiveCheck->text(), "Passive mode (use this behind a router)");
    EXPECT_FALSE(Opt->PassiveCheck->toolTip().isEmpty());
    Main->State.FtpPassive = true;
    ShowDialog();
    EXPECT_TRUE(Opt->PassiveCheck->isChecked());
    Opt->PassiveCheck->setChecked(false);
    Opt->CancelBtn[2]->click();
    EXPECT_TRUE(Main->State.FtpPassive);
    ShowDialog();
    Opt->PassiveCheck->setChecked(false);
    Opt->OKBtn[2]->click();
    EXPECT_FALSE(Main->State.FtpPassive);
}

TEST_F(PassiveOptionTest, FtpProfilesCarryTheBox) {
    TProfileStore profiles(SettingsFile());
    TProfileValues v;
    v.Ftp.Host = "ftp.one.test";
    v.Ftp.Passive = true;
    ASSERT_TRUE(profiles.Write(TProfileStore::Ftp, "behind router", v));
    EXPECT_TRUE(profiles.Read(TProfileStore::Ftp, "behind router", {}).Ftp.Passive);
    // a profile saved before the box existed
    TSettingsStore(SettingsFile(), "Multiple")
        .Below("Ftp")
        .WriteString("old one", "FTP", "ftp.old.test");
    const TProfileValues old = profiles.Read(TProfileStore::Ftp, "old one", {});
    EXPECT_EQ(old.Ftp.Host, "ftp.old.test");
    EXPECT_FALSE(old.Ftp.Passive);
}

} // namespace
