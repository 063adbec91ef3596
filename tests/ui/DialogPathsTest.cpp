// The boxes and alert dialogs as a user ends them: each button, Escape and
// the close box, through a real modal exec(), with the "don't show" box
// ticked and not.

#include "WindowTestSupport.h"

#include "ui/AlertForms.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace {

using DialogPathsTest = WindowTest;

// The ways a user can end a dialog; each case pairs one of them with a dialog and its expected
// result.
enum class Ending { OkButton, CancelButton, Escape, CloseBox };

// Text for SCOPED_TRACE; "?" is returned only for a value outside the four enumerators.
const char* Name(Ending e) {
    switch (e) {
    case Ending::OkButton:
        return "OK button";
    case Ending::CancelButton:
        return "Cancel button";
    case Ending::Escape:
        return "Escape";
    case Ending::CloseBox:
        return "close box";
    }
    return "?";
}

// Runs one ending against the live dialog; if the dialog must stay open,
// checks that and then ends it with its OK button.
std::vector<TModalStep> Steps(Ending ending, bool tick, bool staysOpen) {
    std::vector<TModalStep> steps;
    // The lambdas capture by value because they run later inside DriveModal, after Steps has
    // returned and its parameters are gone.
    steps.push_back([=](QWidget* w) {
        auto* d = static_cast<TAlertFormBase*>(w);
        EXPECT_FALSE(d->NotShowCheckBox->isChecked()) << "cleared when shown";
        d->NotShowCheckBox->setChecked(tick);
        switch (ending) {
        case Ending::OkButton:
            d->OkButton->click();
            break;
        case Ending::CancelButton:
            // This cast holds only because the cases use the Cancel ending with the OK/Cancel form
            // alone; its Button1 is the button expected to give mrCancel.
            static_cast<TMessageOKCancelForm*>(d)->Button1->click();
            break;
        case Ending::Escape:
            PressKey(d, Qt::Key_Escape);
            break;
        case Ending::CloseBox:
            PressCloseBox(d);
            break;
        }
    });
    // This second step runs a tick later: the dialog must still be visible, and OK then ends it,
    // so DriveModal finds every step used.
    if (staysOpen)
        steps.push_back([](QWidget* w) {
            EXPECT_TRUE(w->isVisible());
            static_cast<TAlertFormBase*>(w)->OkButton->click();
        });
    return steps;
}

} // namespace

TEST_F(DialogPathsTest, AlertDialogsEndTheDesignedWayThroughExec) {
    // With the real dialogs in place, ShowAlert runs the form's own exec() instead of the
    // recording responder's Alert.
    TRealDialogs real;
    QWidget owner;
    // The owner is shown and passed to ShowAlert as the window the alert belongs to.
    owner.setGeometry(100, 100, 600, 400);
    owner.show();
    TMessageForm message(&owner);
    TMessageOKCancelForm okCancel(&owner);
    TMessageCloseForm closeForm(&owner);
    struct Case {
        TAlertFormBase* Dialog;
        Ending How;
        int Result;     // what the caller sees
        // The expected results differ by form: a TMessageForm ended by its close box gives
        // mrCancel although it has no Cancel button, while TMessageCloseForm ignores both Escape
        // and the close box.
        bool StaysOpen; // the ending does nothing on this dialog
    } cases[] = {
        {&message, Ending::OkButton, mrOk, false},
        {&message, Ending::Escape, mrOk, true}, // no Cancel button: Escape ignored
        {&message, Ending::CloseBox, mrCancel, false},
        {&okCancel, Ending::OkButton, mrOk, false},
        {&okCancel, Ending::CancelButton, mrCancel, false},
        {&okCancel, Ending::Escape, mrCancel, false},
        {&okCancel, Ending::CloseBox, mrCancel, false},
        {&closeForm, Ending::OkButton, mrOk, false},
        {&closeForm, Ending::Escape, mrOk, true},
        {&closeForm, Ending::CloseBox, mrOk, true}, // no close box: cannot be closed
    };
    // Each case runs unticked and ticked; flag starts true, so it must end as !tick however the
    // dialog was ended.
    for (const Case& c : cases)
        for (bool tick : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.Dialog->metaObject()->className() << ", "
                                            << Name(c.How) << ", ticked " << tick);
            bool flag = true;
            const int result =
                DriveModal([&] { return ShowAlert(c.Dialog, flag, "<b>my</b> advice", &owner); },
                           Steps(c.How, tick, c.StaysOpen));
            EXPECT_EQ(result, c.Result);
            EXPECT_EQ(flag, !tick) << "a ticked box turns the alert off whatever ended it";
            EXPECT_FALSE(c.Dialog->isVisible());
            // The label is plain text, so the markup in the message must appear literally rather
            // than as bold.
            EXPECT_EQ(c.Dialog->MessageLabel->textFormat(), Qt::PlainText);
            EXPECT_EQ(c.Dialog->MessageLabel->text(), "<b>my</b> advice");
        }
}

