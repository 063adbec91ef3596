// The wizard's three buttons that open the options dialog, with the advice
// two of them give first.

#include "OptionsFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {

using CallersTest = OptionsTest;

// the three callers, each on its own page
QPushButton* RecOptionsBtnOf(const TMainForm1& m) {
    // Each helper picks one button off the wizard, so one test loop can drive all three callers.
    return m.SourcePage().RecOptionsBtn;
}
QPushButton* FileSettingsBtnOf(const TMainForm1& m) {
    return m.GeneratePage().FileSettingsBtn;
}
QPushButton* FTPOptionsBtnOf(const TMainForm1& m) {
    return m.UploadPage().FTPOptionsBtn;
}

// The shared advice text, ending in a space; the FTP caller's advice appends a further sentence to
// it.
const QString kAdvice = "This area is for advanced users who have multiple server settings. "
                        "If you're publishing to one server only, there is no need to change "
                        "anything here. Cancel this, then click on Generate Now. ";

TEST_F(CallersTest, EachButtonOpensItsPageCentredOnTheWizard) {
    struct Case {
        QPushButton* (*Button)(const TMainForm1&);
        QWidget* TOptionsForm::*Page;
        QString Heading;
    };
    const Case cases[] = {
        {RecOptionsBtnOf, &TOptionsForm::Step1, "Recording Options"},
        {FileSettingsBtnOf, &TOptionsForm::Step0, "Folders"},
        {FTPOptionsBtnOf, &TOptionsForm::Step2, "FTP Options"},
    };
    Open();
    // Both advice alerts are switched off first, so each button opens the options dialog straight
    // away and its first alert is the dialog itself.
    Main->Session.SetAlert(TAlert::FileSettings, false);
    Main->Session.SetAlert(TAlert::FtpSettings, false);
    for (const Case& c : cases) {
        Responder.Alerts.clear();
        QWidget* shownPage = nullptr;
        QString heading;
        QPoint centre;
        // Pushed anew each pass, so it runs on the dialog opened in this pass. It captures the
        // page, heading and centre before Cancel, so nothing the dialog holds changes the wizard.
        Responder.AlertActions.push_back([&](QDialog* d) {
            auto* f = static_cast<TOptionsForm*>(d);
            shownPage = f->PageControl->currentWidget();
            heading = f->OptionsLabel->text();
            centre = f->frameGeometry().center();
            f->CancelBtn[0]->click();
            return f->result();
        });
        c.Button(*Main)->click();
        ASSERT_EQ(Responder.Alerts.size(), 1u);
        EXPECT_EQ(Responder.Alerts[0].ClassName, "TOptionsForm");
        // c.Page is a pointer to a member, read from the fixture's options form to find the page
        // expected in front.
        EXPECT_EQ(shownPage, Opt->*c.Page);
        EXPECT_EQ(heading, c.Heading);
        // The dialog's frame centre may be off from the wizard's by at most two pixels, counted as
        // the sum of both axes.
        EXPECT_LE((centre - Main->frameGeometry().center()).manhattanLength(), 2);
    }
}

TEST_F(CallersTest, AdviceComesFirstAndCanBeSwitchedOff) {
    struct Case {
        const char* Name;
        QPushButton* (*Button)(const TMainForm1&);
        bool WizardState::*Flag;
        QString Advice;
        bool Tick;
        int Answer;
        bool Opened;
    };
    const QString ftpAdvice = kAdvice + "Or Continue to edit options.";
    // Both advice alerts are covered with each answer. Ticking the box always clears the flag,
    // whether or not the options then open.
    const Case cases[] = {
        {"file settings, Continue", FileSettingsBtnOf, &WizardState::AlertFileSettings, kAdvice,
         false, mrOk, true},
        {"file settings, ticked and Cancel", FileSettingsBtnOf, &WizardState::AlertFileSettings,
         kAdvice, true, mrCancel, false},
        {"ftp, Cancel", FTPOptionsBtnOf, &WizardState::AlertFtpSettings, ftpAdvice, false, mrCancel,
         false},
        {"ftp, ticked and Continue", FTPOptionsBtnOf, &WizardState::AlertFtpSettings, ftpAdvice,
         true, mrOk, true},
    };
    for (const Case& c : cases) {
        Open();
        Responder.Alerts.clear();
        // Runs on the advice box only: it sets the tick, then answers, and mrOk then opens the
        // options dialog as a second alert.
        Responder.AlertActions.push_back([&](QDialog* d) {
            d->findChild<QCheckBox*>("NotShowCheckBox")->setChecked(c.Tick);
            return c.Answer;
        });
        c.Button(*Main)->click();
        ASSERT_GE(Responder.Alerts.size(), 1u) << c.Name;
        EXPECT_EQ(Responder.Alerts[0].ClassName, "TMessageOKCancelForm") << c.Name;
        EXPECT_EQ(Responder.Alerts[0].Text, c.Advice) << c.Name;
        // Continue gives two alerts, advice then options; Cancel stops after the advice.
        EXPECT_EQ(Responder.Alerts.size(), c.Opened ? 2u : 1u) << c.Name;
        EXPECT_EQ(Main->Session.State().*c.Flag, !c.Tick) << c.Name;
        // once switched off, the dialog opens at once
        if (c.Tick) {
            Responder.Alerts.clear();
            c.Button(*Main)->click();
            ASSERT_EQ(Responder.Alerts.size(), 1u) << c.Name;
            EXPECT_EQ(Responder.Alerts[0].ClassName, "TOptionsForm") << c.Name;
        }
        // Frees the wizard and clears the pointer, so each case's Open() works on a fresh one.
        delete Main;
        Main = nullptr;
    }
}

// OK from the options dialog writes its choices back to the wizard's session. Here the second
// channel choice becomes Channels == 2.
TEST_F(CallersTest, OkFromTheWizardChangesItsValues) {
    Open();
    Responder.AlertActions.push_back([](QDialog* d) {
        auto* f = static_cast<TOptionsForm*>(d);
        f->Chan2Radio->click();
        f->OKBtn[1]->click();
        return f->result();
    });
    Main->SourcePage().RecOptionsBtn->click();
    EXPECT_EQ(Main->Session.State().Channels, 2);
}

} // namespace