// The cases run in order on one reminder form, so ReminderChoice carries over: Continue sets 3,
// and the later close box keeps that 3 and goes on.
TEST_F(DialogPathsTest, UploadReminderThroughExec) {
    TRealDialogs real;
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    owner.show();
    TAlertUploadForm reminder(&owner);
    struct Case {
        std::function<void(TAlertUploadForm*)> Act;
        bool StaysOpen;
        // GoesOn is ShowUploadReminder's result read as a bool; Choice is the form's
        // ReminderChoice afterwards.
        bool GoesOn;
        int Choice;
    } cases[] = {
        // the close box before any choice: stay
        {[](TAlertUploadForm* d) { PressCloseBox(d); }, false, false, 0},
        {[](TAlertUploadForm* d) { d->ContinueButton->click(); }, false, true, 3},
        // the close box keeps the previous choice, so it goes on
        {[](TAlertUploadForm* d) { PressCloseBox(d); }, false, true, 3},
        {[](TAlertUploadForm* d) { d->FtpInfoButton->click(); }, false, false, 1},
        // Escape does nothing (no Cancel button); FTP info ends it
        {[](TAlertUploadForm* d) { PressKey(d, Qt::Key_Escape); }, true, false, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (bool tick : {false, true}) {
            SCOPED_TRACE(testing::Message() << "case " << n << ", ticked " << tick);
            bool flag = true;
            // Capturing c by reference is fine because DriveModal runs every step before this loop
            // iteration ends.
            std::vector<TModalStep> steps{[&](QWidget* w) {
                auto* d = static_cast<TAlertUploadForm*>(w);
                EXPECT_FALSE(d->RemindCheckBox->isChecked());
                d->RemindCheckBox->setChecked(tick);
                c.Act(d);
            }};
            if (c.StaysOpen)
                steps.push_back([](QWidget* w) {
                    EXPECT_TRUE(w->isVisible());
                    static_cast<TAlertUploadForm*>(w)->FtpInfoButton->click();
                });
            // ShowUploadReminder's result is cast to int for DriveModal and turned back into a
            // bool here.
            const bool goesOn = DriveModal(
                [&] {
                    return int(ShowUploadReminder(&reminder, flag, "<i>not</i> uploaded", &owner));
                },
                steps);
            EXPECT_EQ(goesOn, c.GoesOn);
            EXPECT_EQ(reminder.ReminderChoice, c.Choice);
            EXPECT_EQ(flag, !tick);
            EXPECT_EQ(reminder.AlertUploadLabel->textFormat(), Qt::PlainText);
        }
        ++n;
    }
}

// These are the standard boxes from MessageDlgPos, with no parent and the real dialogs in place.
TEST_F(DialogPathsTest, StandardBoxResultsThroughExec) {
    TRealDialogs real;
    // press(b) makes a step that clicks the box's button for the standard button b.
    auto press = [](QMessageBox::StandardButton b) {
        return [b](QWidget* w) { static_cast<QMessageBox*>(w)->button(b)->click(); };
    };
    const TModalStep escape = [](QWidget* w) { PressKey(w, Qt::Key_Escape); };
    const TModalStep closeBox = [](QWidget* w) { PressCloseBox(w); };
    const TModalStep enter = [](QWidget* w) { PressKey(w, Qt::Key_Return); };
    struct Case {
        TMsgDlgButtons Buttons;
        std::vector<TModalStep> Steps;
        int Result;
        // A Default of 0 leaves the box's own choice of default button, which the Enter cases show
        // to be OK or Yes.
        TMsgDlgButtons Default = 0;
    } cases[] = {
        {mbOK, {press(QMessageBox::Ok)}, mrOk},
        {mbOK, {escape}, mrOk},
        {mbOK, {closeBox}, mrOk},
        {mbOK | mbCancel, {press(QMessageBox::Cancel)}, mrCancel},
        {mbOK | mbCancel, {escape}, mrCancel},
        {mbOK | mbCancel, {closeBox}, mrCancel},
        {mbYes | mbNo, {press(QMessageBox::Yes)}, mrYes},
        {mbYes | mbNo | mbCancel, {closeBox}, mrCancel},
        // without Cancel, Escape and the close box answer No, never Yes
        {mbYes | mbNo, {escape}, mrNo},
        {mbYes | mbNo, {closeBox}, mrNo},
        {mbYes | mbNo | mbYesToAll | mbNoToAll, {press(QMessageBox::NoToAll)}, mrNoToAll},
        {mbYes | mbNo | mbYesToAll | mbNoToAll, {press(QMessageBox::YesToAll)}, mrYesToAll},
        // Enter presses the default: OK or Yes, unless the question names another
        {mbOK | mbCancel, {enter}, mrOk},
        {mbYes | mbNo, {enter}, mrYes},
        {mbYes | mbNo, {enter}, mrNo, mbNo},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << n++);
        EXPECT_EQ(DriveModal(
                      [&] {
                          // The fixed position 10, 10 only places the box; these cases check just
                          // which result each ending yields.
                          return MessageDlgPos("Sure?", TMsgDlgType::mtConfirmation, c.Buttons, 10,
                                               10, nullptr, c.Default);
                      },
                      c.Steps),
                  c.Result);
    }
}

// A coordinate of -1 centres the box on that axis within the primary screen's available area;
// other values place the frame's edge exactly.
TEST_F(DialogPathsTest, StandardBoxShowsPlainTextWhereItIsPut) {
    TRealDialogs real;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        int X, Y;
        bool CentredX, CentredY;
    } cases[] = {
        {40, 30, false, false}, {-1, 30, true, false}, {40, -5, false, true}, {-1, -1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y);
        DriveModal(
            [&] {
                // The \r in the message must come out as \n, and the markup must stay literal
                // because the box is plain text.
                return MessageDlgPos("<b>C:\\My <i>Songs</i></b>\rnext", TMsgDlgType::mtError, mbOK,
                                     c.X, c.Y);
            },
            {[&](QWidget* w) {
                auto* box = static_cast<QMessageBox*>(w);
                EXPECT_EQ(box->windowTitle(), "Error");
                EXPECT_EQ(box->textFormat(), Qt::PlainText);
                EXPECT_EQ(box->text(), "<b>C:\\My <i>Songs</i></b>\nnext");
                // frameGeometry includes the window frame, so its left and top are compared with
                // the requested coordinates.
                const QRect f = box->frameGeometry();
                // centred within a few pixels (the box settles its size on show)
                if (c.CentredX)
                    EXPECT_NEAR(f.center().x(), area.center().x(), 40);
                else
                    EXPECT_EQ(f.left(), c.X);
                if (c.CentredY)
                    EXPECT_NEAR(f.center().y(), area.center().y(), 40);
                else
                    EXPECT_EQ(f.top(), c.Y);
                // Clicking OK ends the box inside this single step, so DriveModal sees all steps
                // used.
                box->button(QMessageBox::Ok)->click();
            }});
    }
}

#if 0
TEST(MessageBoxPosTest, NegativeCoordinateKeepsTheCentredDefault) {
    const QRect area(-1280, 0, 1280, 1024); // a screen left of the primary one
    const QSize size(300, 100);
    struct Case {
        int X, Y;
        QPoint Expected;
    } cases[] = {
        {-1, -1, {-1280 + 490, 462}},
        {-1, 5, {-1280 + 490, 5}},
        {0, -20, {0, 462}},
        {200, 300, {200, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxPos(size, area, c.X, c.Y), c.Expected) << c.X << ", " << c.Y;
}
#endif
